/*
 * Paints the instrument from a fixed layout in panel units and the app's state, while its knobs
 * and keys take their mouse input on the way. device_panel fits a PanelFrame to the window area;
 * its at, rect and len turn panel units into window positions and sizes for the helpers. The order
 * of calls is the order of layers, so the case comes first and each trig key's overlay follows the
 * key. The blink clocks are read once per call and shared by the page, function and trig LEDs,
 * which keeps them in step.
 */
#include "ui/panel/device_panel.hpp"

#include <cmath>
#include <numbers>

#include "oled/painter.hpp"
#include "ui/panel/key_widget.hpp"
#include "ui/panel/knob_widget.hpp"
#include "ui/panel/leds.hpp"
#include "ui/panel/panel_layout.hpp"
#include "ui/panel/toolkit_canvas.hpp"

namespace quill::panel {

namespace {

using toolkit::corner_radius;
using toolkit::Painter;

constexpr Color BACKGROUND = Color::rgb(42, 42, 46);
constexpr Color PRINT = Color::rgb(215, 215, 220);
constexpr Color PRINT_SOFT = Color::rgb(200, 200, 200);
constexpr Color PRINT_DIM = Color::rgb(120, 120, 126);

// Takes the position, size and width limit in panel units and scales them here; callers must not
// scale them first.
void centred(Painter& p, const PanelFrame& f, float x, float y, std::string_view text, float size, float max_width,
             Color colour) {
    paint_label(p, f.at(x, y), LabelAlign::Center, LabelAlign::Center, text, f.len(size), f.len(max_width), colour);
}

void paint_screws(Painter& p, const PanelFrame& f) {
    const float s = f.s;
    // Four discs per screw, from the bottom up: a shadow shifted down and right, the rim, the head
    // and a small glint up and left.
    for (const Vec2 c : screw_centres(f)) {
        p.circle_filled({c.x + s, c.y + 2 * s}, 9 * s, Color::black_alpha(120));
        p.circle_filled(c, 9 * s, Color::rgb(18, 18, 20));
        p.circle_filled(c, 6 * s, Color::rgb(52, 52, 58));
        p.circle_filled({c.x - 2 * s, c.y - 2 * s}, 2 * s, Color::rgb(120, 120, 128));
    }
}

void paint_headphones(Painter& p, const PanelFrame& f) {
    std::array<Vec2, 13> arc{};
    for (std::size_t k = 0; k < arc.size(); ++k) {
        // The angle runs from pi to 2 pi, where the sine is negative; as y grows downwards, that
        // is the upper half. The band goes from (64, 17) over (70, 11) to (76, 17), and the two
        // ear pads hang from its ends.
        const double a = (static_cast<double>(k) / 12.0 + 1.0) * std::numbers::pi;
        arc[k] = f.at(70.0f + 6.0f * static_cast<float>(std::cos(a)), 17.0f + 6.0f * static_cast<float>(std::sin(a)));
    }
    p.polyline(arc, f.len(1.6f), PRINT);
    p.rect_filled(f.rect(62.5f, 17, 65.5f, 23), corner_radius(f.s), PRINT);
    p.rect_filled(f.rect(74.5f, 17, 77.5f, 23), corner_radius(f.s), PRINT);
}

void paint_print(Painter& p, const PanelFrame& f) {
    struct Jack {
        std::string_view text;
        float x, max_width;
    };
    static constexpr Jack JACKS[] = {
        {"L \u00b7\u00b7\u00b7\u00b7 Out \u00b7\u00b7\u00b7\u00b7 R", 160, 130},
        {"L \u00b7\u00b7\u00b7\u00b7 In \u00b7\u00b7\u00b7\u00b7 R", 298, 130},
        {"MIDI In", 418, 88},
        {"MIDI Out", 511, 88},
        {"MIDI Thru", 604, 88},
        {"USB", 706, 88},
        {"DC In", 795, 88},
        {"Power", 898, 88},
    };
    for (const Jack& j : JACKS) centred(p, f, j.x, 17, j.text, 12.5f, j.max_width, PRINT);

    p.rect_filled(f.rect(BEZEL_RECT.min.x, BEZEL_RECT.min.y, BEZEL_RECT.max.x, BEZEL_RECT.max.y),
                  corner_radius(f.len(4)), Color::rgb(6, 6, 7));
    p.rect_stroke(f.rect(BEZEL_RECT.min.x, BEZEL_RECT.min.y, BEZEL_RECT.max.x, BEZEL_RECT.max.y),
                  corner_radius(f.len(4)), f.len(1), Color::rgb(55, 55, 55));

    const Color white = Color::rgb(245, 245, 245);
    // The name is painted twice, 0.7 units apart, which thickens its strokes.
    for (const float dx : {0.0f, 0.7f})
        paint_label(p, f.at(173 + dx, 318), LabelAlign::Min, LabelAlign::Center, "Quillbeat", f.len(27), f.len(290), white);

    centred(p, f, 76, 196, "Main Volume", 13, 120, PRINT_SOFT);
    centred(p, f, 76, 312, "Level/Data", 13, 120, PRINT_SOFT);
    // The gap below Level/Data follows the text size but stops shrinking at 6.2: at scale 1 it is
    // 0.62 × 13 = 8.06, at scale 0.5 it is 0.62 × 10 and not 4.03.
    const float pool_top = f.origin.y + 313 * f.s + 0.62f * std::max(13 * f.s, 10.0f);
    paint_label(p, {f.at(76, 0).x, pool_top}, LabelAlign::Center, LabelAlign::Min, "Preset Pool", f.len(13), f.len(120),
             PRINT_DIM);
    paint_label(p, f.at(734, 456), LabelAlign::Min, LabelAlign::Center, "KB Octave", f.len(12.5f), f.len(110), PRINT);
    centred(p, f, 562, 682, "Track/Mute", 12.5f, 150, PRINT_SOFT);
    // Seven dots on each side of Track/Mute, 3.5 units apart: from 205 to 226 and from 895 to 916.
    for (int k = 0; k < 7; ++k)
        for (const float x0 : {205.0f, 895.0f})
            p.circle_filled(f.at(x0 + 3.5f * static_cast<float>(k), 682), f.len(0.8f), PRINT_DIM);
}

void paint_page_leds(const App& app, Painter& p, const PanelFrame& f, const BlinkClocks& clocks) {
    const float s = f.s;
    for (std::size_t j = 0; j < PAGE_LEDS; ++j) {
        const Vec2 c = f.at(page_led_centre(j).x, page_led_centre(j).y);
        const float b = page_led_brightness(app, j, clocks);
        p.circle_filled({c.x + s, c.y + 2 * s}, 6 * s, Color::black_alpha(140));
        // Brightness changes only the glow: the LED's own disc is full red for any value above 0.
        if (b > 0.0f) {
            // Discs with radii from 7.6 to 14 units lie over each other, so their faint alphas add
            // up near the LED and thin out towards the edge.
            for (int k = 1; k <= 5; ++k)
                p.circle_filled(c, (6.0f + 1.6f * static_cast<float>(k)) * s, with_alpha(LED_RED, 0.07f * b));
            p.circle_filled(c, 6 * s, LED_RED);
            p.circle_filled({c.x - 1.8f * s, c.y - 1.8f * s}, 2.1f * s, Color::rgb(255, 220, 220));
        } else {
            p.circle_filled(c, 6 * s, Color::rgb(110, 45, 25));
            p.circle_filled({c.x - 1.8f * s, c.y - 1.8f * s}, 1.8f * s, Color::rgb(190, 110, 70));
        }
    }
}

// The device screen in its window: its glass and the picture composed for the
// current screen.
void paint_device_screen(App& app, toolkit::Ui& ui, const PanelFrame& f) {
    // Draws through the same painter as the panel, so the picture lies on top of the bezel that
    // paint_print has already put down.
    ToolkitOledCanvas canvas(ui, ui.painter());
    const Rect r = f.rect(SCREEN_RECT.min.x, SCREEN_RECT.min.y, SCREEN_RECT.max.x, SCREEN_RECT.max.y);
    const OledRect rect{r.min.x, r.min.y, r.width(), r.height()};
    app.render_oled(canvas, rect, 0.85f * f.s);
}

void paint_trig_overlays(App& app, Painter& p, const PanelFrame& f, std::size_t i, const Rect& key, const LedState& led,
                         const PlayState& play) {
    const float s = f.s;
    // The step this key stands for on the shown page: page 2, key index 3 is step 35.
    const std::uint64_t step = app.step_page * 16 + i;
    // In keyboard and pattern-select mode the keys do not stand for steps, so the playhead and the
    // length shading are left out.
    const bool plain = !app.keyboard_mode && !app.pattern_select;
    const bool held = app.is_key_down(PanelKey::Kind::Trig, static_cast<std::uint8_t>(i));
    // Follows the 1.5 units by which key_widget lowers a held key; without it the ring would sit
    // off the face.
    const Rect inner = key.expand(-9 * s).translate({0, held ? 1.5f * s : 0.0f});
    // A negative position must be ruled out before the cast, which would make it a huge step
    // number. The playhead's ring takes precedence over that of a held key.
    if (play.playing && plain && play.highlighted >= 0 && static_cast<std::uint64_t>(play.highlighted) == step)
        p.rect_stroke(inner, corner_radius(4 * s), 2.5f * s, LED_WHITE);
    else if (held && led.on)
        p.rect_stroke(inner, corner_radius(4 * s), 2.5f * s, led.colour);
    // Shades the steps past the track's end: with length 20, page 1 darkens key indices 4 to 15.
    // It comes last, so it also dims a ring.
    if (plain && step >= app.project.track_length(app.track))
        p.rect_filled(key, corner_radius(8 * s), Color::black_alpha(150));
}

}  // namespace

void device_panel(App& app, toolkit::Ui& ui, const Rect& central_area) {
    const PanelFrame f = panel_frame(central_area);
    app.panel_rect = UiRect{f.area.min.x, f.area.min.y, f.area.width(), f.area.height()};
    Painter& p = ui.painter();
    // Clips for as long as the object lives, so it needs a name and has to stand before the first
    // paint call.
    toolkit::ClipScope clip(p, f.area);
    const std::int64_t wall = app.clock ? app.clock->wall_ms() : 0;
    const BlinkClocks clocks = blink_clocks(app.blink_time, ui.input().time, wall);

    p.rect_filled(f.area, 0, BACKGROUND);
    paint_screws(p, f);
    paint_headphones(p, f);
    paint_print(p, f);
    paint_page_leds(app, p, f, clocks);
    // Stored in window coordinates, as the panel's origin and scale may change with the window.
    app.status_anchor_x = f.origin.x + STATUS_ANCHOR_X * f.s;
    paint_device_screen(app, ui, f);

    for (const KnobSpec& k : KNOBS)
        knob_widget(app, ui, KnobWidget{f.at(k.centre.x, k.centre.y), f.len(k.radius), k.number, f.s});
    for (const KeySpec& k : FUNCTION_KEYS)
        key_widget(app, ui,
                   KeyWidget{f.rect(k.rect.min.x, k.rect.min.y, k.rect.max.x, k.rect.max.y), k.key, k.label, k.caption,
                             function_key_led(app, k.key, clocks), f.s});
    // Read once, after the function keys have taken their input, so that all trig keys show the
    // same playhead.
    const PlayState play = play_state(app);
    for (std::size_t i = 0; i < TRIG_KEYS; ++i) {
        const Rect u = trig_key_rect(i);
        const Rect key = f.rect(u.min.x, u.min.y, u.max.x, u.max.y);
        // The LED is read before the key handles the mouse, the held state in the overlay after
        // it; a press made in this pass therefore shows its ring only if the LED was already on.
        const LedState led = trig_key_led(app, i, clocks);
        key_widget(app, ui,
                   KeyWidget{key, PanelKey{PanelKey::Kind::Trig, static_cast<std::uint8_t>(i)},
                             KeyLabel::of_number(static_cast<int>(i) + 1), {}, led, f.s});
        paint_trig_overlays(app, p, f, i, key, led, play);
    }
}

}  // namespace quill::panel
