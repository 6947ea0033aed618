// Knob turns as they enter the controller, and what they do on the main
// screen: a parameter of the active track, a lock on the held trigs, a live
// lock at the playing step, CONTROL ALL, and the guarded SAMP and LFO DEST
// knobs that wait for YES. The routes of the other screens are in
// screen_knobs.cpp.
//
// The dirty flag: a route that changes the pattern sets it; a route that
// changes nothing leaves it as it was, so an edit made earlier in the same
// frame still reaches the engine.
#include <algorithm>

#include "engine/engine_shared.hpp"
#include "params/counts.hpp"
#include "params/param_defs.hpp"
#include "ui/controller/app_midi_sink.hpp"
#include "ui/controller/key_routes.hpp"
#include "ui/controller/knob_messages.hpp"
#include "ui/controller/knob_routes.hpp"
#include "ui/controller/knob_steps.hpp"
#include "ui/midi_ui/panel_midi.hpp"

namespace quill {

namespace {

constexpr std::int32_t MAX_LEVEL = 127;

bool trig_entry(const App& app) { return (app.grid_recording || app.step_recording) && !app.keyboard_mode; }

bool is_lfo_dest(int id) { return id == pid::LFO1_DEST || id == pid::LFO2_DEST || id == pid::LFO3_DEST; }

int lfo_of_dest(int id) { return id == pid::LFO1_DEST ? 0 : (id == pid::LFO2_DEST ? 1 : 2); }

// How one turn steps parameter `id`: scale-aware for NOTE, else by the
// steps within the parameter's range (SAMP: the loaded sample slots).
struct ParamStep {
    int id = 0;
    std::int32_t steps = 0;
    bool scale = false;
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    unsigned scale_index = 0;
    std::int32_t root = 0;

    std::int16_t operator()(std::int64_t v) const {
        if (scale) {
            const auto note = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, knob_steps::MAX_NOTE));
            return static_cast<std::int16_t>(knob_steps::scale_step(note, steps, scale_index, root));
        }
        return static_cast<std::int16_t>(knob_steps::add_clamped(v, steps, lo, hi));
    }
};

// The pending SAMP or DEST confirmation after a turn from `old` to `now`.
void update_pending(App& app, std::size_t t, int id, std::int16_t old, std::int16_t now) {
    PendingConfirm& pc = app.pending_confirm;
    if (pc.active && (pc.track != t || pc.param != static_cast<std::uint64_t>(id))) app.revert_pending_confirm();
    if (!pc.active) {
        if (now != old) pc = PendingConfirm{true, t, static_cast<std::uint64_t>(id), old};
    } else if (pc.old_value == now) {
        pc = PendingConfirm{};
    }
}

// The lock of `id` on a trig moved by one turn: from its lock, else from the
// track's value.
void step_lock(Trig& trig, const Track& track, const ParamStep& step) {
    const std::int16_t v = trig.lock(static_cast<std::uint8_t>(step.id)).value_or(track.values[step.id]);
    trig.set_lock(static_cast<std::uint8_t>(step.id), step(v));
}

enum class LiveLock { NotApplicable, Done, Refused };

// A lock recorded at the playing step in LIVE RECORDING.
LiveLock live_lock(App& app, std::size_t t, const ParamStep& step) {
    if (!app.audio || !app.audio->shared || !app.engine_playing() || !app.live_recording) return LiveLock::NotApplicable;
    const std::int32_t playing = app.audio->shared->playing_step[t].load(std::memory_order_relaxed);
    if (playing < 0) return LiveLock::NotApplicable;
    if (!step_is_euclid_hit(std::int64_t{playing}, app)) return LiveLock::NotApplicable;
    Track& track = app.project.tracks[t];
    if (static_cast<std::size_t>(playing) >= track.steps.size()) return LiveLock::Refused;
    Trig& trig = track.steps[static_cast<std::size_t>(playing)];
    if (!trig.on && !app.project.euc[t].on) {
        if (!app.settings().param_all_steps) return LiveLock::Refused;
        trig.on = true;
        trig.lock_trig = true;
        trig.locks.clear();
    }
    step_lock(trig, track, step);
    return LiveLock::Done;
}

