// SETUP: the list, CONTROL ALL CONFIG, COMPRESSOR ROUTING, TRACK SWAP,
// PORTAMENTO and MODULATION SETUP of the active track.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fx/fx_ids.hpp"
#include "oled/blink.hpp"
#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "params/scales.hpp"
#include "params/value_text.hpp"
#include "ui/app/app.hpp"
#include "ui/setup/setup_rows.hpp"
#include "ui/menu/list_widgets.hpp"
#include "ui/menu/screen_parts.hpp"
#include "ui/screens/compose.hpp"
#include "ui/screens/draw.hpp"
#include "ui/screens/setup_screen.hpp"
#include "util/num.hpp"

namespace quill {

namespace {


// Draws the SETUP pages into the OLED buffer from a const App, keeping nothing between frames.
// draw_setup_screen chooses one page function by setup_page, and each page paints its own title
// before its rows or grid. Parameter pages go through track_value, so a missing value reads as 0,
// and value_text turns it into words. The ScreenClock reaches just the two pages that move by
// themselves: TRACK SWAP for its hold bar and MODULATION SETUP for its blinking destination.
void title_bar(OledBuffer& buf, std::string_view title) {
    Oled::fill_round_rect(buf, 0, 0, 128, 9, 1);
    Oled::text_centered(buf, 64, 2, FONT_SMALL, title, 124, 0);
}

// An index past the end gives an empty mask, so the grid shows no cell selected instead of reading
// out of bounds. The cast keeps the low 16 bits, one for each cell: a stored -1 becomes 0xFFFF,
// all 16 set.
std::uint16_t fx_mask(const Project& p, std::size_t i) {
    return i < p.fx.size() ? static_cast<std::uint16_t>(p.fx[i]) : 0;
}

// A negative id turns into a huge unsigned index, so the one comparison rejects it together with
// ids that are too large.
std::int16_t track_value(const Track& t, int id) {
    const auto i = static_cast<std::size_t>(id);
    return i < t.values.size() ? t.values[i] : 0;
}

std::string value_text(const Track& t, int id) {
    return param_value_text(id, track_value(t, id), std::span<const std::string>());
}

void draw_setup_list(const App& app, OledBuffer& buf) {
    std::array<MenuRow, 16> rows;
    for (std::uint64_t n = 0; n < rows.size(); ++n) rows[n] = app.setup_row(n);
    // The cursor is limited while it still has 64 bits; narrowing it to int first could turn a
    // huge value into a wrong or negative row.
    Oled::menu_list(buf, "SETUP", rows, static_cast<int>(std::min<std::uint64_t>(app.setup_cursor, 15)));
}

void draw_control_all(const App& app, OledBuffer& buf) {
    title_bar(buf, "CONTROL ALL CONFIG");
    Oled::text_centered(buf, 64, 13, FONT_SMALL, "SELECT AFFECTED TRACKS:", 126, 1);
    Oled::cell_grid(buf, 22, CellMask::of16(fx_mask(app.project, fxid::CTRL_ALL)), std::nullopt, true,
                    static_cast<int>(app.active_track()));
    Oled::text_centered(buf, 64, 58, FONT_SMALL, "TRG 1-16", 60, 1);
}

void draw_comp_routing(const App& app, OledBuffer& buf) {
    title_bar(buf, "COMPRESSOR ROUTING");
    // Every setup_item other than 0 counts as the second page, which keeps the marker positions
    // below within their two cases.
    const int item = app.setup_item == 0 ? 0 : 1;
    if (item == 0) {
        Oled::text_centered(buf, 64, 13, FONT_SMALL, "SELECT TRACKS:", 126, 1);
        Oled::cell_grid(buf, 22, CellMask::of16(fx_mask(app.project, fxid::COMP_TRK)), std::nullopt, false, 0);
    } else {
        constexpr std::array<std::string_view, 3> labels{"L", "R", "FX"};
        Oled::text(buf, 4, 13, FONT_SMALL, "-IN-  SEND", 1);
        Oled::cell_grid(buf, 22, CellMask::of16(fx_mask(app.project, fxid::COMP_OTH)), TextList(labels), false, 0);
    }
    Oled::text_centered(buf, 64, 58, FONT_SMALL, "TRG 1-16", 60, 1);
    // The block marks the page shown and the single pixel the other one. For item 0 the block
    // covers y 26 to 28 and the pixel is at 35; for item 1 the block covers 34 to 36 and the pixel
    // is at 27, so each pixel sits at the middle of the other block.
    Oled::fill_rect(buf, 125, 26 + 8 * item, 2, 3, 1);
    Oled::set_pixel(buf, 126, 35 - 8 * item, 1);
}

}  // namespace

int swap_bar_width(const App& app, std::chrono::steady_clock::time_point now) {
    int held = 0;
    for (std::uint8_t k = 0; k < 16; ++k) held += app.is_key_down(PanelKind::Trig, k) ? 1 : 0;
    // A third held key empties the bar even though the hold still has its instant, because the
    // count must be exactly two.
    if (held != 2 || !app.swap_hold.since) return 0;
    // A frame time earlier than the start of the hold would give a negative width, so the elapsed
    // time stops at 0.
    const double t = std::max(std::chrono::duration<double>(now - *app.swap_hold.since).count(), 0.0);
    // A hold of 0.6 s gives 0.5 * 94 = 47 pixels. Truncation lets the full 94 appear only once 1.2
    // s have passed, and 94 is the inside width of the 96 pixel frame that draw_track_swap draws.
    return static_cast<int>(std::trunc(std::min(t / 1.2, 1.0) * 94.0));
}

namespace {

void draw_track_swap(const App& app, const ScreenClock& clock, OledBuffer& buf) {
    title_bar(buf, "TRACK SWAP");
    Oled::text_centered(buf, 64, 12, FONT_SMALL, "HOLD 2 TRACKS TO SWAP THEM", 126, 1);
    std::array<std::uint8_t, 2> shown{};
    int count = 0;
    // The search ends at two keys, so shown cannot overflow. With three or more held, the two
    // lowest are named while swap_bar_width returns 0.
    for (std::uint8_t k = 0; k < 16 && count < 2; ++k) {
        if (app.is_key_down(PanelKind::Trig, k)) shown[static_cast<std::size_t>(count++)] = k;
    }
    std::array<std::string_view, TRACK_COUNT> names{};
    // Both bounds are checked, so a project with fewer tracks leaves the remaining names empty.
    for (std::size_t t = 0; t < names.size() && t < app.project.tracks.size(); ++t) names[t] = app.project.tracks[t].name;
    for (int i = 0; i < count; ++i) {
        const int x = i == 0 ? 30 : 98;
        const std::uint8_t k = shown[static_cast<std::size_t>(i)];
        Oled::text_centered(buf, x, 22, FONT_SMALL, ShortText("TRACK {}", k + 1), 56, 1);
        Oled::text_centered(buf, x, 30, FONT_SMALL, setup_name_text(names, k), 56, 1);
    }
    if (count == 2) Oled::text_centered(buf, 64, 24, FONT_SMALL, "<->", 14, 1);
    Oled::rect(buf, 16, 40, 96, 8, 1);
    Oled::fill_rect(buf, 17, 41, swap_bar_width(app, clock.now), 6, 1);
    Oled::text_centered(buf, 64, 56, FONT_SMALL, "TRG 1-16", 60, 1);
}

void draw_portamento(const App& app, OledBuffer& buf) {
    const Track& t = app.project.tracks[app.active_track()];
    constexpr std::array<const char*, 5> labels{"SLOPE", "AMOUNT", "STYLE", "LEGATO ONLY", "GATING"};
    std::array<MenuRow, 5> rows;
    for (int i = 0; i < 5; ++i) {
        // The labels stand in the order of the parameter ids 100 to 104, so moving a label without
        // its id would pair it with another value.
        rows[static_cast<std::size_t>(i)] = MenuRow{{}, labels[static_cast<std::size_t>(i)],
                                                    MenuValue::of_text(value_text(t, 100 + i))};
    }
    Oled::menu_list(buf, "PORTAMENTO", rows, static_cast<int>(std::min<std::uint64_t>(app.portamento_cursor, 4)));
}

}  // namespace

ScreenPoint knob_pointer_end(int cx, int cy, std::int16_t depth) {
    // The angle runs clockwise from straight up. Depth -64 gives -135 degrees and the end (cx - 4,
    // cy + 4); depth 0 gives about 1 degree, which rounds to (cx, cy - 5), straight up. The cosine
    // is subtracted because y grows downwards.
    const double degrees = (static_cast<double>(depth) + 64.0) * 270.0 / 127.0 - 135.0;
    const double a = degrees * std::numbers::pi / 180.0;
    return {cx + static_cast<int>(std::lround(5.0 * std::sin(a))), cy - static_cast<int>(std::lround(5.0 * std::cos(a)))};
}

namespace {

void draw_modulation(const App& app, const ScreenClock& clock, OledBuffer& buf) {
    // The source comes from the list's six rows; a value past them shows the last.
    const std::size_t s = static_cast<std::size_t>(std::min<std::uint64_t>(app.setup_item, MOD_SOURCES.size() - 1));
    const float v = app.mod_test_value;
    const Track& t = app.project.tracks[app.active_track()];
    Oled::text_centered(buf, 64, 0, FONT_SMALL, "MODULATION SETUP", 126, 1);
    Oled::text_centered(buf, 64, 7, FONT_SMALL, MOD_SOURCES[s], 126, 1);

    Oled::rect(buf, 3, 30, 9, 24, 1);
    // Sources 0 and 3 swing around a centre line; the others fill from the bottom.
    const bool bipolar = s == 0 || s == 3;
    if (bipolar) {
        Oled::fill_rect(buf, 1, 42, 13, 1, 1);
        // At v = 0.5 the height is 5 and the bar covers y 37 to 41, above the line at 42; at -0.5
        // it covers 42 to 46. A full swing of 11 stays inside the frame either way.
        const int h = sat_cast<std::int32_t>(std::trunc(std::fabs(v) * 11.0f));
        Oled::fill_rect(buf, 4, v > 0 ? 42 - h : 42, 7, h, 1);
    } else {
        // At v = 1 the bar is 22 high and covers y 31 to 52, exactly the inside of the frame.
        const int h = sat_cast<std::int32_t>(std::trunc(22.0f * v));
        Oled::fill_rect(buf, 4, 53 - h, 7, h, 1);
    }
    const float scale = bipolar ? 64.0f : 127.0f;
    Oled::text_centered(buf, 8, 57, FONT_SMALL, ShortText("{}", sat_cast<std::int32_t>(std::round(v * scale))), 16, 1);

    const bool hide_pending = blink_phase(clock.blink_ms) == 1;
    for (int k = 0; k < 4; ++k) {
        const int xc = 33 + 28 * k;
        Oled::dotted_vline(buf, 19 + 28 * k, 16, 47);
        // Each source owns eight ids in a row: four destinations, then the four depths. Source 2
        // with knob 1 gives destination 122 and depth 126.
        const int dest_id = 105 + 8 * static_cast<int>(s) + k;
        const bool pending = app.pending_dest && app.pending_dest->knob == k;
        // Only the destination text blinks while a choice for this knob is pending, and it still
        // shows the stored destination; the depth knob stays visible.
        if (!(pending && hide_pending)) {
            const LfoDestText dest = lfo_dest_text(track_value(t, dest_id));
            Oled::text_centered(buf, xc, 18, FONT_SMALL, dest.label, 26, 1);
            Oled::text_centered(buf, xc, 25, FONT_SMALL, dest.name, 26, 1);
        }
        Oled::circle(buf, xc, 41, 7, 1);
        const int depth_id = dest_id + 4;
        const ScreenPoint end = knob_pointer_end(xc, 41, track_value(t, depth_id));
        draw_line(buf, xc, 41, end.x, end.y, 1);
        Oled::text_centered(buf, xc, 54, FONT_SMALL, value_text(t, depth_id), 27, 1);
    }
}

}  // namespace

void draw_setup_screen(const App& app, const ScreenClock& clock, OledBuffer& buf) {
    switch (app.setup_page) {
        case 1: draw_control_all(app, buf); break;
        case 2: draw_comp_routing(app, buf); break;
        case 3: draw_track_swap(app, clock, buf); break;
        case 4: draw_portamento(app, buf); break;
        case 5: draw_modulation(app, clock, buf); break;
        // Page 0 and unknown page numbers both fall back to the list.
        default: draw_setup_list(app, buf); break;
    }
}

}  // namespace quill
