// Song rows from the panel: opening SONG EDIT, the row's TEMPO screen,
// inserting rows and the knob edits of SONG EDIT and of a row's tempo. Every
// change that may alter the next row cues it again while the song plays.
#include <algorithm>
#include <cmath>

#include "model/song.hpp"
#include "params/counts.hpp"
#include "params/tempo_range.hpp"
#include "ui/controller/arrange_messages.hpp"
#include "ui/controller/key_routes.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

// Opens the song screens and applies inserts and knob steps to the song's rows. row_tempo_shown
// settles a tempo in layers: the song's own, then the row's, then the pattern's if the project
// uses pattern tempos, then the project's. The tempo knobs start from that value and write to the
// song if it has a tempo, else to the row. SONG EDIT works on song_cursor, while open_row_tempo
// stores the row in row_tempo for row_tempo_knob.
constexpr std::int64_t FUNC_TEMPO_STEP = 4;

// The values must match song_column as the SONG EDIT keys move it. Columns 0 and 6 have no name
// here because no knob edits them, and song_edit_knob leaves them to its default.
enum Column : std::uint64_t { LABEL = 1, PATTERN = 2, REPEATS = 3, LENGTH = 4, TEMPO = 5 };
enum TempoKnob : std::uint8_t { KNOB_A = 0, KNOB_B = 1, KNOB_D = 3, KNOB_E = 4 };

// The song SONG EDIT edits. Normalising keeps 16 songs and the selection
// in range.
Song& edited_song(App& app) {
    // There must be at least one song, as size() - 1 would wrap on an empty list.
    return app.project.songs[std::min<std::uint64_t>(app.project.song, app.project.songs.size() - 1)];
}

// A row's pattern as it is now: the working pattern for the current one.
bool own_tempo_pattern(const App& app, std::uint64_t pattern, std::optional<float>& bpm,
                       std::optional<std::int16_t>& swing) {
    if (pattern == app.project.current) {
        bpm = app.project.pbpm;
        swing = app.project.pswing;
    } else if (pattern < app.project.patterns.size()) {
        bpm = app.project.patterns[pattern].bpm;
        swing = app.project.patterns[pattern].swing;
    }
    // The result tells whether pattern tempos count at all, not whether the pattern was found or
    // has a tempo. For a pattern out of range the two outputs stay empty, so callers test both the
    // result and the value.
    return app.project.ptn_tempo;
}

double inherited_tempo(const App& app, const Row& row) {
    std::optional<float> bpm;
    std::optional<std::int16_t> swing;
    if (own_tempo_pattern(app, row.pattern, bpm, swing) && bpm) return *bpm;
    return app.project.bpm;
}

std::int64_t inherited_swing(const App& app, const Row& row) {
    std::optional<float> bpm;
    std::optional<std::int16_t> swing;
    if (own_tempo_pattern(app, row.pattern, bpm, swing) && swing) return *swing;
    return app.project.swing;
}

// The tempo SONG EDIT and the TEMPO screen show for a row.
double row_tempo_shown(const App& app, const Song& song, const Row& row) {
    if (song.bpm) return *song.bpm;
    if (row.bpm) return *row.bpm;
    return inherited_tempo(app, row);
}

float tempo_value(double t) {
    // Rounds to a tenth, so repeated steps of 0.1 don't pile up error: 120.26 becomes 120.3.
    return static_cast<float>(clamp_nan(std::round(t * 10.0) / 10.0, double{MIN_TEMPO}, double{MAX_TEMPO}));
}

// Bit t stands for track t: tracks 0 and 3 muted give 1 + 8 = 9.
std::uint16_t muted_tracks(const Pattern& pattern) {
    std::uint16_t bits = 0;
    for (std::size_t t = 0; t < pattern.tracks.size() && t < TRACK_COUNT; ++t)
        if (pattern.tracks[t].muted) bits = static_cast<std::uint16_t>(bits | (1u << t));
    return bits;
}

}  // namespace

void App::open_song_edit() {
    if (!song_mode) select_song(project.song);
    revert_pending_confirm();  // a SAMP or DEST change waiting for YES goes back
    song_select = false;
    row_mute = false;
    const Song& song = edited_song(*this);
    screen = Screen::Song;
    if (!song.rows.empty()) {
        // A playhead one past the rows puts the cursor on the END row, hence size() and not size()
        // - 1.
        song_cursor = std::min<std::uint64_t>(song.rows.size(), song_row);
        return;
    }
    song_cursor = 0;
    routes::say(*this, arrange_msg::SONG_EMPTY_EDIT, project.song + 1);
}

void App::open_row_tempo() {
    if (song_cursor >= edited_song(*this).rows.size()) return;
    row_tempo = song_cursor;
    screen = Screen::Tempo;
    routes::say(*this, arrange_msg::ROW_TEMPO, song_cursor + 1);
}

// In a song with rows, inserts a copy of the cursor's row right after it, or of the last row if
// the cursor is on END. An empty song gets its first row from the current pattern.
void App::song_insert_row() {
    Song& song = edited_song(*this);
    if (song.rows.size() >= MAX_SONG_ROWS) {
        routes::say(*this, arrange_msg::ROWS_MAXIMUM, MAX_SONG_ROWS);
        return;
    }
    if (!song.rows.empty()) {
        const std::uint64_t rows = song.rows.size();
        const std::uint64_t i = std::min<std::uint64_t>(rows - 1, song_cursor);
        const Row copy = song.rows[i];
        song.rows.insert(song.rows.begin() + static_cast<std::ptrdiff_t>(i + 1), copy);
        // A playhead after the row moves down with it, also one past the rows.
        if (song_row > i) ++song_row;
        // The cursor goes to the copy, so a further insert continues below it. With 3 rows, the
        // cursor on 0 and the playhead on 2, the copy takes index 1 and the playhead moves to 3.
        song_cursor = i + 1;
    } else {
        Row row;
        row.pattern = static_cast<std::uint16_t>(std::min<std::uint64_t>(project.current, PATTERN_COUNT - 1));
        row.for_pattern(project.working_pattern());
        song.rows.push_back(row);
        song_row = 0;
        song_cursor = 0;
    }
    dirty = true;
    queue_next_song_row();
}

