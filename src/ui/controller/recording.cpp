// LIVE and STEP RECORDING: a live press lands on the step that plays (with
// its micro timing unless quantised); STEP RECORDING walks a cursor through
// the active track, writing trigs and rests. Also the micro-timing nudge of
// held trigs.
#include <cmath>
#include <limits>

#include "params/keyboard.hpp"
#include "params/param_defs.hpp"
#include "params/value_tables.hpp"
#include "ui/controller/arrange_messages.hpp"
#include "ui/controller/key_routes.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

constexpr std::int32_t MICRO_LIMIT = 23;            // 1/24 step either way
constexpr double MICRO_PER_STEP = 24.0;
constexpr auto LAST_LENGTH = static_cast<std::int16_t>(NOTE_LENGTHS.size() - 1);  // the endless length

std::size_t track_index(std::uint64_t track) {
    return static_cast<std::size_t>(std::min<std::uint64_t>(track, TRACK_COUNT - 1));
}

// The working pattern's trig at `step` of `track`; none beyond the lists.
Trig* working_trig(App& app, std::size_t track, std::uint64_t step) {
    return track < app.project.tracks.size() ? app.project.tracks[track].trig_at(step) : nullptr;
}

bool euclid_on(const App& app, std::size_t track) {
    return track < app.project.euc.size() && app.project.euc[track].on;
}

// Locks, preset lock and micro timing gone; a note trig.
void reset_as_note_trig(Trig& trig) {
    trig = Trig{};
    trig.on = true;
}

std::int8_t micro_from(double value) {
    const long rounded = std::lround(value);  // half away from zero
    return static_cast<std::int8_t>(clamp_int<long>(rounded, -MICRO_LIMIT, MICRO_LIMIT));
}

// The track's own LEN value (parameter 2).
std::int16_t track_len(const App& app, std::size_t track) {
    if (track >= app.project.tracks.size()) return 0;
    const std::vector<std::int16_t>& values = app.project.tracks[track].values;
    return static_cast<std::size_t>(pid::LEN) < values.size() ? values[pid::LEN] : 0;
}

// How far STEP RECORDING moves after a trig or a rest on `track`: 1, or in
// JUMP mode the track's LEN in whole steps (at least 1; endless counts as 1).
// A LEN beyond the table (from a file, a dump or the session) counts as its
// nearest end.
std::uint64_t advance_of(const App& app, std::size_t track) {
    if (!app.step_jump) return 1;
    const auto index = clamp_int<std::int16_t>(track_len(app, track), 0, LAST_LENGTH);
    const float steps = NOTE_LENGTHS[static_cast<std::size_t>(index)];
    if (!std::isfinite(steps)) return 1;
    return std::max<std::uint64_t>(static_cast<std::uint64_t>(std::lround(steps)), 1);
}

// The cursor moves on from where it stands, also when a shortened length
// left it past the last step (the write went to the last step).
void advance_cursor(App& app, std::uint64_t by) {
    const std::uint64_t length = app.project.track_length(routes::active_track(app));
    app.step_cursor = (app.step_cursor % length + by % length) % length;
    app.step_page = app.step_cursor / TRIG_KEY_COUNT;
}

void nudge(Trig& trig, int by) {
    trig.micro = static_cast<std::int8_t>(clamp_int<int>(trig.micro + by, -MICRO_LIMIT, MICRO_LIMIT));
}

}  // namespace

void App::toggle_step_recording() {
    rec_combined = true;
    if (step_recording) {
        step_jump = !step_jump;
    } else {
        step_recording = true;
        grid_recording = false;
        live_recording = false;
        const std::uint64_t length = project.track_length(routes::active_track(*this));
        step_cursor = std::min(step_cursor, length - 1);
        step_page = step_cursor / TRIG_KEY_COUNT;
    }
    routes::say(*this, arrange_msg::STEP_ON, step_jump ? "JUMP" : "STANDARD");
}

void App::step_record_key(std::uint8_t key) {
    const std::size_t active = routes::active_track(*this);
    if (keyboard_mode) {
        const auto note = kb_key_note(key, kb_octave, project.kb.scale, project.kb.root, project.kb.fold);
        if (!note) return;
        send_command(cmd::TriggerTrack{std::int16_t{*note}, std::nullopt, active});
        step_record_note(active, true, *note, key);
        return;
    }
    if (is_key_down(PanelKind::Func)) {
        send_command(cmd::TriggerTrack{std::nullopt, std::nullopt, key});
        step_record_note(key, false, 0, key);
        return;
    }
    const std::uint64_t step = step_page * TRIG_KEY_COUNT + key;
    if (step < project.track_length(active)) step_cursor = step;
    else set_status_message(arrange_msg::PAST_LENGTH);
}

