// The main output's opening beside the interface.
//
// Asking the sound server for its devices and opening a stream can take
// seconds on a busy machine, and for as long as the server is stopped: the
// window is drawn meanwhile. The opening goes to the audio host's own thread;
// the frame that finds it done takes the output over, and the sound starts
// then. Until OUTPUT_START_LIMIT has passed the start-up's opening counts as
// part of the start: input (input_order.cpp), scripts and screenshots wait
// for it, and act as if the output had opened before the first frame. After
// that the toolbar says that the audio system does not answer, while the
// opening goes on and is still taken over when it ends. An output that did
// not open is tried again when the outage says (every OUTPUT_RETRY_INTERVAL,
// sound_outage.hpp), looking for the audio system anew (a sound server
// started after the program), one opening at a time: a server that stays
// silent costs no more than the one opening waiting on it.
//
// An output that stops on its own while the program runs (its sound server
// went away, say to restart with another buffer size) is given up: the engine
// goes with it, the toolbar says so, and the retries above bring a new output
// when the audio system answers again, with the project, the pattern, the
// tempo and the transport as the user left them. The audio input and the USB
// streams feed the engine or take from it: they go with the output and open
// again after it, as the settings ask.
//
// A stream whose cycles stop while nothing says that it ended (a server that
// pauses: a stalled driver, a suspend, a debugger, a client upstream that
// hangs) is kept: the stall is said (cycle_watch.hpp), and so is the sound
// coming back when the cycles do. Closing it would cost the connections the
// user made to its ports, and a client closed while its server catches up
// can hold that server.
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "audio/audio_output.hpp"
#include "audio/bounded_audio_host.hpp"
#include "audio/midi/midi_out_thread.hpp"
#include "engine/build_play_snapshot.hpp"
#include "sample/picture_peaks.hpp"
#include "ui/app/app.hpp"

