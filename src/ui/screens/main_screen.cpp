// The main screen: the header (pattern id, title, tempo box), the track
// column, then the page picture, the knob grid and the pop-ups over them. The
// same frame serves PAGE SETUP, whose body replaces everything right of the
// track column.
#include "ui/screens/main_screen.hpp"

#include <algorithm>
#include <string_view>

#include "engine/engine_shared.hpp"
#include "model/labels.hpp"
#include "oled/blink.hpp"
#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "ui/app/app.hpp"
#include "ui/screens/compose.hpp"
#include "ui/screens/draw.hpp"
#include "ui/screens/pixel_art.hpp"
#include "util/utf8.hpp"

namespace quill {
namespace {

// The three-letter class of each machine, in Machine order.
constexpr std::array<std::string_view, 8> MACHINE_TAGS{"SMP", "SYN", "SMP", "SMP", "SMP", "SMP", "SMP", "MID"};

// Stands in when the project has no name of its own and its path gives no usable one.
constexpr std::string_view DEFAULT_TITLE = "QUILL.BT";

// The song shown: the selected one, the last when the index lies past the list.
const Song* shown_song(const Project& p) noexcept {
    // Besides giving callers a null to test, this keeps size() - 1 below from wrapping on an empty
    // list.
    if (p.songs.empty()) return nullptr;
    return &p.songs[std::min<std::size_t>(p.song, p.songs.size() - 1)];
}

// The song row that plays the working pattern: SONG mode on, the row cursor
// within the song, and that row's pattern the current one.
const Row* playing_row(const App& app, const Song* song) noexcept {
    // The null test on the song must come before its rows are read. A non-null result therefore
    // also tells the caller that the song exists, which main_box_tempo relies on.
    if (!app.song_mode || !song || app.song_row >= song->rows.size()) return nullptr;
    const Row& row = song->rows[static_cast<std::size_t>(app.song_row)];
    return row.pattern == app.project.current ? &row : nullptr;
}

// The file name without its last extension, as std::filesystem names it.
std::string_view file_stem(std::string_view path) noexcept {
    // Returns a view into the given path, so the path must outlive the result.
    // "/beats/a.b.quillbeat" gives "a.b".
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == "." || name == "..") return name;
    const std::size_t dot = name.rfind('.');
    // A name whose only dot is the leading one, such as ".hidden", has no extension and stays
    // whole.
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// Removes the suffix as often as it repeats, so "x.quillbeat.quillbeat" becomes "x". The suffix
// must not be empty: every text ends with an empty one and the loop would not finish.
std::string_view strip_repeated_suffix(std::string_view s, std::string_view suffix) noexcept {
    while (s.ends_with(suffix)) s.remove_suffix(suffix.size());
    return s;
}

// Uses the row cursor in two ways: the text limits it to the last row so that there is something
// to show, while the progress bar needs the cursor to lie within the song.
void draw_song_line(const App& app, OledBuffer& buf) {
    const Song* song = shown_song(app.project);
    const std::size_t n = song ? song->rows.size() : 0;
    const std::uint64_t number = app.project.song + 1;
    // Covers both a project without songs and a song without rows, and so makes n - 1 below valid.
    if (n == 0) {
        Oled::text(buf, 19, 3, FONT_SMALL, fit_prefix(FONT_SMALL, ShortText("{}:EMPTY", number), 55), 1);
        return;
    }
    const std::size_t r = static_cast<std::size_t>(std::min<std::uint64_t>(app.song_row, n - 1));
    const ShortText line("{}:{:02}/{:02} {}", number, r + 1, n, row_label_text(song->rows[r]));
    Oled::text(buf, 19, 3, FONT_SMALL, fit_prefix(FONT_SMALL, line, 55), 1);

    // The row's progress grows across the line while the row plays.
    if (app.song_row >= n || !app.audio || !app.audio->shared) return;
    const Row& row = song->rows[static_cast<std::size_t>(app.song_row)];
    const EngineShared& shared = *app.audio->shared;
    // The bar is left out when the row's pattern isn't the current one or the engine is stopped,
    // since the step count would then say nothing about this row.
    if (row.pattern != app.project.current || load(shared.playing) == 0) return;
    // Widened to 64 bits before multiplying so that a long row can't overflow. The minimum of 1
    // avoids dividing by zero for a row with no length or no repeats.
    const std::uint64_t total = std::max<std::uint64_t>(std::uint64_t{row.len} * row.count, 1);
    // The extra 1 counts the step now sounding. A row of 16 steps played 2 times has a total of
    // 32, so after 7 steps k is 8 and the bar is 8 / 32 x 56 = 14 columns wide.
    const std::uint64_t k = std::uint64_t{load(shared.steps_played)} + 1;
    const std::int32_t w = nearest(static_cast<double>(std::min(k, total)) / static_cast<double>(total) * 56.0);
    // At width 0 the right edge would fall to the left of the left edge.
    if (w >= 1) invert_box(buf, 17, 1, 16 + w, 9);
}

void draw_project_name(const MainFrame& f, OledBuffer& buf) {
    const bool badge = f.app.perform_kit;
    // Only the badge blinks. The name's position below depends on the flag and not on the phase,
    // so the text stays still while the P comes and goes.
    if (badge && f.phase == 0) {
        Oled::fill_round_rect(buf, 17, 1, 7, 9, 1);
        Oled::text(buf, 19, 3, FONT_SMALL, "P", 0);
    }
    const int x = badge ? 26 : 18;
    // The width limit shrinks as x grows, so the name ends before column 73 with or without the
    // badge and stays clear of the tempo box at 76.
    Oled::text(buf, x, 1, FONT_MEDIUM, fit_prefix(FONT_MEDIUM, main_title_name(f.app), 73 - x), 1);
}

// Either side can turn the mark on: the engine's own state, when there is an engine, or the app's
// two flags, which work without audio.
bool fill_shown(const App& app) noexcept {
    const bool engine_fill = app.audio && app.audio->shared && load(app.audio->shared->fill_active) != 0;
    return engine_fill || app.fill_hold || app.fill;
}

// The first matching case wins, so the order is the priority: a playing fill hides the LFO title,
// and that in turn hides the song line. The project name is what remains.
void draw_title(const MainFrame& f, OledBuffer& buf) {
    const App& app = f.app;
    if (app.screen == Screen::Length) {
        // Runs to the right edge of the screen, across the tempo box's place, which
        // draw_main_screen leaves undrawn on this screen.
        Oled::fill_round_rect(buf, 17, 1, 111, 9, 1);
        Oled::text(buf, 19, 3, FONT_SMALL, "PAGE SETUP", 0);
    } else if (f.track.machine == Machine::Treska) {
        Oled::fill_round_rect(buf, 17, 1, 58, 9, 1);
        Oled::text(buf, 19, 3, FONT_SMALL, fit_prefix(FONT_SMALL, "EXTRA MACHINE", 54), 0);
    } else if (fill_shown(app)) {
        Oled::fill_round_rect(buf, 17, 1, 25, 9, 1);
        Oled::text(buf, 20, 3, FONT_SMALL, "FILL", 0);
    } else if (app.screen == Screen::Main && app.page == Page::Mod) {
        Oled::text(buf, 18, 1, FONT_MEDIUM, ShortText("LFO {}", app.subpage + 1), 1);
    } else if (app.song_mode) {
        draw_song_line(app, buf);
    } else {
        draw_project_name(f, buf);
    }
}

// The number is right-aligned against column 126 and the metronome is moved left by the number's
// width, so both shift together when the tempo gains a digit.
void draw_tempo_box(const App& app, OledBuffer& buf) {
    Oled::fill_round_rect(buf, 76, 1, 52, 9, 1);
    for (const int y : {3, 5, 7}) Oled::fill_rect(buf, 78, y, 6, 1, 0);
    const ShortText tempo("{:.1f}", static_cast<double>(main_box_tempo(app)));
    const std::int32_t w = text_width(FONT_SMALL, tempo);
    Oled::text(buf, 126 - w, 3, FONT_SMALL, tempo, 0);
    draw_spans(buf, BOX_METRONOME_BARS, -w, 0, 0);
    draw_polyline(buf, BOX_METRONOME_SIDE, -w, 0, 0);
    draw_polyline(buf, BOX_METRONOME_PENDULUM, -w, 0, 0);
}

void draw_track_column(const MainFrame& f, OledBuffer& buf) {
    Oled::rect(buf, 0, 13, 17, 24, 1);
    // The mask keeps the index inside the eight-entry table whatever value the machine field
    // holds.
    const std::string_view tag = MACHINE_TAGS[static_cast<std::size_t>(f.track.machine) & 7];
    Oled::text_centered(buf, 8, 15, FONT_SMALL, tag, 15, 1);
    Oled::text_centered(buf, 8, 25, FONT_TALL, ShortText("{}", f.app.active_track() + 1), 12, 1);
    for (const int y : {40, 44, 48, 52, 56}) {
        Oled::fill_rect(buf, 1, y, 2, 1, 1);
        Oled::fill_rect(buf, 13, y, 2, 1, 1);
    }
    Oled::rect(buf, 5, 40, 6, 17, 1);
    // Scales level 0 to 127 onto 0 to 13 pixels: 64 gives 6.55 and so 7. The bar grows upwards
    // from row 54, which leaves a dark row inside the frame at both ends when full.
    const std::int32_t n = nearest(static_cast<double>(f.track.level) / 127.0 * 13.0);
    if (n >= 1) Oled::fill_rect(buf, 7, 55 - n, 2, n, 1);
    Oled::text_centered(buf, 8, 59, FONT_SMALL, "LEV", 14, 1);
}

}  // namespace

// Takes the first name that isn't empty: pname, then name, then the file's stem. The result is a
// view into the app's own strings or a literal, so it holds only while those strings stay
// unchanged.
std::string_view main_title_name(const App& app) noexcept {
    std::string_view name = DEFAULT_TITLE;
    if (!app.project.pname.empty()) {
        name = app.project.pname;
    } else if (!app.project.name.empty()) {
        name = app.project.name;
    } else if (app.project_path) {
        const std::string_view stem = file_stem(app.project_path->native());
        // A path may hold bytes that aren't UTF-8. Such a stem is passed over and the default
        // title stays.
        if (!stem.empty() && valid_utf8(stem)) name = stem;
    }
    // The inner call runs first, so "x.trellow.quillbeat" is cut to "x.trellow" and then to "x".
    // With the endings the other way round, only the last one would go.
    return strip_repeated_suffix(strip_repeated_suffix(name, ".quillbeat"), ".trellow");
}

// Starts from the project's tempo in force and replaces it only while playing_row finds a row, so
// a song that is merely selected doesn't change the number.
float main_box_tempo(const App& app) noexcept {
    const Project& p = app.project;
    float t = p.tempo_in_force();
    const Song* song = shown_song(p);
    if (const Row* row = playing_row(app, song)) {
        // The song's tempo outranks the row's, which counts only when the song sets none.
        if (song->bpm)
            t = *song->bpm;
        else if (row->bpm)
            t = *row->bpm;
    }
    // One unit of nudge is a tenth of the tempo: 120 shows as 132 at +1 and as 108 at -1.
    return t * (1.0f + 0.1f * static_cast<float>(app.tempo_nudge));
}

void draw_pattern_id(const MainFrame& f, OledBuffer& buf) {
    const App& app = f.app;
    // In the other blink phase the current pattern shows, so the two ids alternate while a cue
    // waits. Cues that come from the sequence don't blink.
    const bool cue_shows = app.queued.pending && f.phase == 0 && !app.queued.from_sequence;
    Oled::fill_round_rect(buf, 1, 1, 15, 9, 1);
    Oled::text(buf, 3, 3, FONT_SMALL, pattern_label(cue_shows ? app.queued.pattern : app.project.current), 0);
}

// Draws back to front into one buffer: header and track column, then the body, then the pop-ups,
// which clear their own area and so must come last.
void draw_main_screen(const App& app, const ScreenClock& clock, OledBuffer& buf) {
    const Track& track = app.project.tracks[app.active_track()];
    const bool page_held = app.is_key_down(PanelKind::PageKey, static_cast<std::uint8_t>(app.page));
    // The frame holds references to the app and the track, so it must not be kept beyond this
    // call.
    const MainFrame f{app, track, blink_phase(clock.blink_ms), page_held};

    draw_pattern_id(f, buf);
    draw_title(f, buf);
    if (app.screen != Screen::Length) draw_tempo_box(app, buf);
    draw_track_column(f, buf);
    if (app.screen == Screen::Length) {
        draw_page_setup_body(app, buf);
        return;
    }
    // Has to run before the knob grid, which needs the result to know whether its top row is
    // taken.
    const bool picture = draw_page_picture(f, buf);
    draw_knob_grid(f, picture, buf);
    // The two pop-ups exclude each other. With micro_popup set while only step recording is on,
    // neither is drawn.
    if (app.micro_popup && app.grid_recording)
        draw_micro_popup(f, buf);
    else if ((app.grid_recording || app.step_recording) && !app.micro_popup)
        draw_preset_pool(f, buf);
}

}  // namespace quill