void App::step_record_note(std::uint64_t track, bool has_note, std::uint8_t note, std::uint8_t key) {
    const std::size_t t = track_index(track);
    if (euclid_on(*this, t)) {
        set_status_message(arrange_msg::EUCLID_NO_NOTE_TRIGS);
        return;
    }
    const std::uint64_t length = project.track_length(routes::active_track(*this));
    const std::uint64_t d = std::min(step_cursor, length - 1);
    if (Trig* trig = working_trig(*this, t, d)) {
        if (trig->on) trig->lock_trig = false;
        else reset_as_note_trig(*trig);
        if (has_note) trig->set_lock(static_cast<std::uint8_t>(pid::NOTE), note);
        if (step_jump) trig->set_lock(static_cast<std::uint8_t>(pid::LEN), track_len(*this, t));
        if (is_key_down(PanelKind::Yes)) note_take = NoteTake{t, d, panel_key(PanelKind::Trig, key), now()};
    }
    dirty = true;
    advance_cursor(*this, advance_of(*this, t));
}

void App::step_record_rest() {
    const std::size_t t = routes::active_track(*this);
    const std::uint64_t length = project.track_length(t);
    if (Trig* trig = working_trig(*this, t, std::min(step_cursor, length - 1))) *trig = Trig{};
    dirty = true;
    advance_cursor(*this, advance_of(*this, t));
}

void App::move_step_cursor(std::int64_t delta) {
    const auto length = static_cast<std::int64_t>(project.track_length(routes::active_track(*this)));
    const auto at = static_cast<std::int64_t>(std::min<std::uint64_t>(step_cursor, TRIG_KEY_COUNT * 8));
    // The delta is reduced first: no overflow for any value.
    step_cursor = static_cast<std::uint64_t>(euclid_mod<std::int64_t>(at + delta % length, length));
    step_page = step_cursor / TRIG_KEY_COUNT;
}

void App::live_record_trig(std::uint64_t track, bool has_note, std::uint8_t note) {
    const std::size_t t = track_index(track);
    if (euclid_on(*this, t)) {
        set_status_message(arrange_msg::EUCLID_NO_RECORDING);
        return;
    }
    if (!engine_playing()) return;
    // Step and phase are separate atomics, perhaps from different blocks; the
    // step is reduced into the track before it is used.
    const std::int32_t playing = load(audio->shared->playing_step[t]);
    if (playing < 0) return;
    const double phase = clamp_nan<double>(load(audio->shared->step_phase[t]), 0.0, 1.0);
    const std::uint64_t length = project.track_length(t);
    std::uint64_t step = static_cast<std::uint64_t>(playing) % length;
    double micro = phase * MICRO_PER_STEP;
    if (phase >= 0.5) {
        step = (step + 1) % length;
        send_command(cmd::SkipStep{t, static_cast<std::uint32_t>(step)});
        micro = (phase - 1.0) * MICRO_PER_STEP;
    }
    Trig* trig = working_trig(*this, t, step);
    if (!trig) return;
    if (settings().overdub && trig->on) {
        trig->lock_trig = false;
        if (!live_quantized && trig->micro == 0) trig->micro = micro_from(micro);
    } else {
        reset_as_note_trig(*trig);
        trig->micro = live_quantized ? 0 : micro_from(micro);
    }
    if (has_note) trig->set_lock(static_cast<std::uint8_t>(pid::NOTE), note);
    dirty = true;
}

void App::nudge_micro_timing(bool later, bool all_trigs) {
    const int by = later ? 1 : -1;
    const std::size_t t = routes::active_track(*this);
    if (all_trigs && t < project.tracks.size()) {
        for (Trig& trig : project.tracks[t].steps)
            if (trig.on) nudge(trig, by);
    }
    for (std::uint8_t k = 0; k < TRIG_KEY_COUNT; ++k) {
        if (!is_key_down(PanelKind::Trig, k)) continue;
        Trig* trig = working_trig(*this, t, step_page * TRIG_KEY_COUNT + k);
        if (!trig || !trig->on) continue;
        if (!all_trigs) nudge(*trig, by);
        trig_edited[k] = true;
    }
    micro_popup = true;
    dirty = true;
}

}  // namespace quill
