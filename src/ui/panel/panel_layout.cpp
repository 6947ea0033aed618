/*
 * Places a fixed 1000 x 816 drawing space in the window and holds the positions of the controls in
 * it. panel_frame comes first, giving the scale and origin that turn panel units into window
 * points. Key, knob and LED positions stay in panel units, while screw_centres takes a finished
 * frame and returns window points.
 */
#include "ui/panel/panel_layout.hpp"

#include <cmath>

#include "util/num.hpp"

namespace quill::panel {

namespace {

using PK = PanelKey::Kind;

// Halves round away from zero: 10.02 * 32 = 320.64 becomes 321, so the result is 10.03125.
float to_32nds(float v) noexcept { return std::round(v * 32.0f) / 32.0f; }

constexpr Rect R(float l, float t, float r, float b) noexcept { return {{l, t}, {r, b}}; }

}  // namespace

PanelFrame panel_frame(const Rect& central_area) noexcept {
    PanelFrame f;
    f.area = {{to_32nds(central_area.min.x), to_32nds(central_area.min.y)},
              {to_32nds(central_area.max.x), to_32nds(central_area.max.y)}};
    // The smaller quotient lets the panel fit both ways: an area of 1200 x 816 gives min(1.2, 1.0)
    // = 1.0.
    f.s = fmin_nan(f.area.width() / PANEL_WIDTH, f.area.height() / PANEL_HEIGHT);
    const Vec2 c = f.area.center();
    // 500 and 408 are half of PANEL_WIDTH and PANEL_HEIGHT and must change with them. For a 1200 x
    // 816 area at (0, 0) the centre is (600, 408) and the origin (100, 0).
    f.origin = {c.x - 500.0f * f.s, c.y - 408.0f * f.s};
    return f;
}

// The middle screws take just their x from the panel's origin; their y comes from the area's
// edges, which keeps each row level.
std::array<Vec2, 6> screw_centres(const PanelFrame& f) noexcept {
    const Vec2 lo = f.area.min;
    const Vec2 hi = f.area.max;
    const float s = f.s;
    return {{
        {lo.x + 45 * s, lo.y + 21 * s},
        {f.origin.x + 463 * s, lo.y + 21 * s},
        {hi.x - 48 * s, lo.y + 21 * s},
        {lo.x + 45 * s, hi.y - 23 * s},
        {f.origin.x + 466 * s, hi.y - 23 * s},
        {hi.x - 48 * s, hi.y - 23 * s},
    }};
}

// The six PageKey entries differ in the second value of their key, 0 to 5 from left to right.
const std::array<KeySpec, 25> FUNCTION_KEYS{{
    {{PK::Func, 0}, R(53, 395, 131, 441), KeyLabel::of_text("FUNC"), {}},
    {{PK::Keyboard, 0}, R(65.5f, 469.5f, 116.5f, 514.5f), KeyLabel::of_icon(KeyIcon::Keyboard), "KB Setup"},
    {{PK::Trk, 0}, R(50.5f, 555, 131.5f, 597), KeyLabel::of_text("TRK"), "Mute Mode"},
    {{PK::Ptn, 0}, R(50.5f, 635, 131.5f, 677), KeyLabel::of_text("PTN"), "Bank"},
    {{PK::Song, 0}, R(50.5f, 714, 131.5f, 756), KeyLabel::of_text("SONG"), "Song Edit"},
    {{PK::PresetKit, 0}, R(176.5f, 393, 227.5f, 441), KeyLabel::of_icon(KeyIcon::List), "Perform"},
    {{PK::Settings, 0}, R(252.5f, 393, 303.5f, 441), KeyLabel::of_icon(KeyIcon::Gear), "Save Proj"},
    {{PK::Samples, 0}, R(327.5f, 393, 378.5f, 441), KeyLabel::of_icon(KeyIcon::Waveform), "Samples"},
    {{PK::Tempo, 0}, R(403.5f, 393, 454.5f, 441), KeyLabel::of_icon(KeyIcon::Metronome), "Tap Tempo"},
    {{PK::Rec, 0}, R(176.5f, 469, 257.5f, 517), KeyLabel::of_icon(KeyIcon::Record), "Copy"},
    {{PK::Play, 0}, R(275.5f, 469, 356.5f, 517), KeyLabel::of_icon(KeyIcon::Play), "Clear"},
    {{PK::Stop, 0}, R(374.5f, 469, 455.5f, 517), KeyLabel::of_icon(KeyIcon::Stop), "Paste"},
    {{PK::PageKey, 0}, R(522.5f, 346.5f, 573.5f, 391.5f), KeyLabel::of_text("TRIG"), "Quantize"},
    {{PK::PageKey, 1}, R(597.3f, 346.5f, 648.3f, 391.5f), KeyLabel::of_text("SRC"), "Machine"},
    {{PK::PageKey, 2}, R(672.1f, 346.5f, 723.1f, 391.5f), KeyLabel::of_text("FLTR"), "Setup"},
    {{PK::PageKey, 3}, R(746.9f, 346.5f, 797.9f, 391.5f), KeyLabel::of_text("AMP"), "Sequencer"},
    {{PK::PageKey, 4}, R(821.7f, 346.5f, 872.7f, 391.5f), KeyLabel::of_text("FX"), "Send FX"},
    {{PK::PageKey, 5}, R(896.5f, 346.5f, 947.5f, 391.5f), KeyLabel::of_text("MOD"), "Mixer"},
    {{PK::Yes, 0}, R(522.5f, 433.5f, 573.5f, 478.5f), KeyLabel::of_text("YES"), "Save"},
    {{PK::Up, 0}, R(671.5f, 433.5f, 722.5f, 478.5f), KeyLabel::of_icon(KeyIcon::ArrowUp), "Trig Mode"},
    {{PK::No, 0}, R(522.5f, 507.5f, 573.5f, 552.5f), KeyLabel::of_text("NO"), "Reload"},
    {{PK::Left, 0}, R(596.5f, 507.5f, 647.5f, 552.5f), KeyLabel::of_icon(KeyIcon::ArrowLeft), "\u00b5Time-"},
    {{PK::Down, 0}, R(671.5f, 507.5f, 722.5f, 552.5f), KeyLabel::of_icon(KeyIcon::ArrowDown), "Trig Mode"},
    {{PK::Right, 0}, R(746.5f, 507.5f, 797.5f, 552.5f), KeyLabel::of_icon(KeyIcon::ArrowRight), "\u00b5Time+"},
    {{PK::Page, 0}, R(866.5f, 507.5f, 947.5f, 552.5f), KeyLabel::of_text("PAGE"), "Fill/Setup"},
}};

Rect trig_key_rect(std::size_t i) noexcept {
    // Eight keys to a row: i = 9 is column 1 of row 1, centred at (315.57, 732), so its rectangle
    // runs from (275.07, 693) to (356.07, 771).
    const Vec2 c{217.0f + 98.57f * static_cast<float>(i % 8), 628.0f + 104.0f * static_cast<float>(i / 8)};
    return Rect::from_center_size(c, {81.0f, 78.0f});
}

// The index here is not the knob's number: entry 0 is knob 9 and entry 2 is knob 0, so a lookup
// has to compare the number field.
const std::array<KnobSpec, 10> KNOBS{{
    {9, {76, 149}, 30},
    {8, {76, 266}, 30},
    {0, {550, 147}, 29},
    {1, {674, 147}, 29},
    {2, {798, 147}, 29},
    {3, {922, 147}, 29},
    {4, {550, 264}, 29},
    {5, {674, 264}, 29},
    {6, {798, 264}, 29},
    {7, {922, 264}, 29},
}};

Vec2 page_led_centre(std::size_t j) noexcept {
    // Four LEDs to a row: j = 5 lies at (893, 473).
    return {865.0f + 28.0f * static_cast<float>(j % 4), 445.0f + 28.0f * static_cast<float>(j / 4)};
}

}  // namespace quill::panel
