// REC, PLAY and STOP: the sequencer's transport and the three recording
// modes (GRID by REC, LIVE by REC + PLAY, STEP by REC + STOP). Commands are
// dropped without an audio device; the modes change all the same, and a
// start is kept for the next output to open (sound_outage.hpp).
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "ui/controller/key_messages.hpp"
#include "ui/controller/key_routes.hpp"

namespace quill::routes {

namespace {

constexpr std::uint8_t START_ON_PLAY = 0;  // the recorder's start mode PLAY

// Without an output the start is kept for the next one to open, the first
// one or one after a loss, with the count-in `preroll` as the key asked for
// it: say so, and why there is no output: the audio system that did not
// answer, the server without an output device, or what brings one.
void keep_start(App& app, std::uint64_t preroll = 0) {
    const std::optional<std::string>& silence = app.outage.output_silence();
    std::string promise =
        fmt::format(key_msg::NO_OUTPUT_PLAY, silence ? std::string_view(*silence) : key_msg::NO_OUTPUT_ADVICE);
    app.set_status_message(promise);
    app.outage.keep_start(preroll, std::move(promise));
}

}  // namespace

void rec_key(App& app) {
    app.mute_mode = false;
    app.rec_combined = false;
    if (app.step_recording) {
        // REC's release without PLAY or STOP ends STEP RECORDING.
        app.set_status_message(app.grid_recording ? key_msg::GRID_ON : key_msg::GRID_OFF);
        return;
    }
    if (app.live_recording) {
        app.live_recording = false;
        app.grid_recording = true;
    } else {
        app.grid_recording = !app.grid_recording;
    }
    app.set_status_message(app.grid_recording ? key_msg::GRID_ON : key_msg::GRID_OFF);
}

void play_key(App& app) {
    const bool rec_held = app.is_key_down(PanelKind::Rec);
    const bool playing = app.engine_playing();
    if (app.recorder.armed && app.recorder.start_mode == START_ON_PLAY && !playing && !rec_held)
        app.start_sampler(false);

    if (rec_held && app.live_recording && app.rec_combined) {
        app.live_quantized = !app.live_quantized;
        app.set_status_message(app.live_quantized ? key_msg::LIVE_QUANTIZED : key_msg::LIVE_NOT_QUANTIZED);
        return;
    }
    if (rec_held) {
        app.grid_recording = false;
        app.step_recording = false;
        app.rec_combined = true;
        app.live_recording = true;
        if (!app.audio) {
            // A start already kept goes on as it is, as a pattern that plays.
            const bool kept = app.outage.plays_on_return();
            keep_start(app, kept ? app.outage.preroll_on_return() : app.project.metro.preroll);
            return;
        }
        if (!playing) {
            if (app.project.metro.preroll != 0) app.send_command(cmd::SetPreroll{app.project.metro.preroll});
            app.send_command(cmd::StartOrPause{});
        }
        say(app, key_msg::LIVE_ON, app.live_quantized ? key_msg::QUANTIZED : key_msg::NOT_QUANTIZED);
        return;
    }
    if (app.live_recording) {
        app.live_recording = false;
        if (app.audio) {
            app.set_status_message(key_msg::LIVE_OFF_PLAYING);
        } else if (app.outage.plays_on_return()) {
            // The start kept for the next output stays as it is, count-in
            // and all, as the engine's would: this is now its promise, which
            // STOP takes back.
            app.set_status_message(key_msg::LIVE_OFF_WAITING);
            app.outage.keep_start(app.outage.preroll_on_return(), std::string(key_msg::LIVE_OFF_WAITING));
        } else {
            app.set_status_message(key_msg::LIVE_OFF);
        }
        return;
    }
    if (app.send_command(cmd::StartOrPause{}) || app.audio) return;
    // PLAY starts and pauses in turn, as the engine does: a second PLAY
    // cancels the start kept for the next output.
    if (app.outage.plays_on_return()) app.drop_kept_start();
    else keep_start(app);
}

void stop_key(App& app) {
    if (app.is_key_down(PanelKind::Rec)) {
        app.toggle_step_recording();
        return;
    }
    if (app.live_recording) {
        app.live_recording = false;
        app.set_status_message(key_msg::LIVE_OFF);
    }
    if (!app.song_mode && app.chain.empty()) {
        app.send_command(cmd::StopPlayback{});
        return;
    }
    if (app.engine_playing()) {
        // The pattern that plays is cued again, so that the next start begins
        // with it and not with the next row or chain entry.
        if (app.song_mode) app.queue_pattern(app.project.current, true, app.song_row);
        else if (app.chain_pos) app.queue_pattern(app.project.current, true, *app.chain_pos);
    } else if (app.song_mode) {
        app.jump_to_row(0);
    }
    app.send_command(cmd::StopPlayback{});
}

}  // namespace quill::routes
