// The knobs on the screens other than the main screen: TEMPO, PAGE SETUP,
// the RECORDER, the take's trim view, SEND FX, MIXER, KEYBOARD SETUP,
// QUANTIZE and SEQUENCER here or in their own files; SONG EDIT, the slices,
// SETUP and the menus in their handlers.
#include <array>
#include <cmath>

#include "params/fx_defs.hpp"
#include "params/scales.hpp"
#include "params/tempo_range.hpp"
#include "sample/view_geometry.hpp"
#include "ui/controller/app_midi_sink.hpp"
#include "ui/controller/key_routes.hpp"
#include "ui/controller/knob_messages.hpp"
#include "ui/controller/knob_routes.hpp"
#include "ui/controller/knob_steps.hpp"
#include "ui/midi_ui/panel_midi.hpp"

namespace quill {

namespace {

using knob_steps::add_clamped;
using knob_steps::sign;

constexpr std::int64_t MAX_ROOT = 11;
constexpr std::int64_t MAX_7BIT = 127;
constexpr std::int64_t MAX_SIG_N = 16;
constexpr std::int64_t MAX_PREROLL = 16;
constexpr std::array<std::uint8_t, 5> BEAT_VALUES{1, 2, 4, 8, 16};
constexpr std::int64_t LAST_AMP_ZOOM = 3;
// Indexed directly by preview_mode in trim_knob, so the order must follow the PREVIEW_ constants
// and the last entry must belong to PREVIEW_LOOP_LATCHED.
constexpr std::array<std::string_view, 4> PREVIEW_MODES{"ONE SHOT", "LOOP", "ONE SHOT LATCHED", "LOOP LATCHED"};

// Writes the tempo that is in force: the pattern's own when ptn_tempo is set, otherwise the
// project's. The value is clamped first, so callers may pass any sum.
void store_tempo(App& app, float tempo) {
    tempo = clamp_nan(tempo, MIN_TEMPO, MAX_TEMPO);
    if (app.project.ptn_tempo) app.project.pbpm = tempo;
    else app.project.bpm = tempo;
    app.dirty = true;
}

void tempo_knob(App& app, std::uint8_t knob, std::int32_t s, std::int32_t e, bool func) {
    Project& p = app.project;
    Metronome& m = p.metro;
    switch (knob) {
    case 0:
        // With FUNC the knob moves only the tap value, starting from the project tempo if there is
        // none yet. The project stays as it is and is not marked dirty. From 120.4, a turn of +2
        // gives 122.
        if (func && !p.ptn_tempo) {
            const double from = std::round(app.tap.value_or(p.bpm));
            app.tap = clamp_nan(static_cast<float>(from + s), MIN_TEMPO, MAX_TEMPO);
            return;
        }
        // Rounds before adding, so the knob lands on whole BPM: 120.6 turned by +1 becomes 122.
        store_tempo(app, static_cast<float>(std::round(double{p.tempo_in_force()}) + e));
        return;
    case 1:
        // The same on a grid of tenths: 120.46 is rounded to 120.5, and +1 makes it 120.6.
        store_tempo(app, static_cast<float>(std::round(double{p.tempo_in_force()} * 10.0) / 10.0 + e * 0.1));
        return;
    case 3: {
        const auto swing = static_cast<std::int16_t>(add_clamped(p.swing_in_force(), e, std::int64_t{MIN_SWING}, std::int64_t{MAX_SWING}));
        if (p.ptn_tempo) p.pswing = swing;
        else p.swing = swing;
        app.dirty = true;
        return;
    }
    case 4:
        if (func) {
            // Right selects the pattern tempo and left the project tempo; a turn towards the one
            // already chosen does nothing and gives no message.
            if ((s > 0) == p.ptn_tempo) return;
            p.set_ptn_tempo(s > 0);
            app.dirty = true;
            app.set_status_message(s > 0 ? knob_msg::TEMPO_PATTERN : knob_msg::TEMPO_PROJECT);
        } else if ((e > 0) != m.on) {
            app.toggle_metronome();
        }
        return;
    case 5:
        if (func) {
            const auto* at = std::find(BEAT_VALUES.begin(), BEAT_VALUES.end(), m.sig_d);
            // A denominator not in the table counts as index 2, the value 4, so one step right
            // from it gives 8. Only the sign of the turn is used: one entry per call.
            const auto i = at == BEAT_VALUES.end() ? std::int64_t{2} : at - BEAT_VALUES.begin();
            m.sig_d = BEAT_VALUES[static_cast<std::size_t>(
                std::clamp<std::int64_t>(i + sign(s), 0, BEAT_VALUES.size() - 1))];
        } else {
            m.sig_n = static_cast<std::uint8_t>(add_clamped(m.sig_n, s, 1, MAX_SIG_N));
        }
        app.dirty = true;
        return;
    case 6:
        m.preroll = static_cast<std::uint8_t>(add_clamped(m.preroll, s, 0, MAX_PREROLL));
        app.dirty = true;
        return;
    case 7:
        m.vol = static_cast<std::int16_t>(add_clamped(m.vol, e, 0, MAX_7BIT));
        app.dirty = true;
        return;
    default: return;
    }
}

void recorder_knob(App& app, std::uint8_t knob, std::int32_t e) {
    if (knob == 7) {
        // Right arms and left disarms. Turning on in the same direction does not call set_arm
        // again, which would send another start in threshold mode.
        if ((e > 0) != app.recorder.armed) app.set_arm(e > 0);
        return;
    }
    if (!app.recorder.turn_knob(knob, e).changed) return;
    // The value has already changed at this point; the message only tells that it has no effect
    // with the present source.
    if (knob == 4 && app.recorder.source != RECORD_SOURCE_INPUT) app.set_status_message(knob_msg::MON_ONLY_IN);
    const bool recording = app.audio && app.audio->shared && app.audio->shared->recording.load() != 0;
    // Arming again carries the changed setting to the engine: in threshold mode it sends a new
    // start, in the others it stops a buffer that may still be waiting. A running recording keeps
    // its settings.
    if (app.recorder.armed && !recording) app.set_arm(true);
}

// Where a send effect's value k lies among the fx values.
std::size_t send_index(const App& app, std::size_t row) {
    // The page is held to the last effect, so a page number that is too large still gives one of
    // the effects' values.
    return static_cast<std::size_t>(std::min(app.send_fx_page, SEND_EFFECT_COUNT - 1)) * SEND_ROWS_PER_EFFECT + row;
}

void send_fx_knob(App& app, std::uint8_t knob, std::int32_t e) {
    const std::size_t index = send_index(app, knob);
    const SendRow row = fx_row(index);
    // Some knobs may have no row for this effect, and a project may hold fewer values than the
    // table; both are ignored.
    if (!row || index >= app.project.fx.size()) return;
    std::int16_t& v = app.project.fx[index];
    v = static_cast<std::int16_t>(add_clamped(v, e, row->min, row->max));
    app.dirty = true;
    AppMidiSink sink(app);
    // The MIDI call gets the project and the index, not the value, so the new value must be stored
    // before it. fx_level changes values without sending any MIDI.
    send_fx_param_midi(sink, app.settings(), app.project, index);
}

// An fx value moved by e within 0..127.
void fx_level(App& app, std::size_t index, std::int32_t e) {
    if (index >= app.project.fx.size()) return;
    std::int16_t& v = app.project.fx[index];
    v = static_cast<std::int16_t>(add_clamped(v, e, 0, MAX_7BIT));
    app.dirty = true;
}

void kb_setup_knob(App& app, std::uint8_t knob, std::int32_t e) {
    KbSetup& kb = app.project.kb;
    switch (knob) {
    case 0: kb.scale = static_cast<std::uint8_t>(add_clamped(kb.scale, e, 0, std::int64_t{LAST_SCALE})); break;
    case 1: kb.root = static_cast<std::int16_t>(add_clamped(kb.root, e, 0, MAX_ROOT)); break;
    // A switch set by direction: right is on, left is off.
    case 2: kb.fold = e > 0; break;
    default: return;
    }
    app.dirty = true;
}

void quantize_knob(App& app, std::uint8_t knob, std::int32_t e) {
    Quant& q = app.project.quant;
    if (knob == 4) {
        // Knob 4 sets the active track's amount and knob 7 the whole pattern's; other knobs return
        // before the project is marked dirty.
        std::uint8_t& v = q.trk[app.active_track()];
        v = static_cast<std::uint8_t>(add_clamped(v, e, 0, MAX_7BIT));
    } else if (knob == 7) {
        q.ptn = static_cast<std::uint8_t>(add_clamped(q.ptn, e, 0, MAX_7BIT));
    } else {
        return;
    }
    app.dirty = true;
}

}  // namespace

void App::toggle_metronome() {
    project.metro.on = !project.metro.on;
    dirty = true;
    set_status_message(project.metro.on ? knob_msg::METRONOME_ON : knob_msg::METRONOME_OFF);
}

namespace knob_routes {

void trim_knob(App& app, std::uint8_t knob, std::int32_t s) {
    if (!app.sampler_view || !app.sampler_view->take) return;
    SamplerView& v = *app.sampler_view;
    const std::uint64_t len = v.frames();
    // Frames per screen column at the present zoom, at least 1. Start and end move by columns, so
    // a step is coarse when zoomed out and never less than a frame when zoomed in.
    const double column = std::max(view_geometry(len, SamplerView::COLUMNS, v.zoom).column, 1.0);
    const bool func = app.is_key_down(PanelKind::Func);
    switch (knob) {
    case 3:
        // One mode per call, however fast the turn. The clamp also keeps the index into
        // PREVIEW_MODES valid.
        v.preview_mode = static_cast<std::uint8_t>(add_clamped(v.preview_mode, sign(s), 0, PREVIEW_LOOP_LATCHED));
        routes::say(app, knob_msg::PREVIEW, PREVIEW_MODES[v.preview_mode]);
        return;
    case 4: {
        // Worked out as a double because the sum may fall below zero, which an unsigned frame
        // number would wrap. Start 100 with a column of 50 and a turn of -3 gives -50, clamped to
        // 0.
        const double to = std::round(static_cast<double>(v.start) + s * column);
        // The start stays at least one frame before the end, so the range is not emptied from this
        // side.
        const double last = v.end > 0 ? static_cast<double>(v.end - 1) : 0.0;
        v.start = static_cast<std::uint64_t>(std::clamp(to, 0.0, last));
        return;
    }
    case 5:
        if (func) v.amp_zoom = static_cast<std::int32_t>(add_clamped(v.amp_zoom, sign(s), 0, LAST_AMP_ZOOM));
        else v.change_zoom(s);
        return;
    case 6:
        if (func) v.move_range(s);
        else v.scroll(s);
        return;
    case 7: {
        const double to = std::round(static_cast<double>(v.end) + s * column);
        // The end stays at least one frame after the start. The cap at the take's length keeps the
        // lower bound from passing the upper one, which std::clamp does not allow.
        const double first = std::min(static_cast<double>(v.start + 1), static_cast<double>(len));
        v.end = static_cast<std::uint64_t>(std::clamp(to, first, static_cast<double>(len)));
        return;
    }
    default: return;
    }
}

// Both forms of the turn, `s` and `e`, come in, and each screen takes the one its knobs work with;
// TEMPO and MIXER use both.
void screen_data_knob(App& app, std::uint8_t knob, std::int32_t s, std::int32_t e, bool func) {
    switch (app.screen) {
    case Screen::Tempo:
        // While row_tempo is set, the TEMPO screen's knobs belong to it and the project's tempo
        // settings are left alone.
        if (app.row_tempo) app.row_tempo_knob(knob, s);
        else tempo_knob(app, knob, s, e, func);
        return;
    case Screen::Length: app.page_setup_knob(knob, e); return;
    case Screen::Sampling: recorder_knob(app, knob, e); return;
    case Screen::SendFx: send_fx_knob(app, knob, e); return;
    case Screen::Mixer: app.mixer_knob(knob, e, s); return;
    case Screen::KbSetup: kb_setup_knob(app, knob, e); return;
    case Screen::Quantize: quantize_knob(app, knob, e); return;
    case Screen::Sequencer: app.euclid_knob(knob, s); return;
    case Screen::Song: app.song_edit_knob(knob, s); return;
    case Screen::Setup: app.setup_knob(knob, s); return;
    default: return;  // naming, ASSIGN, the menus, the lists, CHAIN: nothing
    }
}

void screen_level_knob(App& app, std::int32_t s, std::int32_t e) {
    // Caps how many key presses one turn can stand for on the MACHINE list, which is moved by
    // repeating its Up or Down key.
    const std::int64_t moves = std::min<std::int64_t>(knob_steps::magnitude(s), KNOB_MOVE_LIMIT);
    switch (app.screen) {
    case Screen::SendFx: fx_level(app, send_index(app, SEND_VOL_ROW), e); return;
    case Screen::Mixer: fx_level(app, fxid::VOL, e); return;
    case Screen::Library:
    case Screen::Tags: app.library_knob(s); return;
    case Screen::PresetKit: app.preset_kit_knob(s); return;
    case Screen::Machine:
        for (std::int64_t i = 0; i < moves; ++i) app.machine_list_key(s > 0 ? PanelKind::Down : PanelKind::Up);
        return;
    // Listed so that it does not reach the default: on CHAIN the level knob must not change a
    // track's level.
    case Screen::Chain: return;
    case Screen::Song: app.song_edit_knob(LEVEL_KNOB, s); return;
    case Screen::Samples: app.samples_knob(s); return;
    case Screen::Setup: app.setup_knob(LEVEL_KNOB, s); return;
    case Screen::Settings: app.settings_knob(s); return;
    // Every screen not named above, TEMPO and the RECORDER among them, keeps the knob's usual use.
    default: track_level(app, e); return;
    }
}

}  // namespace knob_routes

}  // namespace quill
