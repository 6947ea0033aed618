/*
 * Both rules keep no state: the caller passes in the last pointer position and the window's flags
 * with each call.
 */
#include "ui/toolkit/window_rules.hpp"

namespace quill::toolkit {

bool should_raise_on_motion(const PointerMotion& motion, std::optional<PointerMotion> last,
                            const FocusState& window) noexcept {
    if (motion.button_held) return false;
    // With no last position, the motion counts as a move.
    if (last && last->x == motion.x && last->y == motion.y) return false;
    return window.mouse_focus && !window.minimised && !window.focused;
}

std::optional<AspectHints> aspect_size_hints(std::int32_t aspect_ten_thousandths, std::int32_t extra_width,
                                             std::int32_t extra_height) noexcept {
    if (aspect_ten_thousandths <= 0 || extra_width < 0 || extra_height < 0) return std::nullopt;
    // For example, 15000 with extras 0 and 40 gives 15000:10000 over a base of 0 by 40.
    return AspectHints{aspect_ten_thousandths, 10000, extra_width, extra_height};
}

}  // namespace quill::toolkit