namespace quill {

void App::start_output_opening(bool start_up, bool rescan) {
    if (!audio_host) {
        audio_error = "no audio output device";
        return;
    }
    OutputOpening opening;
    opening.began = clock_now();
    opening.start_up = start_up;
    // The engine starts on the demo project; the frame after the take-over
    // brings the project in use (dirty).
    auto snapshot = std::make_shared<PlaySnapshot>(build_play_snapshot(Project::demo(), DecodedSamples{}));
    // After a loss, only the system the output was on (on ALSA, its device).
    const std::optional<SoundSystem> only = outage.kept_to(SoundOutage::Part::Output);
    audio_host->beside([giver = opening.result.giver(), snapshot, rescan, only, device = outage.output_device(),
                        repaint = ui_context](AudioHost& host) {
        if (rescan) host.rescan(only);
        Result<AudioHandle> output = open_audio_output(host, std::make_unique<PlaySnapshot>(std::move(*snapshot)), device);
        const std::optional<SoundSystem> system = output ? host.system() : std::nullopt;
        giver.give(OpenedOutput{std::move(output), system});
        if (repaint) repaint->request_repaint();  // taken over in the next frame
    });
    output_opening = std::move(opening);
    follow_output_opening();
}

void App::follow_output_opening() {
    if (audio && audio->stream) {
        if (std::optional<std::string> why = audio->stream->ended()) {
            lose_output(std::move(*why), audio->stream->loss());
        } else {
            switch (stream_watches.output.follow(*audio->stream, clock_now())) {
                case CycleWatch::Change::Stalled: set_status_message_owned(outage.output_stall_text()); break;
                case CycleWatch::Change::Resumed: say_output_back(); break;
                case CycleWatch::Change::None: break;
            }
        }
    } else {
        stream_watches.output.forget();
    }
    follow_stream_ends();
    if (audio) {
        output_opening.reset();
        return;
    }
    if (!output_opening) {
        if (audio_host && outage.output_due(clock_now())) start_output_opening(false, true);
        return;
    }
    if (std::optional<OpenedOutput> opened = output_opening->result.take()) {
        const auto began = output_opening->began;
        output_opening.reset();
        Result<AudioHandle>& done = opened->output;
        if (done) {
            const bool play_again = outage.plays_on_return();
            const std::uint64_t preroll = outage.preroll_on_return();
            take_over_output(std::move(*done), opened->system);
            // The pattern in use goes to the engine before the input that
            // waited for the output acts (a PLAY then plays it).
            hand_over_pattern();
            if (play_again) {
                // As the key would have sent them: the count-in of LIVE
                // RECORDING first.
                if (preroll != 0) send_command(cmd::SetPreroll{preroll});
                send_command(cmd::StartOrPause{});
            }
            return;
        }
        // After a loss the toolbar keeps saying that the output stopped; the
        // retry's own error goes under the pointer with the reason.
        outage.output_try_failed(done.failure());
        if (!outage.lost(SoundOutage::Part::Output)) audio_error = done.error();
        outage.trying(SoundOutage::Part::Output, began);
        return;
    }
    if (!audio_error && clock_now() - output_opening->began >= OUTPUT_START_LIMIT) {
        audio_error = AUDIO_NOT_ANSWERING;
        outage.output_try_late(AUDIO_NOT_ANSWERING);
    }
}

bool App::output_starting() const {
    return output_opening && output_opening->start_up && clock_now() - output_opening->began < OUTPUT_START_LIMIT;
}

bool App::audio_opening_pending() const {
    const auto pending = [this](const auto& opening) {
        return opening && clock_now() - opening->began < AUDIO_CALL_LIMIT;
    };
    return output_starting() || pending(input_opening) || pending(usb_out_opening) || pending(usb_in_opening);
}

void App::lose_output(std::string reason, StreamLoss loss) {
    // What fed the engine or took from it goes with it and opens again after
    // the next output, as the settings ask (the outage says when).
    const SteadyTime now = clock_now();
    outage.lose_output(std::move(reason), loss, engine_playing(), now);
    if (loss == StreamLoss::Server) {
        const auto keep_to_its_end = [&](auto& stream) {
            if (stream && stream->stream && !stream->stream->ended())
                ending_streams.push_back({std::move(stream->stream), now + STREAM_END_NOTICE_LIMIT});
        };
        keep_to_its_end(input_stream);
        keep_to_its_end(usb_out_stream);
        keep_to_its_end(usb_in_stream);
    }
    input_stream.reset();
    usb_out_stream.reset();
    usb_in_stream.reset();
    record_source_sent.reset();
    preview_track.reset();
    armed_recording.reset();
    // The next engine starts with nothing cued and no song end seen.
    queued.pending = false;
    end_stops_seen = 0;
    audio.reset();
    audio_error = outage.waiting_text().value_or(AUDIO_OUTPUT_STOPPED);
    set_status_message_owned(outage.output_loss_text());
}

void App::follow_stream_ends() {
    // A stall of a stream alone is said, and its end; one that comes while
    // the output stalls is the output's (the server paused), which the
    // status bar says.
    const auto stopped = [&](auto& stream, StreamWatches::Watch& w, std::string_view label) -> std::optional<std::string> {
        if (!stream || !stream->stream) {
            w.forget();
            return std::nullopt;
        }
        if (std::optional<std::string> why = stream->stream->ended()) return why;
        const AudioStream& s = *stream->stream;
        switch (w.follow(&s, s.cycles(), clock_now(), stream_watches.output.stalled())) {
            case CycleWatch::Change::Stalled:
                set_status_message_owned(fmt::format("{} stopped: {}", label, STREAM_CYCLES_STOPPED));
                break;
            case CycleWatch::Change::Resumed: set_status_message_owned(fmt::format("{} is back", label)); break;
            case CycleWatch::Change::None: break;
        }
        return std::nullopt;
    };
    std::erase_if(ending_streams, [this](const EndingStream& e) {
        return e.stream->ended() || clock_now() >= e.until;
    });
    // Tried again once, after a pause (frame_devices.cpp asks the outage).
    const auto say = [this](SoundOutage::Part part, std::string_view label, std::string why) {
        set_status_message_owned(fmt::format("{} stopped: {}", label, why));
        outage.lose(part, std::move(why), clock_now());
    };
    if (auto why = stopped(input_stream, stream_watches.input, "Audio input")) {
        input_stream.reset();
        send_command(cmd::SetInputRing{});
        say(SoundOutage::Part::Input, "Audio input", std::move(*why));
    }
    if (auto why = stopped(usb_out_stream, stream_watches.usb_out, "USB OUT")) {
        usb_out_stream.reset();
        send_command(cmd::SetUsbOutRing{});
        say(SoundOutage::Part::UsbOut, "USB OUT", std::move(*why));
    }
    if (auto why = stopped(usb_in_stream, stream_watches.usb_in, "USB IN")) {
        usb_in_stream.reset();
        send_command(cmd::SetUsbInRing{});
        say(SoundOutage::Part::UsbIn, "USB IN", std::move(*why));
    }
}

void App::take_over_output(AudioHandle handle, std::optional<SoundSystem> system) {
    const std::uint32_t decoded_at = sample_rate;
    // Back after a loss: the status bar says so, not the loss any more.
    if (outage.lost(SoundOutage::Part::Output)) say_output_back();
    audio.emplace(std::move(handle));
    audio_error.reset();
    outage.output_opened(system, audio->device_name);
    sample_rate = audio->sample_rate;
    // Samples decoded at the rate assumed without a device play at the engine's.
    if (sample_rate != decoded_at) {
        sample_buffers = load_project_samples(project.samples).samples;
        keep_picture_peaks(sample_buffers);
    }
    start_midi_out();
    apply_engine_settings();
    if (audio->shared) store(audio->shared->page_mask, std::uint32_t{page_loop});
    dirty = true;
    // The sound system came up late: ports it did not have may be there now
    // (those that are open stay as they are).
    if (midi_ports && !midi_ports->status.empty()) try_missing_midi_ports();
}

void App::say_output_back() {
    // A lost output waits for the system it was on; a stalled one for its own.
    const std::optional<std::string> on =
        outage.lost(SoundOutage::Part::Output) ? outage.waited_for() : outage.stalled_output_waits_for();
    if (on) set_status_message_owned(fmt::format("The audio output is back on {}", *on));
    else set_status_message("The audio output is back");
}

void App::start_midi_out() {
    if (!audio || !audio->midi) return;
    MidiConsumer midi = std::move(*audio->midi);
    audio->midi.reset();
    midi_out_pacing = std::make_shared<MidiOutPacing>(audio->shared);
    spawn_midi_out_thread(std::move(midi), midi_out_port, midi_out_pacing);
}

}  // namespace quill
