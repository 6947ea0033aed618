// Small pieces the panel's widgets and the toolbar share: the points of a
// knob's value arc, the contents of the tips that show which PC keys drive a
// key or a knob, and the hover text that shows only while tooltips are on.
// Thread: UI
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/keymap_model/keymap.hpp"
#include "ui/toolkit/ui.hpp"

namespace quill::panel {

using toolkit::Color;
using toolkit::Vec2;

inline constexpr Color KEY_TEXT_YELLOW = Color::rgb(240, 230, 70);
inline constexpr Color NO_KEY_GREY = Color::rgb(110, 110, 110);
inline constexpr Color DIMMED_KEY = Color::rgb(120, 120, 120);
inline constexpr Color BRIGHT_ROW_LABEL = Color::rgb(150, 150, 150);
inline constexpr Color DIM_ROW_LABEL = Color::rgb(90, 90, 90);
// The pulse around the key or knob whose PC key is being learned.
inline constexpr Color LEARN_PULSE = Color::rgb(235, 205, 50);
// Seconds the pointer rests on a key or knob before its tooltip shows.
inline constexpr double TOOLTIP_DELAY = 0.7;
// A control without a PC key.
inline constexpr std::string_view NO_KEY = "\u2014";

// 25 points of the arc from the lower left (3/4 pi) clockwise over the top,
// (3/2 pi) v of it, at radius R + 5 s; v is clamped to 0..1 by the caller.
std::array<Vec2, 25> knob_arc_points(Vec2 centre, float radius, float v, float s) noexcept;

// A line of a tip: its text and style.
struct TipText {
    std::string text;
    toolkit::TextStyle style;
};

// The key widget's map tip: the shown text of the key's binding, or "—" in grey.
TipText key_cell_label(std::string_view text, float s);
// The key widget's tooltip: the combination's text.
TipText key_tip_label(const KeyCombo& combo, float s);
// The knob's tooltip: "− {down}    + {up}".
TipText knob_tip_label(std::string_view down, std::string_view up, float s);

// The knob's two-row grid of MAP KEYS: "down" and "up" with their keys, the row
// being asked for bright, the other dim.
void knob_keys_grid(toolkit::Ui& ui, std::uint8_t knob, std::string_view down, std::string_view up, bool asking_up,
                    float s);

// Shows `text` as the hover text of a control the pointer is on, while the
// tooltips are on; otherwise nothing.
void with_tooltip(toolkit::Ui& ui, const toolkit::Response& response, std::string_view text);

// The small framed area the MAP KEYS tips sit in, so that they read over the
// printed captions below the controls.
toolkit::AreaStyle map_tip_area(float s);

// The texts of a control's first bindings in the key map, "—" when none.
std::string first_key_text(const Keymap& keymap, const Action& action);
std::string first_key_display_text(const Keymap& keymap, const Action& action);

}  // namespace quill::panel
