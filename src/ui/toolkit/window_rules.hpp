// The decisions of the main-window procedure, as pure functions: when pointer
// motion raises the window and gives it the keyboard, and which size hints keep
// the panel's aspect while the user sizes the window.
#pragma once

#include <cstdint>
#include <optional>

namespace quill::toolkit {

struct PointerMotion {
    bool button_held = false;  // any mouse button
    std::int32_t x = 0;        // position in the window
    std::int32_t y = 0;
};

struct FocusState {
    bool mouse_focus = false;  // the program's flag
    bool minimised = false;
    bool focused = false;
};

// True when the motion should raise the window and take the keyboard: no button
// held, a position other than `last`, the flag on, the window neither minimised
// nor focused. (A motion to the same position, as window systems send after a
// focus change, does nothing.)
bool should_raise_on_motion(const PointerMotion& motion, std::optional<PointerMotion> last,
                            const FocusState& window) noexcept;

// ICCCM size hints for a fixed aspect: min and max aspect both num:den, applied
// to the size less the base size (the window manager subtracts it first).
struct AspectHints {
    std::int32_t num = 0;
    std::int32_t den = 0;
    std::int32_t base_width = 0;
    std::int32_t base_height = 0;
    friend bool operator==(const AspectHints&, const AspectHints&) = default;
};

// The hints for an aspect in ten-thousandths and the extra size outside the panel
// (physical pixels): aspect:10000 with the extras as base size, or none (no
// aspect kept) while the aspect is not above 0 or an extra is negative.
std::optional<AspectHints> aspect_size_hints(std::int32_t aspect_ten_thousandths, std::int32_t extra_width,
                                             std::int32_t extra_height) noexcept;

}  // namespace quill::toolkit
