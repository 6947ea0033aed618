// TEMPO: the tempo and swing in force (or a song row's, opened from SONG
// EDIT) with a metronome and three beamed notes, the knob labels, the
// metronome settings, and a blinking PREP. while a tapped tempo waits.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "oled/blink.hpp"
#include "oled/oled.hpp"
#include "oled/oled_buffer.hpp"
#include "oled/text.hpp"
#include "ui/app/app.hpp"
#include "ui/screens/compose.hpp"
#include "ui/screens/draw.hpp"
#include "ui/screens/pixel_art.hpp"
#include "util/num.hpp"

namespace quill {
namespace {

// Works out which tempo and swing to show and draws them with the metronome settings. tempo_shown
// asks row_tempo first and falls back to the project or current pattern when no valid song row is
// chosen. The result travels as one ShownTempo, so the label always comes from the same choice as
// the numbers. A tapped tempo can replace the number while the label stays, and draw_tempo_screen
// then blinks PREP. over the lower left corner.
struct ShownTempo {
    float tempo = 0.0f;
    std::int16_t swing = 0;
    std::string_view label;
};

// The tempo and swing a song row plays with, and whose they are.
std::optional<ShownTempo> row_tempo(const App& app) {
    const Project& p = app.project;
    // An empty result means that no row can be shown: none was chosen, there are no songs or,
    // below, the row is past the end. The test for songs also keeps size() - 1 from wrapping
    // around.
    if (!app.row_tempo || p.songs.empty()) return std::nullopt;
    const Song& song = p.songs[std::min<std::size_t>(p.song, p.songs.size() - 1)];
    if (*app.row_tempo >= song.rows.size()) return std::nullopt;
    const Row& row = song.rows[static_cast<std::size_t>(*app.row_tempo)];

    float pattern_tempo = p.bpm;
    std::int16_t pattern_swing = p.swing;
    // With pattern tempo on, the current pattern is read from the project's own fields and another
    // one from its stored entry. Whatever is unset, or a pattern number out of range, leaves the
    // project's value.
    if (p.ptn_tempo) {
        std::optional<float> bpm;
        std::optional<std::int16_t> swing;
        if (row.pattern == p.current) {
            bpm = p.pbpm;
            swing = p.pswing;
        } else if (row.pattern < p.patterns.size()) {
            bpm = p.patterns[row.pattern].bpm;
            swing = p.patterns[row.pattern].swing;
        }
        pattern_tempo = bpm.value_or(p.bpm);
        pattern_swing = swing.value_or(p.swing);
    }
    // The song's tempo overrides the row's but has no effect on swing. With 120 on the song and 90
    // on the row, 120 is shown as (SNG) while the swing still comes from the row or its pattern.
    return ShownTempo{song.bpm ? *song.bpm : row.bpm.value_or(pattern_tempo), row.swing.value_or(pattern_swing),
                      song.bpm ? "(SNG)" : "(ROW)"};
}

ShownTempo tempo_shown(const App& app) {
    if (const std::optional<ShownTempo> row = row_tempo(app)) return *row;
    const Project& p = app.project;
    ShownTempo t{p.bpm, p.swing, p.ptn_tempo ? "(PTN)" : "(PRJ)"};
    if (p.ptn_tempo) {
        t.tempo = p.pbpm.value_or(p.bpm);
        t.swing = p.pswing.value_or(p.swing);
    }
    // The tap is tested against app.row_tempo itself, so a chosen row that does not exist still
    // keeps the tapped tempo from being shown.
    if (!app.row_tempo && app.tap) t.tempo = *app.tap;
    return t;
}

void draw_header(OledBuffer& buf) {
    Oled::fill_round_rect(buf, 0, 0, 128, 7, 1);
    Oled::text_centered(buf, 32, 1, FONT_SMALL, "TEMPO", 60, 0);
    Oled::text_centered(buf, 96, 1, FONT_SMALL, "SWING", 60, 0);
    for (const int y : {1, 3, 5}) Oled::set_pixel(buf, 64, y, 0);
    for (int y = 8; y <= 44; y += 2) Oled::set_pixel(buf, 64, y, 1);
}

void draw_bpm(OledBuffer& buf, float tempo) {
    const double t = tempo;
    const double whole = std::floor(t);
    const std::int32_t integer = sat_cast<std::int32_t>(whole);
    // The fraction is rounded on its own and cannot carry into the whole number, so it stops at 9:
    // 119.97 gives 9.7, rounds to 10 and is shown as 119.9 rather than 119.10.
    const std::int32_t decimal = std::min(round_sat<std::int32_t>((t - whole) * 10.0), 9);
    const ShortText number("{}", integer);
    // The whole number is aligned to the right at x 45, which keeps the decimal point in place for
    // two or three digits.
    Oled::text(buf, 45 - text_width(FONT_LARGE, number), 17, FONT_LARGE, number, 1);
    Oled::text(buf, 46, 27, FONT_SMALL, ShortText(".{}", decimal), 1);
}

void draw_pictures(OledBuffer& buf) {
    draw_spans(buf, TEMPO_METRONOME_BARS, 0, 0, 1);
    draw_points(buf, TEMPO_METRONOME_LEFT, 0, 0, 1);
    draw_points(buf, TEMPO_METRONOME_RIGHT, 0, 0, 1);
    draw_points(buf, TEMPO_METRONOME_PENDULUM, 0, 0, 1);
    draw_spans(buf, TEMPO_NOTES, 0, 0, 1);
}

void draw_metronome_knobs(OledBuffer& buf, const Metronome& m) {
    const auto knob = [&buf](int x, std::string_view value, std::string_view label) {
        Oled::text_centered(buf, x, 50, FONT_SMALL, value, 30, 1);
        Oled::text_centered(buf, x, 59, FONT_SMALL, label, 30, 1);
    };
    knob(16, m.on ? "ON" : "OFF", "METRO");
    knob(46, ShortText("{}/{}", m.sig_n, m.sig_d), "SIG.");
    knob(80, m.preroll == 0 ? ShortText("OFF") : ShortText("{}", m.preroll), "PREROLL");
    knob(112, ShortText("{}", m.vol), "VOL");
}

}  // namespace

void draw_tempo_screen(const App& app, const ScreenClock& clock, OledBuffer& buf) {
    const ShownTempo shown = tempo_shown(app);
    draw_header(buf);
    Oled::text_centered(buf, 32, 10, FONT_SMALL, shown.label, 40, 1);
    if (app.row_tempo) {
        const std::uint64_t r = *app.row_tempo;
        // Rows are counted from 1 on the screen. The largest value is left as it is, because
        // adding 1 would wrap it to 0.
        const std::uint64_t number = r == std::numeric_limits<std::uint64_t>::max() ? r : r + 1;
        Oled::text_centered(buf, 96, 10, FONT_SMALL, ShortText("ROW {:02}", number), 40, 1);
    }
    draw_bpm(buf, shown.tempo);
    draw_pictures(buf);

    Oled::text_centered(buf, 16, 37, FONT_SMALL, "BPM", 26, 1);
    Oled::text_centered(buf, 46, 37, FONT_SMALL, "FINE", 26, 1);
    Oled::text_centered(buf, 80, 37, FONT_SMALL, "---", 26, 1);
    Oled::text_centered(buf, 112, 37, FONT_SMALL, ShortText("{}%", shown.swing), 26, 1);
    for (int x = 1; x <= 125; x += 2) Oled::set_pixel(buf, x, 45, 1);
    draw_metronome_knobs(buf, app.project.metro);

    // This comes last because the box covers the METRO label; in the other blink phase the label
    // shows again.
    if (app.tap && blink_phase(clock.blink_ms) == 0) {
        Oled::fill_rect(buf, 0, 57, 30, 7, 1);
        Oled::text(buf, 2, 58, FONT_SMALL, "PREP.", 0);
    }
}

}  // namespace quill
