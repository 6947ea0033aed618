// One frame of input, as the window collected it since the previous frame.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/toolkit/geometry.hpp"

namespace quill::toolkit {

// Modifier keys held. `command` is the platform's shortcut modifier (Ctrl here);
// `mac_cmd` is never set on this platform.
struct Modifiers {
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool mac_cmd = false;
    bool command = false;

    bool any() const noexcept { return alt || ctrl || shift || mac_cmd || command; }
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// A key went down (pressed, possibly an auto-repeat) or up. The names are entries
// of KEY_NAMES, or empty when the key has none: `logical` from the key code (what
// the layout makes of the key), `physical` from the scan code (where the key is).
struct KeyEvent {
    std::string_view logical;
    std::string_view physical;
    bool pressed = false;
    bool repeat = false;
    Modifiers modifiers;  // held when the event happened
};

enum class PointerButton : unsigned char { Primary = 0, Secondary = 1, Middle = 2 };

struct PointerState {
    std::optional<Vec2> position;       // none while the pointer is outside the window
    std::array<bool, 3> down{};         // held at the end of the frame, by PointerButton
    std::array<bool, 3> pressed{};      // went down during the frame
    std::array<bool, 3> released{};     // went up during the frame
    Vec2 delta;                         // movement during the frame
    Vec2 scroll;                        // wheel movement in points, 50 per notch; +y is away from the user

    bool any_down() const noexcept { return down[0] || down[1] || down[2]; }
};

struct InputFrame {
    double time = 0.0;        // seconds since the window opened
    float dt = 0.0f;          // seconds since the previous frame
    std::vector<KeyEvent> keys;  // in the order they happened
    Modifiers modifiers;      // held at the end of the frame
    bool focused = false;     // the window has the keyboard
    bool focus_changed = false;  // it gained or lost the keyboard during the frame
    PointerState pointer;
    bool close_requested = false;  // the window's close button, SIGINT, SIGTERM or SIGHUP
    Vec2 screen_size;         // the window's inner size in points
    float pixels_per_point = 1.0f;
};

}  // namespace quill::toolkit
