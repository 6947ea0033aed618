/*
 * Turns the mouse on a panel key into presses and releases of the app, then paints the key with
 * its LED light, label and tips. key_widget handles input first, so the painting that follows asks
 * for the held state after this pass's press or release. app.mouse_keys remembers which keys the
 * mouse holds down, and key_mouse compares it with the button to act on changes only. In map mode
 * a click chooses the key to learn instead of playing it. The LED's intensity passes through
 * led_brightness and lit_blend before it tints the glow, the edge and the label.
 */
#include "ui/panel/key_widget.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "ui/panel/panel_pieces.hpp"
#include "ui/panel/toolkit_canvas.hpp"
#include "util/num.hpp"

namespace quill::panel {

namespace {

using toolkit::corner_radius;
using toolkit::Painter;

constexpr Color KEY_BODY = Color::rgb(12, 12, 14);
constexpr Color KEY_FACE = Color::rgb(29, 29, 32);
constexpr Color KEY_FACE_HELD = Color::rgb(44, 44, 48);
constexpr Color FUNC_FACE = Color::rgb(236, 190, 40);
constexpr Color FUNC_FACE_HELD = Color::rgb(247, 211, 70);
// Premultiplied colours carry their alpha in each channel: this is white at 16/255, a faint sheen.
// No channel may exceed the alpha, which holds for the FUNC one too.
constexpr Color TOP_HIGHLIGHT = Color::premultiplied(16, 16, 16, 16);
constexpr Color FUNC_HIGHLIGHT = Color::premultiplied(90, 85, 56, 90);
constexpr Color FUNC_LABEL = Color::rgb(170, 110, 20);
constexpr Color LABEL_BACKLIT = Color::rgb(200, 200, 206);
constexpr Color LABEL_DARK = Color::rgb(120, 120, 126);
constexpr Color ICON_RECORD = Color::rgb(210, 60, 60);
constexpr Color ICON_PLAY = Color::rgb(60, 190, 85);
constexpr Color ICON_OTHER = Color::rgb(200, 200, 206);
// The fade in paint_key divides by 8, one more than this count; with 8 rings the outermost would
// be invisible.
constexpr int GLOW_RINGS = 7;
constexpr float GLOW_STEP = 1.6f;   // between rings, times the scale
constexpr float GLOW_WIDTH = 1.8f;  // of a ring, times the scale

void centred_label(Painter& p, Vec2 c, std::string_view text, float points, float max_width, Color colour) {
    paint_label(p, c, LabelAlign::Center, LabelAlign::Center, text, points, max_width, colour);
}

// The icon around c in units of y (0.3 of the face's smaller side).
void paint_icon(Painter& p, KeyIcon icon, Vec2 c, float y, float s, Color ink, Color face) {
    // Here y is a length, not a position: offsets are multiples of it from the centre, with
    // negative dy upwards.
    const auto at = [&](float dx, float dy) { return Vec2{c.x + dx * y, c.y + dy * y}; };
    switch (icon) {
    case KeyIcon::List:
        for (const float ly : {-0.6f, -0.2f, 0.2f, 0.6f}) p.line(at(-0.2f, ly), at(0.8f, ly), 1.6f * s, ink);
        p.line(at(-0.6f, -0.9f), at(-0.6f, 0.6f), 1.6f * s, ink);
        p.circle_filled(at(-0.75f, 0.65f), 0.22f * y, ink);
        break;
    case KeyIcon::Gear:
        p.circle_stroke(c, 0.5f * y, 1.8f * s, ink);
        for (int k = 0; k < 8; ++k) {
            // Eight teeth, 45 degrees apart, each a short line from 0.62 to 0.95 of the unit, just
            // outside the ring at 0.5.
            const float a = static_cast<float>(k) * std::numbers::pi_v<float> / 4.0f;
            const float cx = std::cos(a), sy = std::sin(a);
            p.line(at(0.62f * cx, 0.62f * sy), at(0.95f * cx, 0.95f * sy), 2.4f * s, ink);
        }
        break;
    case KeyIcon::Waveform: {
        constexpr float xs[] = {-0.81f, -0.54f, -0.27f, 0.0f, 0.27f, 0.54f, 0.81f};
        constexpr float hs[] = {0.3f, 0.7f, 0.45f, 1.0f, 0.6f, 0.85f, 0.35f};
        // Each bar reaches equally far above and below the centre line.
        for (std::size_t k = 0; k < 7; ++k) p.line(at(xs[k], -hs[k]), at(xs[k], hs[k]), 1.8f * s, ink);
        break;
    }
    case KeyIcon::Metronome: {
        const Vec2 body[] = {at(-0.75f, 0.85f), at(-0.3f, -0.85f), at(0.3f, -0.85f), at(0.75f, 0.85f)};
        // The body is filled with the key's face colour before its outline, and the pendulum comes
        // last so that it crosses the outline.
        p.convex_filled(body, face);
        p.polyline(body, 1.8f * s, ink, true);
        p.line(at(-0.1f, 0.5f), at(0.85f, -0.6f), 1.8f * s, ink);
        break;
    }
    case KeyIcon::Record: p.circle_stroke(c, y, 2.6f * s, ink); break;
    case KeyIcon::Play: {
        const Vec2 tri[] = {at(-0.7f, -1.0f), at(1.0f, 0.0f), at(-0.7f, 1.0f)};
        p.convex_filled(tri, face);
        // The final argument closes the triangle; the arrow icons leave it out and stay open at
        // the back.
        p.polyline(tri, 2.6f * s, ink, true);
        break;
    }
    case KeyIcon::Stop: p.rect_stroke({at(-0.85f, -0.85f), at(0.85f, 0.85f)}, corner_radius(3.0f * s), 2.6f * s, ink); break;
    case KeyIcon::Keyboard:
        p.rect_filled({at(-0.9f, -0.8f), at(0.9f, 0.8f)}, corner_radius(1.5f * s), ink);
        // The gaps and the short upper keys are painted in the face colour over the solid plate,
        // so they look cut out. This works only while `face` matches the colour under the icon.
        for (const float gx : {-0.45f, 0.0f, 0.45f}) {
            p.line(at(gx, -0.8f), at(gx, 0.8f), 1.2f * s, face);
            p.rect_filled({at(gx - 0.14f, -0.8f), at(gx + 0.14f, 0.16f)}, corner_radius(0.5f * s), face);
        }
        break;
    case KeyIcon::ArrowUp: {
        const Vec2 pts[] = {at(-0.6f, 0.8f), at(0.0f, -0.8f), at(0.6f, 0.8f)};
        p.polyline(pts, 2.2f * s, ink);
        break;
    }
    case KeyIcon::ArrowDown: {
        const Vec2 pts[] = {at(-0.6f, -0.8f), at(0.0f, 0.8f), at(0.6f, -0.8f)};
        p.polyline(pts, 2.2f * s, ink);
        break;
    }
    case KeyIcon::ArrowLeft: {
        const Vec2 pts[] = {at(0.7f, -0.6f), at(-0.7f, 0.0f), at(0.7f, 0.6f)};
        p.polyline(pts, 2.2f * s, ink);
        break;
    }
    case KeyIcon::ArrowRight: {
        const Vec2 pts[] = {at(-0.7f, -0.6f), at(0.7f, 0.0f), at(-0.7f, 0.6f)};
        p.polyline(pts, 2.2f * s, ink);
        break;
    }
    }
}

void paint_key(App& app, Painter& p, const KeyWidget& w, bool held) {
    const float s = w.s;
    const bool func = w.key.kind == PanelKey::Kind::Func;
    const Settings& settings = app.settings();
    const float b = led_brightness(w.led.intensity, settings.led);
    const float x = lit_blend(b);
    // A held key sinks by 1.5 units. Body, face, label and caption use the shifted rectangles; the
    // shadow and the glow keep to w.rect and stay put, which makes the key look pressed.
    const Vec2 drop{0.0f, held ? 1.5f * s : 0.0f};
    const Rect R = w.rect.translate(drop);
    const Rect F = w.rect.expand(-2.0f * s).translate(drop);
    const Vec2 c = F.center();

    const std::uint8_t body_radius = corner_radius(8.0f * s), face_radius = corner_radius(7.0f * s);
    p.rect_filled(w.rect.translate({3.0f * s, 5.0f * s}), body_radius, Color::black_alpha(120));
    if (w.led.on) {
        // The glow: rings fading outwards.
        std::array<toolkit::RectStroke, GLOW_RINGS> rings;
        for (int i = 1; i <= GLOW_RINGS; ++i) {
            // The corner radius grows by the same amount as the rectangle, so the rings stay
            // parallel to the key's edge.
            const float grow = GLOW_STEP * static_cast<float>(i) * s;
            // Fades evenly outwards: at full brightness ring 1 has 0.2 × 7/8 = 0.175 and ring 7
            // has 0.2 × 1/8 = 0.025.
            const float alpha = 0.2f * b * (1.0f - static_cast<float>(i) / 8.0f);
            rings[static_cast<std::size_t>(i - 1)] = {w.rect.expand(grow), corner_radius(8.0f * s + grow),
                                                      GLOW_WIDTH * s, with_alpha(w.led.colour, alpha)};
        }
        p.stroke_stack(rings);
    }
    p.rect_filled(R, body_radius, KEY_BODY);
    const Color face = func ? (held ? FUNC_FACE_HELD : FUNC_FACE) : (held ? KEY_FACE_HELD : KEY_FACE);
    p.rect_filled(F, face_radius, face);
    const float top = F.min.y + 1.5f * s;
    p.line({R.min.x + 10.0f * s, top}, {R.max.x - 10.0f * s, top}, 1.5f * s, func ? FUNC_HIGHLIGHT : TOP_HIGHLIGHT);
    // The 0.15 keeps the edge visible on a dim LED; at full brightness the alpha is 0.6.
    if (w.led.on) p.rect_stroke(F, corner_radius(7.0f * s), 1.2f * s, with_alpha(w.led.colour, 0.45f * b + 0.15f));

    // Mixes the LED's colour into the label only while the LED is on, since x is at least 0.45
    // even at brightness 0.
    const auto lit = [&](Color base) { return w.led.on ? blend_toward(base, w.led.colour, x) : base; };
    switch (w.label.kind) {
    case KeyLabel::Kind::Text: {
        // The FUNC label keeps its own colour whatever the LED and the backlight do; other texts
        // start from the backlight setting and then take the LED's tint.
        const Color colour = func ? FUNC_LABEL : lit(settings.backlight ? LABEL_BACKLIT : LABEL_DARK);
        centred_label(p, c, w.label.text, 13.0f * s, R.width() - 10.0f * s, colour);
        break;
    }
    case KeyLabel::Kind::Number: {
        const Color colour = lit(LABEL_DARK);
        centred_label(p, {c.x, c.y - 5.0f * s}, std::to_string(w.label.number), 24.0f * s, R.width(), colour);
        // The bar under the number shares its colour, so both light up together.
        p.rect_filled(Rect::from_center_size({c.x, c.y + 14.0f * s}, {22.0f * s, 3.5f * s}), corner_radius(2.0f * s),
                      colour);
        break;
    }
    case KeyLabel::Kind::Icon: {
        const Color base = w.label.icon == KeyIcon::Record ? ICON_RECORD
                           : w.label.icon == KeyIcon::Play ? ICON_PLAY
                                                           : ICON_OTHER;
        // The smaller side sets the unit, so the icon fits on wide keys as well.
        paint_icon(p, w.label.icon, c, 0.3f * std::min(F.width(), F.height()), s, lit(base), face);
        break;
    }
    }
    if (!w.caption.empty())
        centred_label(p, {c.x, R.max.y + 13.0f * s}, w.caption, 12.5f * s, R.width() + 18.0f * s, LED_ORANGE);
}

// The map tip under the key and the pulse around the key being learned.
void paint_key_map_overlays(App& app, toolkit::Ui& ui, const KeyWidget& w, Vec2 anchor) {
    const float s = w.s;
    const Action press = Action::press(w.key);
    const TipText tip = key_cell_label(first_key_display_text(app.keymap, press), s);
    const toolkit::AreaStyle area = map_tip_area(s);
    // Packs the rounded position into one number, x in the upper 32 bits and y in the lower, so
    // tips at different places get different ids. Making y unsigned first matters: a negative y
    // would otherwise spread its sign bits over x.
    const toolkit::Id id = toolkit::make_id("map_tip", (static_cast<std::int64_t>(round_sat<std::int32_t>(anchor.x)) << 32) |
                                                           static_cast<std::uint32_t>(round_sat<std::int32_t>(anchor.y)));
    ui.area(id, anchor, {toolkit::Align::Center, toolkit::Align::Min}, area, [&] { ui.label(tip.text, tip.style); });
    if (app.map_target && *app.map_target == press) {
        // Brings the sine from -1..1 to an alpha of 0..1; at 6 radians per second one pulse takes
        // about 1.05 s.
        const float a = static_cast<float>(std::sin(6.0 * ui.input().time) * 0.5 + 0.5);
        ui.painter().rect_stroke(w.rect.expand(3.0f * s), corner_radius(8.0f * s), 3.0f * s, with_alpha(LEARN_PULSE, a));
        // Asks for the next frame, as the pulse has to go on without any input.
        ui.request_repaint();
    }
}

// The tooltip with the key's PC key, 0.7 s after the pointer came to rest on it.
void key_tooltip(App& app, toolkit::Ui& ui, const KeyWidget& w, toolkit::Id id, bool hovered, Vec2 anchor) {
    // Map mode passes the hover as false, because the map tip already occupies the same place
    // below the key.
    if (!hover_delay_passed(ui, id, hovered && !app.map_mode && TOOLTIPS_ON, TOOLTIP_DELAY)) return;
    const Action press = Action::press(w.key);
    // The first binding in the keymap's order is shown when several lead to this key; a key
    // without one gets no tooltip.
    const auto binding = std::find_if(app.keymap.entries.begin(), app.keymap.entries.end(),
                                      [&](const KeyBinding& b) { return b.action == press; });
    if (binding == app.keymap.entries.end()) return;
    const TipText tip = key_tip_label(binding->combo, w.s);
    toolkit::AreaStyle area;
    area.framed = true;
    ui.area(toolkit::child_id(id, "tip"), anchor, {toolkit::Align::Center, toolkit::Align::Min}, area,
            [&] { ui.label(tip.text, tip.style); });
}

}  // namespace

// Setting 0 gives 0.45 of the intensity, 1 gives 0.7, and any other value the full intensity.
float led_brightness(float intensity, std::uint8_t led_setting) noexcept {
    const float f = led_setting == 0 ? 0.45f : led_setting == 1 ? 0.7f : 1.0f;
    return intensity * f;
}

// Brightness 0 gives 0.45 and brightness 1 gives 1, so a lit label shows its LED's colour clearly
// even when dimmed. The clamp keeps blend_toward between its two colours.
float lit_blend(float brightness) noexcept { return clamp_nan(0.55f * brightness + 0.45f, 0.0f, 1.0f); }

Color blend_toward(Color base, Color led, float x) noexcept {
    const auto mix = [x](std::uint8_t a, std::uint8_t b) {
        // Moves each channel the fraction x of the way: from 120 towards 220 with x = 0.45 gives
        // 165. The result is opaque whatever the alphas of the inputs.
        const float v = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * x;
        return static_cast<std::uint8_t>(clamp_int(round_sat<int>(v), 0, 255));
    };
    return Color::rgb(mix(base.r, led.r), mix(base.g, led.g), mix(base.b, led.b));
}

Color with_alpha(Color c, float alpha) noexcept {
    // Sets the alpha instead of scaling the one c has: 0.6 becomes 153. The colour is taken out of
    // its premultiplied form first, or it would be darkened a second time.
    const int a = clamp_int(round_sat<int>(clamp_nan(alpha, 0.0f, 1.0f) * 255.0f), 0, 255);
    const toolkit::StraightColor s = c.to_straight();
    return Color::unmultiplied(s.r, s.g, s.b, static_cast<std::uint8_t>(a));
}

// Made from the key, not its position, so the id survives a resize of the window while the mouse
// is down.
toolkit::Id key_widget_id(PanelKey key) { return toolkit::make_id("ctl", std::string_view(key.fmt_debug())); }

// Called on each pass with the current button state. insert succeeds only on the first pass of a
// hold and erase only on the first after it, so the app gets one press and one release. A key held
// by other means is not in mouse_keys, so an idle mouse never releases it.
void key_mouse(App& app, PanelKey key, bool button_down_on_key) {
    if (button_down_on_key) {
        if (app.mouse_keys.insert(key).second) app.key_down(key.kind, key.index);
    } else if (app.mouse_keys.erase(key) != 0) {
        app.release_key(key.kind, key.index);
    }
}

void key_widget(App& app, toolkit::Ui& ui, const KeyWidget& w) {
    const toolkit::Id id = key_widget_id(w.key);
    const toolkit::Response r = ui.interact(w.rect, id);
    if (app.map_mode) {
        if (r.clicked) app.map_target = Action::press(w.key);
        // Releases a key the mouse was still holding when map mode came on; it would otherwise
        // stay down.
        key_mouse(app, w.key, false);
    } else {
        key_mouse(app, w.key, r.held);
    }

    // Asks the app and not the mouse, so a key held from elsewhere is painted as pressed too.
    const bool held = app.is_key_down(w.key.kind, w.key.index);
    paint_key(app, ui.painter(), w, held);
    // 4 units below the key's lower edge, moving down with a held key so the gap stays the same.
    const Vec2 anchor{w.rect.center().x, w.rect.max.y + (held ? 1.5f * w.s : 0.0f) + 4.0f * w.s};
    if (app.map_mode) paint_key_map_overlays(app, ui, w, anchor);
    key_tooltip(app, ui, w, id, r.hovered, anchor);
}

}  // namespace quill::panel
