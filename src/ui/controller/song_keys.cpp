// SONG: song select and SONG EDIT; SONG held with the arrows steers a song
// that plays; on SONG EDIT the six navigation keys move over the rows, insert,
// delete and cue them, and FUNC + REC, PLAY and STOP copy, refresh and paste
// one row.
#include "ui/controller/key_messages.hpp"
#include "ui/controller/key_routes.hpp"

namespace quill::routes {

namespace {

// Steers the selected song from the SONG key, the arrows and the SONG EDIT keys. Two positions run
// through the code: song_cursor is the row being edited, song_row the playhead, and both need care
// when rows go. song_edit_key first serves the row mute mode, then the empty song, and after that
// rows and the END row. Changes to rows mark the project dirty and call queue_next_song_row,
// because the row cued before may no longer be the right one.
constexpr std::uint64_t LAST_COLUMN = 6;
constexpr std::uint64_t TEMPO_COLUMN = 5;
constexpr std::uint64_t MUTES_COLUMN = 6;

// Clears row_mute as well, since song_edit_key would otherwise swallow the first keys when SONG
// EDIT opens again.
void close_song_edit(App& app) {
    app.row_mute = false;
    app.screen = Screen::Main;
}

// A row changed under the stopped playhead plays from its new state; a song
// that plays cues its next row again.
void after_row_change(App& app) {
    if (!app.engine_playing() && app.song_cursor == app.song_row) app.jump_to_row(app.song_cursor);
    app.dirty = true;
    app.queue_next_song_row();
}

// The cursor must be on a row, not on END; song_edit_key checks this. The cursor keeps its index
// and so lands on the following row, or on END after the last one.
void delete_row(App& app, Song& song) {
    const std::uint64_t row = app.song_cursor;
    song.rows.erase(song.rows.begin() + static_cast<std::ptrdiff_t>(row));
    // Keeps the playhead on its own row when an earlier one goes: with the playhead on 3, deleting
    // row 1 makes it 2. If its own row goes, it takes the one that follows, or the new last row
    // through the limit below.
    if (row < app.song_row) --app.song_row;
    app.song_row = song.rows.empty() ? 0 : std::min<std::uint64_t>(app.song_row, song.rows.size() - 1);
    if (song.rows.empty()) app.song_cursor = 0;
    app.dirty = true;
    app.queue_next_song_row();
}

void empty_song_keys(App& app, PanelKind kind, bool func) {
    app.song_cursor = std::min<std::uint64_t>(app.song_cursor, 1);  // two lines: INSERT ROW, CREATE ROWS
    switch (kind) {
    case PanelKind::Yes:
        if (app.song_cursor == 0) app.song_insert_row();
        else app.open_chain(true);
        return;
    case PanelKind::Up: app.song_cursor = 0; return;
    case PanelKind::Down:
        if (func) app.song_insert_row();
        else app.song_cursor = 1;
        return;
    case PanelKind::No: close_song_edit(app); return;
    default: return;
    }
}

// The cursor must be on a row, as song.rows is indexed without a check.
void row_yes(App& app, const Song& song) {
    const std::uint64_t row = app.song_cursor;
    switch (app.song_column) {
    case 0:
        if (app.engine_playing()) {
            // The row goes along with the pattern because several rows may hold the same pattern.
            app.queue_pattern(song.rows[row].pattern, true, row);
            say(app, key_msg::ROW_NEXT, row + 1);
        } else {
            app.jump_to_row(row);
        }
        return;
    case TEMPO_COLUMN: app.open_row_tempo(); return;
    case MUTES_COLUMN:
        // From here song_edit_key ignores all keys but YES and NO, which end the mode.
        app.row_mute = true;
        app.set_status_message(key_msg::ROW_MUTE_ON);
        return;
    default: return;  // the knobs edit the other columns
    }
}

}  // namespace

void song_key(App& app, bool func) {
    app.pattern_select = false;
    if (func) {
        if (app.screen == Screen::Song) close_song_edit(app);
        else app.open_song_edit();
        return;
    }
    // In song mode a second press opens SONG EDIT; outside it, the second press just ends the
    // selection.
    if (app.song_select && app.song_mode) {
        app.song_select = false;
        app.open_song_edit();
        return;
    }
    app.song_select = !app.song_select;
    if (app.song_select) app.set_status_message(key_msg::SONG_SELECT);
}

void song_left(App& app) {
    // Using SONG with an arrow ends the selection, so the next press of SONG starts one and
    // doesn't open SONG EDIT.
    app.song_select = false;
    app.row_loop = !app.row_loop;
    app.queue_next_song_row();
    app.set_status_message(app.row_loop ? key_msg::ROW_LOOPS : key_msg::SONG_PLAYS_ON);
}

void song_up_down(App& app, PanelKind kind) {
    app.song_select = false;
    const Song* song = app.project.selected_song();
    if (!song || song->rows.empty()) return;
    const std::uint64_t n = song->rows.size();
    const bool playing = app.engine_playing();
    // While playing, a row already cued is the starting point, so repeated presses walk on: with
    // the playhead on index 1 and a cue on 3, Down aims at 4 and not at 2.
    const std::uint64_t from = playing && app.queued.from_sequence ? app.queued.position : app.song_row;
    std::uint64_t target = kind == PanelKind::Down ? from + 1 : (from > 0 ? from - 1 : 0);
    target = std::min(target, n - 1);  // rows may have gone since the position was taken
    if (playing) {
        app.queue_pattern(song->rows[target].pattern, true, target);
        say(app, key_msg::ROW_NEXT, target + 1);
    } else {
        app.jump_to_row(target);
        say(app, key_msg::PLAYHEAD_ON, target + 1);
    }
}

void song_edit_key(App& app, PanelKind kind, bool func) {
    if (app.row_mute) {
        if (kind == PanelKind::Yes || kind == PanelKind::No) app.row_mute = false;
        return;
    }
    Song* song = app.project.selected_song();
    if (!song) return;
    const std::uint64_t n = song->rows.size();
    if (n == 0) return empty_song_keys(app, kind, func);
    app.song_cursor = std::min(app.song_cursor, n);  // n is the END row
    const bool on_row = app.song_cursor < n;
    switch (kind) {
    case PanelKind::Yes:
        if (on_row) row_yes(app, *song);
        return;
    case PanelKind::No: close_song_edit(app); return;
    case PanelKind::Up:
        // FUNC + UP on the END row does nothing, as there is no row to delete.
        if (!func) app.song_cursor = app.song_cursor > 0 ? app.song_cursor - 1 : 0;
        else if (on_row) delete_row(app, *song);
        return;
    case PanelKind::Down:
        if (func) app.song_insert_row();
        else app.song_cursor = std::min(app.song_cursor + 1, n);
        return;
    // The limit is applied before the subtraction, so a column past the last one goes to 5 on a
    // single press.
    case PanelKind::Left: app.song_column = app.song_column > 0 ? std::min(app.song_column, LAST_COLUMN) - 1 : 0; return;
    case PanelKind::Right: app.song_column = std::min(app.song_column + 1, LAST_COLUMN); return;
    default: return;
    }
}

void row_clipboard(App& app, PanelKind kind) {
    Song* song = app.project.selected_song();
    const std::uint64_t row = app.song_cursor;
    if (!song || row >= song->rows.size()) return;
    Row& selected = song->rows[row];
    switch (kind) {
    case PanelKind::Rec:
        // A copy of the row's values, so later edits, or deleting the row, leave the clipboard as
        // it was.
        app.row_clip = selected;
        say(app, key_msg::ROW_COPIED, row + 1);
        return;
    case PanelKind::Play:
        selected.for_pattern(app.pattern_copy(selected.pattern));
        say(app, key_msg::ROW_REFRESHED, row + 1);
        after_row_change(app);
        return;
    case PanelKind::Stop:
        if (!app.row_clip) {
            app.set_status_message(key_msg::NO_ROW_COPIED);
            return;
        }
        // Replaces the whole row, its pattern included. The clipboard stays filled, so one copy
        // can be pasted several times.
        selected = *app.row_clip;
        say(app, key_msg::ROW_PASTED, row + 1);
        after_row_change(app);
        return;
    default: return;
    }
}

}  // namespace quill::routes
