// The 16 trig keys. A press runs a fixed order of tests, and the first that
// applies decides what the key does:
//    1 TRK held          select the track (or play it: TRK SELECT INVERTED)
//    2 library list      bank filter, COPY TO BANK, preview
//    3 SETUP             routing mask bits
//    4 SETTINGS          routing bits, the USB OUT track pick
//    5 SONG select       the song
//    6 CHAIN             a pattern appended to the chain being typed
//    7 ROW MUTE          a track of the song row muted
//    8 PATTERN select    the bank, the pattern or the picks of a chain
//    9 QUANTIZE          the track
//   10 PAGE held         the visible page or its PAGE LOOP bit
//   11 STEP RECORDING    the step recorder
//   12 LENGTH            the length up to the key's step on the last page
//   13 MUTE              the track's mute
//   14 KEYBOARD          a note
//   15 EUCLIDEAN grid    a generated hit made a grid trig
//   16 GRID RECORDING    trig entry; a short tap on a note trig removes it at
//                        the release (key_release.cpp)
//   17 LIVE RECORDING    the track plays and is recorded
//   18 otherwise         select and play, by TRK SELECT
#include <algorithm>
#include <string>

#include "engine/engine_shared.hpp"
#include "model/labels.hpp"
#include "params/counts.hpp"
#include "params/keyboard.hpp"
#include "params/param_defs.hpp"
#include "ui/controller/app_midi_sink.hpp"
#include "ui/controller/key_messages.hpp"
#include "ui/controller/key_routes.hpp"
#include "ui/controller/knob_messages.hpp"
#include "ui/controller/page_lengths.hpp"
#include "ui/midi_ui/panel_midi.hpp"