void App::row_tempo_knob(std::uint8_t knob, std::int32_t s) {
    const bool func = is_key_down(PanelKind::Func);
    Song& song = edited_song(*this);
    // Rows may have gone since the screen stored the index, so it is checked on each step.
    if (!row_tempo || *row_tempo >= song.rows.size()) return;
    Row& row = song.rows[*row_tempo];
    const double shown = row_tempo_shown(*this, song, row);
    const auto steps = static_cast<std::int64_t>(s);
    switch (knob) {
    case KNOB_A:
    case KNOB_B: {
        // Knob A lands on whole numbers and knob B on tenths: from 120.4, one step gives 121 on A,
        // 124 on A with FUNC, and 120.5 on B.
        const double t = knob == KNOB_A ? std::round(shown) + static_cast<double>(func ? FUNC_TEMPO_STEP * steps : steps)
                                        : std::round(shown * 10.0) / 10.0 + 0.1 * static_cast<double>(steps);
        // The song's tempo hides those of its rows, so a step must go to the one that shows.
        if (song.bpm) song.bpm = tempo_value(t);
        else row.bpm = tempo_value(t);
        break;
    }
    case KNOB_D: {
        // The first step starts from the inherited swing and makes the result the row's own.
        const std::int64_t swing = row.swing ? *row.swing : inherited_swing(*this, row);
        row.swing = static_cast<std::int16_t>(clamp_int<std::int64_t>(swing + steps, MIN_SWING, MAX_SWING));
        break;
    }
    case KNOB_E:
        if (!func) return;
        // FUNC with this knob toggles. Clearing the song's tempo brings back the row tempos, which
        // were kept; setting it takes the value shown, so this row's tempo stays the same.
        if (song.bpm) {
            song.bpm.reset();
            set_status_message(arrange_msg::ROW_TEMPO_EACH);
        } else {
            song.bpm = static_cast<float>(shown);
            set_status_message(arrange_msg::SONG_TEMPO_ONE);
        }
        break;
    default: return;
    }
    dirty = true;
    queue_next_song_row();
}

// The knob's number is ignored: the column under the cursor decides what a step changes.
void App::song_edit_knob(std::uint8_t, std::int32_t s) {
    const bool func = is_key_down(PanelKind::Func);
    Song& song = edited_song(*this);
    if (song.rows.empty() || row_mute) return;
    if (song_cursor >= song.rows.size()) {  // the END row
        song.end_loop = s > 0;
        dirty = true;
        queue_next_song_row();
        return;
    }
    const auto steps = static_cast<std::int64_t>(s);
    const std::int64_t big = func ? std::int64_t{PATTERNS_PER_BANK} * steps : steps;
    // The edit is made on a copy and compared at the end, so a step against a limit neither marks
    // the project nor cues the row again.
    const Row old = song.rows[song_cursor];
    Row row = old;
    switch (song_column) {
    case LABEL: row.label = static_cast<std::uint8_t>(clamp_int<std::int64_t>(row.label + steps, 0, LAST_ROW_LABEL)); break;
    case PATTERN: {
        const auto p = static_cast<std::uint16_t>(
            clamp_int<std::int64_t>(row.pattern + big, 0, static_cast<std::int64_t>(PATTERN_COUNT) - 1));
        // A new pattern brings its own length and mutes and replaces the row's. At the first or
        // last pattern a step changes nothing, so the row keeps what was set by hand.
        if (p != row.pattern) {
            const Pattern pattern = pattern_copy(p);
            row.pattern = p;
            row.len = static_cast<std::uint16_t>(
                clamp_int<std::int64_t>(static_cast<std::int64_t>(std::min<std::uint64_t>(pattern.length, MAX_ROW_LEN)),
                                        MIN_ROW_LEN, MAX_ROW_LEN));
            row.mutes = muted_tracks(pattern);
        }
        break;
    }
    case REPEATS: row.count = static_cast<std::uint8_t>(clamp_int<std::int64_t>(row.count + steps, 1, MAX_ROW_COUNT)); break;
    case LENGTH: row.len = static_cast<std::uint16_t>(clamp_int<std::int64_t>(row.len + big, MIN_ROW_LEN, MAX_ROW_LEN)); break;
    case TEMPO: {
        const double shown = row_tempo_shown(*this, song, row);
        // FUNC is the fine step here, a tenth, while on the TEMPO screen's knob A it makes the
        // step larger.
        const double t = func ? std::round(shown * 10.0) / 10.0 + 0.1 * static_cast<double>(steps)
                              : std::round(shown) + static_cast<double>(steps);
        if (song.bpm) {
            // The song's tempo is no part of the row, so the comparison below would miss this
            // change; it is marked and cued here.
            song.bpm = tempo_value(t);
            dirty = true;
            queue_next_song_row();
            return;
        }
        row.bpm = tempo_value(t);
        break;
    }
    default: return;
    }
    if (row == old) return;
    song.rows[song_cursor] = row;
    // Follows the store, so that the jump finds the new pattern in the row. Other edits of the
    // stopped playhead's row don't jump.
    if (!engine_playing() && song_cursor == song_row && row.pattern != old.pattern) jump_to_row(song_row);
    dirty = true;
    queue_next_song_row();
}

}  // namespace quill
