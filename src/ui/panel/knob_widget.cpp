/*
 * Each frame knob_widget hit-tests the knob's square, turns drag or wheel movement into whole
 * steps, then paints. Movement passes through apply_steps, which adds it to the fraction kept in
 * App::knob_remainders, stores the new fraction and sends the steps to App::turn_knob. Drag and
 * wheel have separate slots, so their fractions do not mix. In map mode a click sets
 * App::map_target instead, and the overlays painted later in the same frame read it.
 */
#include "ui/panel/knob_widget.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include "ui/keymap_model/keymap_text.hpp"
#include "ui/panel/key_widget.hpp"
#include "ui/panel/leds.hpp"
#include "ui/panel/panel_pieces.hpp"
#include "ui/panel/toolkit_canvas.hpp"
#include "util/num.hpp"

namespace quill::panel {

namespace {

using toolkit::Painter;
using toolkit::Rect;
using toolkit::Vec2;

constexpr Color KNOB_BODY = Color::rgb(22, 22, 25);
constexpr Color KNOB_RIM = Color::rgb(46, 46, 51);
constexpr Color KNOB_CAP = Color::rgb(34, 34, 38);
constexpr Color KNOB_LETTER = Color::rgb(215, 215, 220);

KnobSteps whole_steps(float v, float remainder) noexcept {
    if (!std::isfinite(v)) return {0, remainder};
    const float w = std::trunc(v);
    if (w == 0.0f) return {0, v};
    return {sat_cast<std::int32_t>(w), v - w};
}

void apply_steps(App& app, std::uint32_t slot, std::uint8_t knob, KnobSteps (*step)(float, float, float), float delta,
                 float s) {
    const auto it = app.knob_remainders.find(slot);
    const KnobSteps out = step(it == app.knob_remainders.end() ? 0.0f : it->second, delta, s);
    // Stored even when no whole step came out; otherwise movement of less than a step per frame
    // would never add up to a turn.
    app.knob_remainders[slot] = out.remainder;
    if (out.steps != 0) app.turn_knob(knob, out.steps);
}

void paint_knob(App& app, Painter& p, const KnobWidget& w) {
    const Vec2 c = w.centre;
    const float r = w.radius, s = w.s;
    p.circle_filled({c.x + 4.0f * s, c.y + 7.0f * s}, 1.02f * r, Color::black_alpha(110));
    p.circle_filled(c, r, KNOB_BODY);
    p.circle_filled({c.x - 0.06f * r, c.y - 0.08f * r}, 0.86f * r, KNOB_RIM);
    p.circle_filled(c, 0.8f * r, KNOB_CAP);
    if (const std::optional<float> fraction = app.knob_fraction(w.knob)) {
        const float v = clamp_nan(*fraction, 0.0f, 1.0f);
        if (w.knob < 8) {
            const auto arc = knob_arc_points(c, r, v, s);
            p.polyline(arc, 2.0f * s, Color::premultiplied(144, 102, 27, 153));
        } else {
            // With y pointing down, the dot runs clockwise from lower left (v = 0, 135 degrees)
            // over the top (v = 0.5, 270 degrees) to lower right (v = 1, 405 degrees).
            const float a = 0.75f * PI + 1.5f * PI * v;
            p.circle_filled({c.x + 0.55f * r * std::cos(a), c.y + 0.55f * r * std::sin(a)}, 0.11f * r, LED_WHITE);
        }
    }
    if (w.knob < 8)
        paint_label(p, {c.x, c.y + r + 21.0f * s}, LabelAlign::Center, LabelAlign::Center, knob_label(w.knob),
                    14.0f * s, 3.0f * r, KNOB_LETTER);
}

void paint_knob_map_overlays(App& app, toolkit::Ui& ui, const KnobWidget& w) {
    const Vec2 c = w.centre;
    const float r = w.radius, s = w.s;
    const std::string down = first_key_text(app.keymap, Action::turn(w.knob, false));
    const std::string up = first_key_text(app.keymap, Action::turn(w.knob, true));
    std::optional<bool> learning_up;
    if (app.map_target && app.map_target->kind == Action::Kind::Turn && app.map_target->knob == w.knob)
        learning_up = app.map_target->up;
    const toolkit::AreaStyle area = map_tip_area(s);
    ui.area(toolkit::make_id("knob_tip", w.knob), {c.x, c.y + r + 4.0f * s},
            {toolkit::Align::Center, toolkit::Align::Min}, area,
            [&] { knob_keys_grid(ui, w.knob, down, up, learning_up.value_or(false), s); });
    if (!learning_up) return;
    // A sine of 6 radians per second, moved into 0..1, so the ring pulses about once a second.
    const float a = static_cast<float>(std::sin(6.0 * ui.input().time) * 0.5 + 0.5);
    ui.painter().circle_stroke(c, r + 8.0f * s, 3.0f * s, with_alpha(LEARN_PULSE, a));
    paint_label(ui.painter(), {c.x, c.y - r - 12.0f * s}, LabelAlign::Center, LabelAlign::Center,
                *learning_up ? "2/2: press key for +" : "1/2: press key for \u2212", 11.0f * s, 4.0f * r, LED_YELLOW);
}

void knob_tooltip(App& app, toolkit::Ui& ui, const KnobWidget& w, toolkit::Id id, const toolkit::Response& r) {
    // A held knob or map mode makes the hover condition false, so no tooltip covers a drag or
    // doubles the map tip.
    if (!hover_delay_passed(ui, id, r.hovered && !app.map_mode && TOOLTIPS_ON && !r.held, TOOLTIP_DELAY)) return;
    const std::string down = first_key_text(app.keymap, Action::turn(w.knob, false));
    const std::string up = first_key_text(app.keymap, Action::turn(w.knob, true));
    // The text names both keys, so a knob with only one direction mapped gets no tooltip.
    if (down == NO_KEY || up == NO_KEY) return;
    const TipText tip = knob_tip_label(down, up, w.s);
    toolkit::AreaStyle area;
    area.framed = true;
    ui.area(toolkit::child_id(id, "tip"), {w.centre.x, w.centre.y + w.radius + 4.0f * w.s},
            {toolkit::Align::Center, toolkit::Align::Min}, area, [&] { ui.label(tip.text, tip.style); });
}

}  // namespace

KnobSteps knob_drag_steps(float remainder, float dy, float s) noexcept {
    // Dividing by a negative makes upward movement positive: dy = -12 at s = 1 with remainder 0
    // gives 2.4, so 2 steps and 0.4 kept. The floor of 0.3 keeps the divisor away from zero.
    const float v = dy / (-5.0f * fmax_nan(s, 0.3f)) + remainder;
    return whole_steps(v, remainder);
}

KnobSteps knob_wheel_steps(float remainder, float dy) noexcept { return whole_steps(dy / 30.0f + remainder, remainder); }

toolkit::Id knob_widget_id(std::uint8_t knob) { return toolkit::make_id("knob", knob); }

void knob_widget(App& app, toolkit::Ui& ui, const KnobWidget& w) {
    const toolkit::Id id = knob_widget_id(w.knob);
    const Rect square = Rect::from_center_size(w.centre, {2.0f * w.radius, 2.0f * w.radius});
    const toolkit::Response r = ui.interact(square.intersect(ui.painter().clip_rect()), id);
    if (app.map_mode) {
        if (r.clicked) app.map_target = Action::turn(w.knob, false);
    } else {
        // Letting go drops the drag's fraction, so the next drag starts from zero; the wheel's
        // fraction stays for later scrolling.
        if (r.held)
            apply_steps(app, drag_slot(w.knob), w.knob, knob_drag_steps, r.drag_delta.y, w.s);
        else
            app.knob_remainders.erase(drag_slot(w.knob));
        const float wheel = ui.input().pointer.scroll.y;
        if (r.hovered && wheel != 0.0f)
            apply_steps(
                app, wheel_slot(w.knob), w.knob,
                [](float rem, float dy, float) { return knob_wheel_steps(rem, dy); }, wheel, w.s);
    }
    paint_knob(app, ui.painter(), w);
    if (app.map_mode) paint_knob_map_overlays(app, ui, w);
    knob_tooltip(app, ui, w, id, r);
}

}  // namespace quill::panel
