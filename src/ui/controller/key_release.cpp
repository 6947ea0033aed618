// What a key's last release finishes. The steps run in a fixed order, each
// for the kinds it names:
//   1  LEFT, RIGHT  the tempo nudge ends when neither is held any more
//   2  FUNC         a tapped tempo is applied; the naming grid's character
//   3  TRK          a CONTROL ALL change can no longer be undone
//   4  YES          a take preview that is not latched stops; no FILL latch
//   5  REC          STEP RECORDING ends unless REC was combined
//   6  any          a step-recorded note gets the length it was held
//   7  trig key     notes off, pop-ups, PATTERN select picks, short-tap clear
//   8  PAGE         FILL latch, momentary FILL end, the page turn
#include <chrono>
#include <cmath>
#include <utility>

#include "params/counts.hpp"
#include "params/param_defs.hpp"
#include "params/tempo_range.hpp"
#include "params/value_tables.hpp"
#include "params/value_text.hpp"
#include "ui/controller/app_midi_sink.hpp"
#include "ui/controller/key_messages.hpp"
#include "ui/controller/key_routes.hpp"
#include "ui/controller/knob_routes.hpp"
#include "ui/controller/page_lengths.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

constexpr auto SHORT_PRESS = std::chrono::milliseconds(350);
constexpr double SHORTEST_NOTE = 0.01;    // steps
constexpr std::size_t FINITE_NOTE_LENGTHS = 21;

// The time since `pressed`; zero when the clock went backwards.
SteadyTime::duration time_since(const App& app, SteadyTime pressed) {
    return std::max(app.now() - pressed, SteadyTime::duration::zero());
}

// How long the key was held; none when its press time is unknown.
std::optional<SteadyTime::duration> held_for(const App& app, PanelKey key) {
    const auto it = app.press_times.find(key);
    if (it == app.press_times.end()) return std::nullopt;
    return time_since(app, it->second);
}

void apply_tapped_tempo(App& app) {
    const std::optional<float> tap = std::exchange(app.tap, std::nullopt);
    if (!tap) return;
    const float tempo = clamp_nan(*tap, MIN_TEMPO, MAX_TEMPO);
    if (app.project.ptn_tempo) app.project.pbpm = tempo;
    else app.project.bpm = tempo;
    app.dirty = true;
}

void stop_unlatched_preview(App& app) {
    if (!app.preview_track || !app.sampler_view || app.sampler_view->preview_mode > PREVIEW_LOOP) return;  // latched
    app.send_command(cmd::StopPreview{*app.preview_track});
    app.preview_track.reset();
}