// A data knob on the main screen.
void main_data_knob(App& app, std::uint8_t knob, std::int32_t s, std::int32_t e, bool func) {
    const std::size_t t = app.active_track();
    int id = 0;
    const bool fltr_del = func && knob == 0 && app.page == Page::Fltr && app.subpage == 0;
    if (fltr_del) {
        id = pid::FLT_DEL;
    } else {
        const std::optional<std::uint8_t> shown = app.page_knob_values()[knob];
        if (!shown) return;
        id = *shown;
    }
    const ParamDef* def = param_def(id);
    if (!def) return;
    ParamStep step{id, e, false, def->min, def->max, app.project.kb.scale, app.project.kb.root};
    if (id == pid::NOTE) {
        step.steps = s;
        step.scale = app.settings().note_scale != func;
    }
    if (id == pid::SAMP) step.hi = static_cast<std::int64_t>(app.project.samples.size());

    const HeldTrigKeys held =
        app.held_trig_steps_knob(std::min(app.step_page, STEP_PAGE_COUNT - 1) * STEPS_PER_PAGE, TRIG_KEY_COUNT);
    const bool locks = trig_entry(app) && !held.empty();
    if ((id == pid::FILL || id == pid::COND) && !locks) {
        routes::say(app, knob_msg::TRIG_PARAM, def->name);
        return;
    }
    Track& track = app.project.tracks[t];
    if (static_cast<std::size_t>(id) >= track.values.size()) return;
    if (locks) {
        const std::uint64_t first = std::min(app.step_page, STEP_PAGE_COUNT - 1) * STEPS_PER_PAGE;
        for (const std::uint8_t k : held) {
            step_lock(track.steps[first + k], track, step);
            app.trig_edited[k] = true;
        }
    } else if (const LiveLock live = live_lock(app, t, step); live != LiveLock::NotApplicable) {
        if (live == LiveLock::Refused) return;
    } else if (app.is_key_down(PanelKind::Trk)) {
        app.control_all_param(id, step.steps);
    } else if (is_lfo_dest(id)) {
        const std::int16_t old = track.values[id];
        const auto now = static_cast<std::int16_t>(knob_steps::lfo_dest_step(
            old, step.steps, lfo_of_dest(id), track.machine == Machine::Midi,
            std::min<std::int32_t>(def->max, static_cast<std::int32_t>(LFO_DEST_COUNT) - 1)));
        track.values[id] = now;
        update_pending(app, t, id, old, now);
    } else {
        const std::int16_t old = track.values[id];
        track.values[id] = step(old);
        if (id == pid::SAMP) update_pending(app, t, id, old, track.values[id]);
    }
    app.dirty = true;
    if (fltr_del) routes::say(app, knob_msg::FLTR_DEL, app.effective_param(pid::FLT_DEL).value);
    AppMidiSink sink(app);
    send_track_param_midi(sink, app.settings(), app.project, t, id);
}

// LEVEL on the main screen: the preset lock of the held note trigs, the
// preset library (FUNC), or the track level.
void main_level_knob(App& app, std::int32_t s, std::int32_t e, bool func) {
    if ((app.grid_recording || app.step_recording) && !app.keyboard_mode && !app.held_note_trig_steps().empty()) {
        app.turn_preset_lock(s);
        return;
    }
    if (func && !knob_routes::any_trig_key_held(app)) {
        app.open_library(LibraryKind::Presets, LibraryMode::Load, true);
        return;
    }
    knob_routes::track_level(app, e);
}

}  // namespace

namespace knob_routes {

bool any_trig_key_held(const App& app) {
    for (std::uint8_t k = 0; k < TRIG_KEY_COUNT; ++k)
        if (app.is_key_down(PanelKind::Trig, k)) return true;
    return false;
}

void track_level(App& app, std::int32_t e) {
    Track& track = app.project.tracks[app.active_track()];
    track.level = static_cast<std::int16_t>(knob_steps::add_clamped(track.level, e, 0, MAX_LEVEL));
    app.dirty = true;
}

}  // namespace knob_routes

void App::knob_routes(std::uint8_t knob, std::int32_t s) {
    if (knob >= KNOB_COUNT) return;
    const bool data = knob < LEVEL_KNOB;
    // The slice screens and the take's trim view take raw detents.
    if (data && screen == Screen::SliceGrid) return slice_grid_knob(knob, s);
    if (data && screen == Screen::SliceEdit) return slice_edit_knob(knob, s);
    if (data && screen == Screen::Trim) return knob_routes::trim_knob(*this, knob, s);
    const bool func = is_key_down(PanelKind::Func);
    const std::int32_t e = knob_steps::effective(s, func);
    if (knob == MAIN_VOL_KNOB) {
        project.master = static_cast<std::int16_t>(knob_steps::add_clamped(project.master, e, 0, MAX_LEVEL));
        dirty = true;
        return;
    }
    if (screen == Screen::Main) {
        if (data) main_data_knob(*this, knob, s, e, func);
        else main_level_knob(*this, s, e, func);
        return;
    }
    if (data) knob_routes::screen_data_knob(*this, knob, s, e, func);
    else knob_routes::screen_level_knob(*this, s, e);
}

}  // namespace quill