namespace quill {

namespace {

constexpr std::uint8_t TRK_SELECT_NORMAL = 0;
constexpr std::uint8_t TRK_SELECT_MANUAL = 2;
constexpr std::uint8_t TRK_SELECT_INVERTED = 3;
constexpr std::size_t MAX_PICKS = 64;

// Resetting a trig: no locks, no preset lock, no micro timing.
void reset_trig(Trig& trig, bool lock_trig) {
    trig.locks.clear();
    trig.preset.reset();
    trig.micro = 0;
    trig.on = true;
    trig.lock_trig = lock_trig;
}

void clear_flags(App& app, std::uint8_t key) {
    app.clear_on_release[key] = false;
    app.trig_edited[key] = false;
}

bool any_other_trig_key_held(const App& app, std::uint8_t key) {
    for (std::uint8_t k = 0; k < TRIG_KEY_COUNT; ++k)
        if (k != key && app.is_key_down(PanelKind::Trig, k)) return true;
    return false;
}

// A track's value, 0 past its list.
std::int16_t value_of(const Track& track, int id) {
    return id >= 0 && static_cast<std::size_t>(id) < track.values.size() ? track.values[static_cast<std::size_t>(id)]
                                                                           : std::int16_t{0};
}

// Plays a track as a trig key does: the panel's MIDI note first, then the
// internal track unless the note goes out only.
void play_track(App& app, std::uint8_t key, std::size_t track) {
    const Track& t = app.project.tracks[track];
    AppMidiSink sink(app);
    if (send_trig_note_on(sink, app.settings(), app.midi_trig_notes, key, track, value_of(t, pid::NOTE),
                          value_of(t, pid::VEL)))
        app.send_command(cmd::TriggerTrack{std::nullopt, std::nullopt, track});
}

void chain_screen_key(App& app, std::uint8_t key) {
    if (app.chain_entry.size() >= MAX_PICKS) {
        routes::say(app, knob_msg::CHAIN_FULL, MAX_PICKS);
        return;
    }
    app.chain_entry.push_back(std::min(app.chain_bank, PATTERN_BANK_COUNT - 1) * TRIG_KEY_COUNT + key);
}

void row_mute_key(App& app, std::uint8_t key) {
    const std::size_t song = static_cast<std::size_t>(app.project.song);
    if (song >= app.project.songs.size()) return;
    std::vector<Row>& rows = app.project.songs[song].rows;
    if (app.song_cursor >= rows.size()) return;
    rows[static_cast<std::size_t>(app.song_cursor)].mutes ^= static_cast<std::uint16_t>(1u << key);
    app.dirty = true;
    app.queue_next_song_row();
}

void pattern_select_key(App& app, std::uint8_t key) {
    if (app.bank_select) {
        if (key >= FIRST_BANK_KEY) {
            app.pattern_bank = key - FIRST_BANK_KEY;
            app.bank_select = false;
            routes::say(app, key_msg::BANK_PICKED, static_cast<char>('A' + app.pattern_bank));
        }
        app.bank_key_used = true;
        return;
    }
    const std::uint64_t p = std::min(app.pattern_bank, PATTERN_BANK_COUNT - 1) * TRIG_KEY_COUNT + key;
    if (any_other_trig_key_held(app, key) && !app.pattern_picks.empty()) {
        if (app.pattern_picks.size() < MAX_PICKS) app.pattern_picks.push_back(p);
        std::string names;
        for (const std::uint64_t n : app.pattern_picks) {
            if (!names.empty()) names += ' ';
            names += pattern_label(n);
        }
        routes::say(app, knob_msg::CHAIN_PICKS, names);
    } else {
        app.pattern_picks.assign(1, p);
    }
    app.bank_key_used = false;
}

void page_with_trig_key(App& app, std::uint8_t key) {
    app.clear_on_release[key] = false;
    app.page_key_used = true;
    const std::uint64_t pages = app.page_count();
    if (key < pages) {
        app.step_page = key;
        routes::say(app, key_msg::PAGE_OF, key + 1, pages);
        return;
    }
    if (key >= FIRST_BANK_KEY && static_cast<std::uint64_t>(key - FIRST_BANK_KEY) < pages) {
        const auto below = static_cast<std::uint8_t>((1u << pages) - 1u);
        const auto mask = static_cast<std::uint8_t>((app.page_loop & below) ^ (1u << (key - FIRST_BANK_KEY)));
        app.page_loop = mask;
        if (app.audio && app.audio->shared) store(app.audio->shared->page_mask, std::uint32_t{mask});
        if (mask == 0) {
            app.set_status_message(key_msg::PAGE_LOOP_OFF);
            return;
        }
        std::string list;
        for (std::uint64_t p = 0; p < pages; ++p) {
            if ((mask & (1u << p)) == 0) continue;
            if (!list.empty()) list += ", ";
            list += std::to_string(p + 1);
        }
        routes::say(app, knob_msg::PAGE_LOOP, list);
        return;
    }
    routes::say(app, knob_msg::PAGES, pages, pages >= 2 ? "s" : "");
}

void mute_key(App& app, std::uint8_t key) {
    Track& track = app.project.tracks[key];
    const bool muted = !track.muted;
    AppMidiSink sink(app);
    if (!send_mute_cc(sink, app.settings(), key, muted)) return;
    track.muted = muted;
    app.dirty = true;
}

void keyboard_note_key(App& app, std::uint8_t key) {
    const KbSetup& kb = app.project.kb;
    const std::optional<std::uint8_t> note = kb_key_note(key, app.kb_octave, kb.scale, kb.root, kb.fold);
    if (!note) return;
    const std::size_t t = app.active_track();
    const std::int16_t velocity = value_of(app.project.tracks[t], pid::VEL);
    AppMidiSink sink(app);
    if (send_trig_note_on(sink, app.settings(), app.midi_trig_notes, key, t, *note, velocity)) {
        app.send_command(cmd::NoteOn{*note, velocity, t});
        app.kb_notes[key] = KbNote{t, *note};
    }
    if (app.live_recording) app.live_record_trig(t, true, *note);
}

void euclid_grid_key(App& app, std::uint8_t key, const std::vector<bool>& hits) {
    clear_flags(app, key);
    const std::uint64_t step = app.step_page * TRIG_KEY_COUNT + key;
    std::vector<Trig>& steps = app.project.tracks[app.active_track()].steps;
    if (step < hits.size() && hits[step] && step < steps.size()) {
        Trig& trig = steps[step];
        trig.on = true;
        trig.lock_trig = false;
        app.dirty = true;
        return;
    }
    app.set_status_message(knob_msg::EUCLID_GRID);
}

void grid_key(App& app, std::uint8_t key, bool func) {
    const std::size_t t = app.active_track();
    const std::uint64_t step = app.step_page * TRIG_KEY_COUNT + key;
    std::vector<Trig>& steps = app.project.tracks[t].steps;
    // A step past the length still takes its trig (a track always holds
    // every step); it plays once the length reaches it.
    if (step >= app.project.track_length(t)) app.set_status_message(knob_msg::PAST_LENGTH);
    if (step >= steps.size()) return;
    Trig& trig = steps[step];
    if (func) {
        clear_flags(app, key);
        if (trig.on) {
            const bool was_lock = trig.lock_trig;
            trig.lock_trig = !was_lock;
            app.set_status_message(was_lock ? knob_msg::NOTE_TRIG : knob_msg::LOCK_TRIG);
        } else {
            reset_trig(trig, true);
            app.set_status_message(knob_msg::LOCK_TRIG);
        }
        app.dirty = true;
        return;
    }
    if (trig.on && trig.lock_trig) {
        trig.lock_trig = false;
        clear_flags(app, key);
        app.dirty = true;
        app.set_status_message(knob_msg::NOTE_TRIG);
    } else if (trig.on) {
        // The key now holds the trig: locks are edited on it, a short tap
        // takes it away at the release.
        app.clear_on_release[key] = true;
        app.trig_edited[key] = false;
    } else {
        reset_trig(trig, false);
        clear_flags(app, key);
        app.dirty = true;
    }
}

void play_and_select(App& app, std::uint8_t key) {
    const std::uint8_t mode = app.settings().trk_select;
    if (mode != TRK_SELECT_MANUAL) app.track = key;
    if (mode == TRK_SELECT_NORMAL || mode == TRK_SELECT_MANUAL) play_track(app, key, key);
}

}  // namespace

std::optional<std::vector<bool>> App::track_euclid_hits(std::size_t t) const {
    if (t >= TRACK_COUNT || !project.euc[t].on) return std::nullopt;
    return project.euc[t].pattern(std::clamp<std::uint64_t>(project.track_length(t), 1, MAX_PATTERN_STEPS));
}

void App::trig_key(std::uint8_t key) {
    if (key >= TRIG_KEY_COUNT) return;
    const bool func = is_key_down(PanelKind::Func);
    if (is_key_down(PanelKind::Trk)) {
        if (settings().trk_select == TRK_SELECT_INVERTED && screen == Screen::Main && !grid_recording &&
            !keyboard_mode && !pattern_select)
            send_command(cmd::TriggerTrack{std::nullopt, std::nullopt, key});
        else
            track = key;
        return;
    }
    switch (screen) {
    case Screen::Library:
        clear_on_release[key] = false;
        library_trig_key(key);
        return;
    case Screen::Setup:
        clear_on_release[key] = false;
        setup_trig_key(key);
        return;
    case Screen::Settings:
        clear_on_release[key] = false;
        settings_trig_key(key);
        return;
    default: break;
    }
    if (song_select) {
        clear_on_release[key] = false;
        song_select = false;
        select_song(key);
        return;
    }
    if (screen == Screen::Chain) {
        clear_on_release[key] = false;
        chain_screen_key(*this, key);
        return;
    }
    if (screen == Screen::Song && row_mute) {
        clear_on_release[key] = false;
        row_mute_key(*this, key);
        return;
    }
    if (pattern_select) return pattern_select_key(*this, key);
    if (screen == Screen::Quantize) {
        track = key;
        return;
    }
    if (page_held()) return page_with_trig_key(*this, key);
    if (step_recording && !mute_mode) return step_record_key(key);
    if (screen == Screen::Length) {
        set_track_length((page_count() - 1) * TRIG_KEY_COUNT + key + 1);
        return;
    }
    if (mute_mode || (func && !grid_recording)) return mute_key(*this, key);
    if (keyboard_mode) return keyboard_note_key(*this, key);
    if (grid_recording) {
        if (const std::optional<std::vector<bool>> hits = track_euclid_hits(active_track()))
            return euclid_grid_key(*this, key, *hits);
        return grid_key(*this, key, func);
    }
    if (live_recording) {
        send_command(cmd::TriggerTrack{std::nullopt, std::nullopt, key});
        live_record_trig(key, false, 0);
        return;
    }
    play_and_select(*this, key);
}

}  // namespace quill