// The NOTE_LENGTHS entry (finite ones only) nearest to `steps` on a
// logarithmic scale; the lower one on a tie.
std::int16_t nearest_note_length(double steps) {
    const double target = std::log(steps);
    std::size_t best = 0;
    double best_distance = std::abs(std::log(static_cast<double>(NOTE_LENGTHS[0])) - target);
    for (std::size_t i = 1; i < FINITE_NOTE_LENGTHS; ++i) {
        const double distance = std::abs(std::log(static_cast<double>(NOTE_LENGTHS[i])) - target);
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return static_cast<std::int16_t>(best);
}

// A step-recorded note ends: its trig gets the length the key was held.
void end_note_take(App& app) {
    const NoteTake take = *std::exchange(app.note_take, std::nullopt);
    const double held = std::chrono::duration<double>(time_since(app, take.pressed)).count();
    const Project& p = app.project;
    const double tempo = p.tempo_in_force();
    const double steps = fmax_nan(held * tempo / 60.0 * 4.0, SHORTEST_NOTE);
    const std::int16_t index = nearest_note_length(steps);
    if (take.track >= p.tracks.size() || take.step >= p.tracks[take.track].steps.size()) return;
    Trig& trig = app.project.tracks[take.track].steps[take.step];
    if (!trig.on) return;
    trig.set_lock(static_cast<std::uint8_t>(pid::LEN), index);
    app.dirty = true;
    routes::say(app, key_msg::LEN_HELD, note_len_text(index));
}

void trig_key_released(App& app, std::uint8_t k) {
    if (auto note = std::exchange(app.kb_notes[k], std::nullopt))
        app.send_command(cmd::NoteOff{note->note, note->track});
    if (app.midi_trig_notes[k].active) {
        AppMidiSink sink(app);
        send_trig_note_off(sink, app.midi_trig_notes, k);
    }
    const bool trig_held = knob_routes::any_trig_key_held(app);
    if (!trig_held) {
        app.micro_popup = false;
        app.pool_popup = false;
    }
    if (app.pattern_select) {
        if (!trig_held) {
            std::vector<std::uint64_t> picks = std::exchange(app.pattern_picks, {});
            if (!app.bank_key_used) {
                if (picks.size() >= 2) {
                    app.pattern_select = false;
                    app.commit_chain(std::move(picks));
                } else {
                    app.select_pattern(std::min(app.pattern_bank, PATTERN_BANK_COUNT - 1) * PATTERNS_PER_BANK + k);
                }
            }
            app.bank_key_used = false;
        }
    } else if (app.grid_recording && !app.keyboard_mode && app.clear_on_release[k] && !app.trig_edited[k]) {
        // A short tap on a key that found its trig there takes the trig away.
        const auto held = held_for(app, panel_key(PanelKind::Trig, k));
        const std::size_t t = routes::active_track(app);
        const std::uint64_t step = app.step_page * TRIG_KEY_COUNT + k;
        if ((!held || *held < SHORT_PRESS) && t < app.project.tracks.size() &&
            step < app.project.tracks[t].steps.size()) {
            Trig& trig = app.project.tracks[t].steps[step];
            trig.on = false;
            trig.locks.clear();
            trig.preset.reset();
            app.dirty = true;
        }
    }
    // The press's flags end with its release.
    app.clear_on_release[k] = false;
    app.trig_edited[k] = false;
}

void page_released(App& app) {
    if (app.fill_latch_armed && app.is_key_down(PanelKind::Yes)) {
        app.fill = true;
        app.set_status_message(key_msg::FILL_LATCHED);
    }
    app.fill_latch_armed = false;
    if (app.fill_hold) {
        const auto held = held_for(app, panel_key(PanelKind::Page));
        if (held && *held >= SHORT_PRESS) app.page_key_used = true;
    }
    app.fill_hold = false;
    if (app.fill != app.fill_sent && app.send_command(cmd::SetFill{app.fill})) app.fill_sent = app.fill;
    if (app.page_key_used || app.screen == Screen::Length || app.is_key_down(PanelKind::Func)) return;
    const std::uint64_t length = routes::page_length(app);
    if (length <= STEPS_PER_PAGE) {
        app.set_status_message(key_msg::ONE_PAGE);
        return;
    }
    const std::uint64_t pages = pages_of_length(length);
    app.step_page = (app.step_page + 1) % pages;
    routes::say(app, key_msg::PAGE_OF, app.step_page + 1, pages);
}

}  // namespace

void App::key_up_routes(PanelKind kind, std::uint8_t index) {
    const PanelKey key = panel_key(kind, index);
    if ((kind == PanelKind::Left || kind == PanelKind::Right) && tempo_nudge != 0 &&
        !is_key_down(PanelKind::Left) && !is_key_down(PanelKind::Right)) {
        tempo_nudge = 0;
        dirty = true;
    }
    if (kind == PanelKind::Func) {
        apply_tapped_tempo(*this);
        if (screen == Screen::Naming) naming_enter_picked(name_buffer);
    }
    if (kind == PanelKind::Trk) control_all_undo.reset();
    if (kind == PanelKind::Yes) {
        stop_unlatched_preview(*this);
        fill_latch_armed = false;
    }
    if (kind == PanelKind::Rec && step_recording && !rec_combined) {
        step_recording = false;
        set_status_message(key_msg::STEP_OFF);
    }
    if (note_take && note_take->key == key) end_note_take(*this);
    if (kind == PanelKind::Trig && key.index < TRIG_KEY_COUNT) trig_key_released(*this, key.index);
    if (kind == PanelKind::Page) page_released(*this);
}

}  // namespace quill
