// YES, NO and the arrows on the main screen and on the screens without keys
// of their own: the default routes, whose tests run in a fixed order (the
// first that matches ends the route), and the keys of the ASSIGN, SEND FX,
// MIXER and CHAIN screens.
#include <utility>

#include "model/folders.hpp"
#include "params/counts.hpp"
#include "params/param_defs.hpp"
#include "ui/controller/key_messages.hpp"
#include "ui/controller/key_routes.hpp"
#include "util/num.hpp"
#include "util/utf8.hpp"

namespace quill {

namespace {

constexpr std::int32_t LOWEST_OCTAVE = -5;
constexpr std::int32_t HIGHEST_OCTAVE = 4;
constexpr std::uint64_t SEND_FX_PAGES = 3;
// Pattern indexes count from 0; chain_yes caps each typed entry to this one.
constexpr std::uint64_t LAST_PATTERN = PATTERN_COUNT - 1;
constexpr int START_MARKER = 0;
constexpr int END_MARKER = 1;

// At either end of the range the octave stays put but is still reported: up from 4 says 4 again.
void change_octave(App& app, bool up) {
    app.kb_octave = clamp_int(app.kb_octave + (up ? 1 : -1), LOWEST_OCTAVE, HIGHEST_OCTAVE);
    routes::say(app, key_msg::KB_OCTAVE, app.kb_octave);
}

// YES on TRIM: the take is named on the naming screen, starting from the
// next free recording name.
void name_take(App& app) {
    app.stop_preview();
    const std::string name = next_recording_name(recorded_dir());
    NameBuffer buffer;
    // Walks whole UTF-8 characters, so NAME_LIMIT counts characters and not bytes, and a long name
    // is cut between two of them. A decoded length of 0 has to end the loop, because pos would no
    // longer advance.
    for (std::size_t pos = 0; pos < name.size() && buffer.chars.size() < NAME_LIMIT;) {
        const Utf8Char c = utf8_decode(name, pos);
        if (c.len == 0) break;
        buffer.chars.push_back(c.c);
        pos += c.len;
    }
    app.name_buffer = std::move(buffer);
    app.screen = Screen::Naming;
}

// YES on the SRC page opens the menu of a Grid or Slice track; true when it did.
bool open_source_menu(App& app) {
    // Returning false for the other machines lets default_yes go on to its later tests.
    const Machine machine = routes::active_machine(app);
    if (machine != Machine::Grid && machine != Machine::Slice) return false;
    app.preset_kit_cursor = 0;
    app.screen = machine == Machine::Grid ? Screen::Allocate : Screen::SliceMenu;
    return true;
}

}  // namespace

void App::revert_pending_confirm() {
    // The pending state is emptied before anything else, so a second call finds nothing active and
    // returns without touching the track.
    const PendingConfirm taken = std::exchange(pending_confirm, PendingConfirm{});
    if (!taken.active) return;
    // The track or parameter may be out of range by now; the old value is then not written back,
    // but the message still appears.
    if (taken.track < project.tracks.size()) {
        std::vector<std::int16_t>& values = project.tracks[taken.track].values;
        if (taken.param < values.size()) values[taken.param] = taken.old_value;
    }
    dirty = true;
    set_status_message(taken.param == pid::SAMP ? key_msg::SAMPLE_NOT_SELECTED : key_msg::DEST_NOT_CONFIRMED);
}

bool App::held_trig_on_page() const {
    const std::size_t t = routes::active_track(*this);
    if (t >= project.tracks.size()) return false;
    const std::vector<Trig>& steps = project.tracks[t].steps;
    for (std::uint8_t k = 0; k < TRIG_KEY_COUNT; ++k) {
        if (!is_key_down(PanelKind::Trig, k)) continue;
        // Keys count within the visible page: key 3 on page 2 is step 2 * TRIG_KEY_COUNT + 3. A
        // key past the end of the track's steps is skipped, and a held key on an empty step does
        // not count.
        const std::uint64_t step = step_page * TRIG_KEY_COUNT + k;
        if (step < steps.size() && steps[step].on) return true;
    }
    return false;
}

namespace routes {

// The FUNC cases come first, so on the main screen FUNC + YES with a sample waiting runs
// quick_assign instead of confirming it. A FUNC press that none of them takes falls through to the
// tests below, which is how FUNC + YES reaches the preview on TRIM.
void default_yes(App& app, bool func) {
    const Screen screen = app.screen;
    const bool sample_waits = app.pending_confirm.active && app.pending_confirm.param == pid::SAMP;
    if (func && sample_waits) {
        if (screen == Screen::Length) return app.toggle_page_setup_mode();
        if (screen == Screen::Main) return app.quick_assign();
    } else if (func) {
        if (screen == Screen::Main && !app.pattern_select) return app.save_pattern_temp();
        if (screen == Screen::Length) return app.toggle_page_setup_mode();
    } else if (app.is_key_down(PanelKind::Page)) {
        // PAGE + YES: the PAGE release latches FILL.
        app.fill_latch_armed = true;
        app.page_key_used = true;
        return;
    }
    // The new value is already in the track, so confirming just drops the flag;
    // revert_pending_confirm then has nothing to put back. This stands before the SRC menu test,
    // so a waiting choice is confirmed before YES can open a menu.
    if (screen == Screen::Main && app.pending_confirm.active) {
        app.pending_confirm.active = false;
        app.set_status_message(sample_waits ? key_msg::SAMPLE_SELECTED : key_msg::DEST_CONFIRMED);
        return;
    }
    if (!func && screen == Screen::Main && app.page == Page::Src && open_source_menu(app)) return;
    if (app.is_key_down(PanelKind::Tempo)) return app.toggle_metronome();
    if (app.is_key_down(PanelKind::Samples)) return app.set_arm(true);
    if (screen == Screen::Sampling) return app.record_now();
    if (screen == Screen::Trim) {
        if (func) app.preview_take();
        else name_take(app);
    }
}

void default_no(App& app, bool func) {
    const Screen screen = app.screen;
    if (func && screen == Screen::Main && !app.pattern_select) return app.reload_pattern();
    if (app.page_held()) return page_loop_off(app);
    // Step recording takes NO as a rest before the revert at the end is reached, so a pending
    // choice stays pending. With SAMPLES held the test fails on purpose of the later one, which
    // disarms the sampler.
    if (app.step_recording && screen == Screen::Main && !app.pattern_select && !app.is_key_down(PanelKind::Samples))
        return app.step_record_rest();
    // A tempo opened for one song row goes back to the song screen, not to the main screen as at
    // the end of this function.
    if (screen == Screen::Tempo && app.row_tempo) {
        app.row_tempo.reset();
        app.screen = Screen::Song;
        return;
    }
    if (app.is_key_down(PanelKind::Samples)) return app.set_arm(false);
    if (screen == Screen::Trim) {
        if (func) app.discard_recording();
        else app.set_status_message(key_msg::TRIM_NO);
        return;
    }
    // What is left acts as a general way out: the unconfirmed choice is undone, then the screen
    // and its select modes are reset together, so no mode outlives the return to the main screen.
    app.revert_pending_confirm();
    app.screen = Screen::Main;
    app.mute_mode = false;
    app.pattern_select = false;
    app.bank_select = false;
    app.song_select = false;
}

// On the main screen the ud_kb_oct setting decides whether keyboard mode gets the octave or the
// subpage. On other screens keyboard mode changes the octave whatever the setting says, and
// without it the key does nothing.
void default_up_down(App& app, PanelKind kind, bool func) {
    const bool up = kind == PanelKind::Up;
    if (func && app.screen == Screen::Length) return step_length_power(app, up);
    if (app.screen == Screen::Main) {
        if (app.keyboard_mode && app.settings().ud_kb_oct) change_octave(app, up);
        else step_subpage(app, !up);
        return;
    }
    if (app.keyboard_mode) change_octave(app, up);
}

void default_left_right(App& app, PanelKind kind, bool func) {
    const int d = kind == PanelKind::Right ? 1 : -1;
    const Screen screen = app.screen;
    if (app.pattern_select) {
        const std::uint64_t bank = app.pattern_bank % PATTERN_BANK_COUNT;
        // The count is added before 1 is taken away because the bank is unsigned: LEFT from bank 0
        // gives PATTERN_BANK_COUNT - 1 instead of wrapping below zero.
        app.pattern_bank = d > 0 ? (bank + 1) % PATTERN_BANK_COUNT : (bank + PATTERN_BANK_COUNT - 1) % PATTERN_BANK_COUNT;
        app.bank_select = false;
        say(app, key_msg::BANK_PICKED, static_cast<char>('A' + app.pattern_bank));
        return;
    }
    if (app.page_held()) return step_page_by(app, d);
    if (app.step_recording && screen == Screen::Main) return app.move_step_cursor(d);
    // Has to come before the tempo nudge below, which takes every remaining main-screen arrow.
    // Without a held trig that is on, the arrow nudges the tempo even in grid recording.
    if (screen == Screen::Main && app.grid_recording && !app.keyboard_mode && app.held_trig_on_page())
        return app.nudge_micro_timing(d > 0, func);
    if (screen == Screen::Main) {
        app.tempo_nudge = static_cast<std::int8_t>(d);  // until the key is released
        app.dirty = true;
        return;
    }
    if (screen == Screen::Trim && app.sampler_view && app.sampler_view->zoom != 0)
        app.sampler_view->jump_to_marker(d > 0 ? END_MARKER : START_MARKER);
}

// With no saved slot the key just leaves the screen. Otherwise the track becomes a Oneshot playing
// that slot, and the same assign_cancel call serves as the normal exit.
void assign_trig(App& app, std::uint8_t key) {
    if (!app.saved_sample_slot) return assign_cancel(app);
    const std::uint64_t slot = *app.saved_sample_slot;
    if (key < app.project.tracks.size()) {
        Track& track = app.project.tracks[key];
        track.machine = Machine::Oneshot;
        if (static_cast<std::size_t>(pid::SAMP) < track.values.size())
            track.values[pid::SAMP] = narrow_clamp<std::int16_t>(slot);
    }
    if (key < app.clear_on_release.size()) app.clear_on_release[key] = false;
    app.dirty = true;
    std::string name;
    // Slots count from 1, so slot 3 is samples[2]. Slot 0, a slot past the list or an empty one
    // leaves the name blank in the message.
    if (slot >= 1 && slot <= app.project.samples.size() && app.project.samples[slot - 1])
        name = app.project.samples[slot - 1]->name;
    say(app, key_msg::SAMPLE_ON_TRACK, name, key + 1);
    assign_cancel(app);
}

void assign_cancel(App& app) {
    app.saved_sample_slot.reset();
    app.screen = Screen::Sampling;
}

void send_fx_page(App& app, PanelKind kind) {
    const std::uint64_t at = app.send_fx_page % SEND_FX_PAGES;
    app.send_fx_page = kind == PanelKind::Down ? (at + 1) % SEND_FX_PAGES : (at + SEND_FX_PAGES - 1) % SEND_FX_PAGES;
}

void mixer_page(App& app, PanelKind kind) {
    const std::uint64_t pages = mixer_page_count(app.project);
    // The page count comes from the project and may have shrunk since the page was stored, so the
    // old page is brought into range before it is stepped.
    const std::uint64_t at = app.mixer_page % pages;
    app.mixer_page = kind == PanelKind::Down ? (at + 1) % pages : (at + pages - 1) % pages;
}

// FUNC matters for LEFT alone: it removes the last entry and leaves the bank where it is. RIGHT
// steps the bank with or without FUNC.
void chain_left_right(App& app, PanelKind kind, bool func) {
    const std::uint64_t bank = app.chain_bank % PATTERN_BANK_COUNT;
    if (kind == PanelKind::Right) {
        app.chain_bank = (bank + 1) % PATTERN_BANK_COUNT;
    } else if (func) {
        if (!app.chain_entry.empty()) app.chain_entry.pop_back();
    } else {
        app.chain_bank = (bank + PATTERN_BANK_COUNT - 1) % PATTERN_BANK_COUNT;
    }
}

void chain_no(App& app) {
    app.chain_entry.clear();
    app.screen = app.chain_to_song ? Screen::Song : Screen::Main;
    app.set_status_message(key_msg::CHAIN_CANCELLED);
}

void chain_yes(App& app) {
    // Taking the list out empties chain_entry on every path below, including the ones that build
    // no rows.
    std::vector<std::uint64_t> list = std::exchange(app.chain_entry, {});
    if (!app.chain_to_song) {
        app.screen = Screen::Main;
        app.commit_chain(std::move(list));
        return;
    }
    app.screen = Screen::Song;
    if (list.empty()) {
        app.set_status_message(key_msg::CHAIN_EMPTY);
        return;
    }
    if (app.project.song >= app.project.songs.size()) return;  // never: the project keeps it in range
    std::vector<Row> rows;
    // Entries past MAX_SONG_ROWS are dropped, and the message at the end counts the rows kept, not
    // the entries typed.
    for (std::size_t i = 0; i < list.size() && i < MAX_SONG_ROWS; ++i) {
        Row row;
        row.pattern = static_cast<std::uint16_t>(std::min(list[i], LAST_PATTERN));
        row.for_pattern(app.pattern_copy(row.pattern));
        rows.push_back(row);
    }
    // Read before the move on the next line, after which rows can no longer be relied on for its
    // size.
    const std::size_t count = rows.size();
    app.project.songs[app.project.song].rows = std::move(rows);
    app.song_cursor = 0;
    app.song_column = 0;
    // A running engine keeps its place; the new rows reach it through queue_next_song_row, which
    // therefore has to follow the replacement of the list.
    if (!app.engine_playing()) app.jump_to_row(0);
    app.dirty = true;
    app.queue_next_song_row();
    say(app, key_msg::CHAIN_TO_SONG, app.project.song + 1, count);
}

}  // namespace routes

}  // namespace quill
