/*
 * Builds the texts, styles and arc points from which the panel's tips and knobs are drawn. A
 * control's action is looked up in the key map first, giving a key text or NO_KEY; that text then
 * goes to the label and grid functions, which pick the colour by comparing it with NO_KEY. Sizes
 * are multiplied by the panel's scale s, except in the plain hover text.
 */
#include "ui/panel/panel_pieces.hpp"

#include <cmath>
#include <numbers>

#include "ui/app/app.hpp"

namespace quill::panel {

namespace {

// When several keys drive one action, the earliest entry wins. The pointer leads into the key map,
// so it must not outlive it or a change to its entries.
const KeyBinding* first_binding(const Keymap& keymap, const Action& action) {
    for (const KeyBinding& b : keymap.entries)
        if (b.action == action) return &b;
    return nullptr;
}

toolkit::TextStyle text_style(float size, Color colour) {
    toolkit::TextStyle style;
    style.size = size;
    style.color = colour;
    return style;
}

}  // namespace

std::array<Vec2, 25> knob_arc_points(Vec2 centre, float radius, float v, float s) noexcept {
    std::array<Vec2, 25> points{};
    // Just the gap of 5 is scaled here; the radius must arrive already in window points.
    const float r = radius + 5.0f * s;
    constexpr float pi = std::numbers::pi_v<float>;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // 25 points span 24 steps. With v = 0.5 the last angle is 0.75 pi + 0.75 pi = 1.5 pi,
        // straight up because y grows downwards; with v = 0 the points coincide at the start.
        const float angle = 0.75f * pi + static_cast<float>(i) * (1.5f * pi * v) / 24.0f;
        points[i] = {centre.x + std::cos(angle) * r, centre.y + std::sin(angle) * r};
    }
    return points;
}

TipText key_cell_label(std::string_view text, float s) {
    return {std::string(text), text_style(15.0f * s, text == NO_KEY ? NO_KEY_GREY : KEY_TEXT_YELLOW)};
}

TipText key_tip_label(const KeyCombo& combo, float s) { return {combo.text(), text_style(20.0f * s, KEY_TEXT_YELLOW)}; }

TipText knob_tip_label(std::string_view down, std::string_view up, float s) {
    std::string text = "\u2212 ";
    text += down;
    text += "    + ";
    text += up;
    return {std::move(text), text_style(20.0f * s, KEY_TEXT_YELLOW)};
}

void knob_keys_grid(toolkit::Ui& ui, std::uint8_t knob, std::string_view down, std::string_view up, bool asking_up,
                    float s) {
    const auto row = [&](std::string_view label, std::string_view key, bool asked) {
        ui.next_cell();
        ui.label(label, text_style(12.0f * s, asked ? BRIGHT_ROW_LABEL : DIM_ROW_LABEL));
        ui.next_cell();
        // The row not asked for stays dim even when it has no key, so the NO_KEY grey shows in the
        // asked row alone.
        const Color key_colour = !asked ? DIMMED_KEY : key == NO_KEY ? NO_KEY_GREY : KEY_TEXT_YELLOW;
        ui.label(key, text_style(15.0f * s, key_colour));
    };
    // The knob's number is part of the id, which keeps the grids of different knobs apart.
    ui.grid(toolkit::make_id("knob_tip_grid", knob), 2, {5.0f * s, 0.0f}, [&] {
        row("down", down, !asking_up);
        row("up", up, asking_up);
    });
}

void with_tooltip(toolkit::Ui& ui, const toolkit::Response& response, std::string_view text) {
    if (!TOOLTIPS_ON || !response.hovered) return;
    ui.tooltip(text, toolkit::TextStyle{});
}

toolkit::AreaStyle map_tip_area(float s) {
    toolkit::AreaStyle area;
    area.framed = true;
    area.fill = Color::rgb(20, 20, 23);
    area.outline = Color::rgb(60, 60, 66);
    area.margin = 3.0f * s;
    area.radius = 3;
    area.item_spacing = {0, 0};
    return area;
}

std::string first_key_text(const Keymap& keymap, const Action& action) {
    const KeyBinding* b = first_binding(keymap, action);
    return b ? b->combo.text() : std::string(NO_KEY);
}

std::string first_key_display_text(const Keymap& keymap, const Action& action) {
    const KeyBinding* b = first_binding(keymap, action);
    return b ? b->combo.display_text() : std::string(NO_KEY);
}

}  // namespace quill::panel
