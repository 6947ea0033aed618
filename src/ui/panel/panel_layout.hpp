// Where everything of the painted panel lies. The panel is drawn in a space of
// 1000 x 816 units, scaled by s = min(width / 1000, height / 816) and centred
// in the central area of the window; these are the tables of that space and
// the one function that maps it onto the window.
// Thread: any (pure)
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "ui/keymap_model/keymap.hpp"
#include "ui/toolkit/geometry.hpp"

namespace quill::panel {

using toolkit::Rect;
using toolkit::Vec2;

inline constexpr float PANEL_WIDTH = 1000.0f;
inline constexpr float PANEL_HEIGHT = 816.0f;

// The panel placed in a central area of the window.
struct PanelFrame {
    Rect area;      // the central area, its corners rounded to 1/32 point
    float s = 1.0f; // points per panel unit
    Vec2 origin;    // where the panel's (0, 0) lies

    // A point and a rectangle (left, top, right, bottom) of panel space.
    Vec2 at(float x, float y) const noexcept { return {origin.x + x * s, origin.y + y * s}; }
    Rect rect(float l, float t, float r, float b) const noexcept { return {at(l, t), at(r, b)}; }
    // A length of panel space.
    float len(float v) const noexcept { return v * s; }
};

// The panel in a central area (a NaN quotient loses to the other one).
PanelFrame panel_frame(const Rect& central_area) noexcept;

// The six screws: three along the top and three along the bottom; the outer
// ones follow the area's corners, the middle ones the panel.
std::array<Vec2, 6> screw_centres(const PanelFrame& f) noexcept;

// The device screen's window, 320 x 160 units (2.5 units a screen pixel).
inline constexpr Rect SCREEN_RECT{{156, 106}, {476, 266}};
// The bezel around it.
inline constexpr Rect BEZEL_RECT{{144, 99}, {488, 339}};

// The horizontal centre on which the status bar centres its message.
inline constexpr float STATUS_ANCHOR_X = 466.0f;

// ---- keys

enum class KeyIcon : std::uint8_t {
    List = 0, Gear = 1, Waveform = 2, Metronome = 3, Record = 4, Play = 5, Stop = 6, Keyboard = 7,
    ArrowUp = 8, ArrowDown = 9, ArrowLeft = 10, ArrowRight = 11,
};

// What a key shows on its face: a text, an icon or a number with a bar.
struct KeyLabel {
    enum class Kind : std::uint8_t { Text, Icon, Number };
    Kind kind = Kind::Text;
    std::string_view text;
    KeyIcon icon = KeyIcon::List;
    int number = 0;

    static constexpr KeyLabel of_text(std::string_view t) noexcept { return {Kind::Text, t, KeyIcon::List, 0}; }
    static constexpr KeyLabel of_icon(KeyIcon i) noexcept { return {Kind::Icon, {}, i, 0}; }
    static constexpr KeyLabel of_number(int n) noexcept { return {Kind::Number, {}, KeyIcon::List, n}; }
};

struct KeySpec {
    PanelKey key;
    Rect rect;                 // panel units
    KeyLabel label;
    std::string_view caption;  // empty: none
};

// The 25 function keys in painting order.
extern const std::array<KeySpec, 25> FUNCTION_KEYS;

inline constexpr std::size_t TRIG_KEYS = 16;
// Trig key i (0..15): 81 x 78 units around (217 + 98.57 (i mod 8), 628 + 104 (i div 8)).
Rect trig_key_rect(std::size_t i) noexcept;

// ---- knobs

struct KnobSpec {
    std::uint8_t number = 0;  // as App::turn_knob counts them: 0-7 A-H, 8 LEVEL, 9 MAIN VOL
    Vec2 centre;              // panel units
    float radius = 0.0f;
};

// The ten knobs in painting order.
extern const std::array<KnobSpec, 10> KNOBS;

// ---- page LEDs

inline constexpr std::size_t PAGE_LEDS = 8;
// LED j (0..7): (865 + 28 (j mod 4), 445 + 28 (j div 4)).
Vec2 page_led_centre(std::size_t j) noexcept;

}  // namespace quill::panel
