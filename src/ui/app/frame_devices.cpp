// The audio step of the frame: the engine's input monitor and routing word
// follow the settings, the audio input and the USB devices open beside the
// interface when they are wanted (an audio system that does not answer, or a
// server that cannot be reached, is said so and asked again until the stream
// opens), the recorder's source goes to
// the engine, and a finished recording becomes the take on the TRIM screen.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "audio/bounded_audio_host.hpp"
#include "fx/fx_ids.hpp"
#include "ui/app/app.hpp"

namespace quill {

namespace {

// The routing word of the engine for the settings and the open USB streams.
std::uint32_t routing_word(const Settings& s, bool usb_stream_open) {
    if (s.usb_config != USB_CONFIG_AUDIO_MIDI) return ROUTING_MAIN_OUT_BIT;
    static constexpr std::uint32_t usb_out_bits[4] = {1, 2, 0, 3};
    std::uint32_t w = s.usb_out < 4 ? usb_out_bits[s.usb_out] : 0;
    w |= std::uint32_t{std::min<std::uint8_t>(s.usb_out_l, 15)} << 2;
    w |= std::uint32_t{std::min<std::uint8_t>(s.usb_out_r, 15)} << 6;
    if (s.pre_post == 0) w |= 1u << 10;
    if (s.usb_in == 0) w |= 1u << 11;
    w |= std::uint32_t{std::min<std::uint8_t>(s.usb_to_main_db, 18)} << 12;
    const bool to_main = s.int_to_main == 0 ? false : s.int_to_main == 1 ? true : !usb_stream_open;
    if (to_main) w |= ROUTING_MAIN_OUT_BIT;
    return w;
}

// The engine's record source for the recorder's source setting.
RecordSourcePair record_source_of(std::uint64_t source) {
    if (source == RECORD_SOURCE_MAIN) return {RECORD_MAIN, 0};
    if (source == RECORD_SOURCE_INPUT) return {RECORD_INPUT, 0};
    if (source == RECORD_SOURCE_USB) return {RECORD_USB_IN, 0};
    if (source >= 2 && source <= 17) return {RECORD_TRACK, static_cast<std::int64_t>(source - 2)};
    return {RECORD_NONE, 0};
}

bool same_source(const RecordSourcePair& a, const RecordSourcePair& b) {
    return a.mode == b.mode && (a.mode != RECORD_TRACK || a.index == b.index);
}

// The ring end of an open USB stream, for the engine.
std::unique_ptr<StereoProducer> engine_end(UsbOutput& s) { return std::make_unique<StereoProducer>(std::move(s.producer)); }
std::unique_ptr<StereoConsumer> engine_end(AudioInput& s) { return std::make_unique<StereoConsumer>(std::move(s.consumer)); }

// Starts a stream's opening beside the interface, for the engine that runs
// now; `open` makes it on the host it is given.
template <class Stream>
void open_beside(App& app, std::optional<App::StreamOpening<Stream>>& opening,
                 std::function<Result<Stream>(AudioHost& host)> open) {
    App::StreamOpening<Stream>& started = opening.emplace();
    started.began = app.clock_now();
    started.engine = app.audio->shared;
    app.audio_host->beside([giver = started.result.giver(), open = std::move(open),
                            repaint = app.ui_context](AudioHost& host) {
        giver.give(open(host));
        if (repaint) repaint->request_repaint();  // taken over in the next frame
    });
}

// What a stream's opening answered, once it has: the stream or why there is
// none. Nothing while it runs, nor when it failed as not answering (whichever
// layer gave up on the answer: the sound server's own client, the bounded
// layer) or found no server to take it: that is said once, at once in the
// failure's words ("{failed}the PulseAudio server does not answer", "{failed}
// the PulseAudio server cannot be reached (...)") or when the opening has run
// for the limit of a call ("{failed}the audio system does not answer"), and
// the stream is tried again when the outage says. An opening for an engine
// that went meanwhile is forgotten.
template <class Stream>
std::optional<Result<Stream>> stream_answer(App& app, std::optional<App::StreamOpening<Stream>>& opening,
                                            SoundOutage::Part part, std::string_view failed) {
    if (!opening) return std::nullopt;
    if (opening->engine.lock() != app.audio->shared) {
        opening.reset();
        return std::nullopt;
    }
    const auto say_silence = [&](std::string_view words) {
        if (app.outage.say_unanswered(part)) app.set_status_message_owned(fmt::format("{}{}", failed, words));
    };
    std::optional<Result<Stream>> done = opening->result.take();
    if (!done) {
        if (app.clock_now() - opening->began >= AUDIO_CALL_LIMIT) say_silence(AUDIO_NOT_ANSWERING);
        return std::nullopt;
    }
    const SteadyTime began = opening->began;
    opening.reset();
    if (done->transient()) {
        app.outage.stream_unanswered(part, done->error(), began);
        say_silence(done->error());
        return std::nullopt;
    }
    app.outage.stream_answered(part);
    return done;
}

// A USB device follows the name the settings want: when it changes, the old
// stream stops (the engine lets its ring go first) and the new one opens. A
// name that failed is not tried again until the wanted name changes, one
// whose stream stopped, or whose audio system did not answer, when the outage
// says it is due (`retry`).
// `open`(host, name, engine rate) makes the opening.
template <class SetRing, class Stream, class Open>
void follow_usb_device(App& app, const std::string& want, std::string& asked, std::optional<Stream>& stream,
                       std::optional<App::StreamOpening<Stream>>& opening, SoundOutage::Part part,
                       std::string_view label, bool retry, Open open) {
    const std::string failed = fmt::format("{} did not open: ", label);
    const auto take_answer = [&] {
        std::optional<Result<Stream>> done = stream_answer(app, opening, part, failed);
        if (!done) return;
        if (!*done) {
            app.set_status_message_owned(failed + done->error());
            return;
        }
        auto ring = engine_end(**done);
        const std::string name = (*done)->device_name;
        stream.emplace(std::move(**done));
        app.send_command(SetRing{std::move(ring)});
        app.set_status_message_owned(fmt::format("{}: {}", label, name));
    };
    take_answer();
    const bool renamed = want != asked;
    if (!renamed && (!retry || want.empty() || opening)) return;
    stream.reset();
    opening.reset();  // one for the name asked before is forgotten
    app.send_command(SetRing{});
    if (renamed) app.outage.stream_answered(part);
    asked = want;
    if (want.empty() || !app.audio_host) return;
    open_beside<Stream>(app, opening,
                        [open, want, rate = app.sample_rate](AudioHost& host) { return open(host, want, rate); });
    take_answer();
}

}  // namespace

void App::follow_audio_devices() {
    const Settings& s = settings();
    const bool input_source = recorder.source == RECORD_SOURCE_INPUT;
    if (audio && audio->shared) {
        // 1. The input is monitored through the engine unless the recorder does it.
        store(audio->shared->input_monitor, std::uint8_t{input_source && recorder.monitor == 0});

        // 2. The external input, once per run; once more after it stopped,
        //    and until the audio system answers.
        const SteadyTime now = clock_now();
        if (outage.take_stream_due(SoundOutage::Part::Input, now)) input_error.reset();
        static constexpr std::string_view NO_INPUT = "No audio input: ";
        const auto take_input = [&] {
            std::optional<Result<AudioInput>> done =
                stream_answer(*this, input_opening, SoundOutage::Part::Input, NO_INPUT);
            if (!done) return;
            if (!*done) {
                input_error = done->error();
                set_status_message_owned(fmt::format("{}{}", NO_INPUT, done->error()));
                return;
            }
            auto ring = engine_end(**done);
            const std::string name = (*done)->device_name;
            input_stream.emplace(std::move(**done));
            send_command(cmd::SetInputRing{std::move(ring)});
            set_status_message("Audio input: " + name);
        };
        take_input();
        const auto fx_above_0 = [&](std::size_t i) { return i < project.fx.size() && project.fx[i] > 0; };
        const bool wanted = fx_above_0(fxid::IN) || fx_above_0(fxid::IN_L) || fx_above_0(fxid::IN_R) ||
                            (screen == Screen::Sampling && input_source);
        if (wanted && !input_stream && !input_opening && !input_error && !outage.lost(SoundOutage::Part::Input) &&
            audio_host) {
            open_beside<AudioInput>(*this, input_opening, [rate = sample_rate](AudioHost& host) {
                return open_audio_input(host, std::nullopt, rate);
            });
            take_input();
        }

        // 3.-5. The USB devices the settings name.
        const bool usb = s.usb_config == USB_CONFIG_AUDIO_MIDI && !screenshot_run();
        const std::string want_out = usb && s.usb_out != 2 ? s.usb_dev_out : std::string();
        const std::string want_in = usb ? s.usb_dev_in : std::string();
        follow_usb_device<cmd::SetUsbOutRing>(
            *this, want_out, usb_out_name, usb_out_stream, usb_out_opening, SoundOutage::Part::UsbOut, "USB OUT",
            outage.take_stream_due(SoundOutage::Part::UsbOut, now),
            [](AudioHost& host, const std::string& name, std::uint32_t rate) {
                return open_usb_output(host, name, rate);
            });
        follow_usb_device<cmd::SetUsbInRing>(
            *this, want_in, usb_in_name, usb_in_stream, usb_in_opening, SoundOutage::Part::UsbIn, "USB IN",
            outage.take_stream_due(SoundOutage::Part::UsbIn, now),
            [](AudioHost& host, const std::string& name, std::uint32_t rate) {
                return open_audio_input(host, std::optional<std::string>(name), rate);
            });

        // 6. The routing word.
        store(audio->shared->routing, routing_word(s, usb_out_stream || usb_in_stream));
    }

    // 7. The record source; a preview stops when its screen is left.
    RecordSourcePair wanted_source{RECORD_NONE, 0};
    if (screen != Screen::Trim && screen != Screen::SliceEdit && screen != Screen::Samples) {
        if (preview_track) {
            send_command(cmd::StopPreview{*preview_track});
            preview_track.reset();
        }
        if (screen == Screen::Sampling) wanted_source = record_source_of(recorder.source);
    }
    // Without a device nothing is sent, and the source is worked out anew.
    if (audio && (!record_source_sent || !same_source(wanted_source, *record_source_sent))) {
        send_command(cmd::SetRecordSource{wanted_source.mode, wanted_source.index});
        record_source_sent = wanted_source;
    }

    take_finished_recording();
}

void App::take_finished_recording() {
    if (!audio) return;
    // Buffers handed back unused (a stopped or replaced recording) are freed
    // at once; one take a frame becomes the view.
    std::unique_ptr<RecordBuffer> buffer;
    std::uint64_t n = 0;
    while (n == 0) {
        std::optional<std::unique_ptr<RecordBuffer>> taken = audio->records.pop();
        if (!taken) return;
        buffer = std::move(*taken);
        if (buffer) n = std::min<std::uint64_t>(buffer->written, std::min(buffer->left.size(), buffer->right.size()));
    }
    armed_recording.reset();
    recorder.armed = false;
    if (preview_track) {
        send_command(cmd::StopPreview{*preview_track});
        preview_track.reset();
    }
    const auto rate = static_cast<std::int32_t>(std::min<std::uint64_t>(buffer->rate, INT32_MAX));
    sampler_view = convert_channels(std::span<const float>(buffer->left.data(), n),
                                    std::span<const float>(buffer->right.data(), n),
                                    static_cast<RecordChannels>(std::min<std::uint64_t>(recorder.channels, 3)), rate);
    screen = Screen::Trim;
    const double seconds = static_cast<double>(n) / static_cast<double>(std::max<std::uint64_t>(buffer->rate, 1));
    set_status_message_owned(fmt::format("SAMPLED {:.2f} s from {} (normalized). Trim it with knobs E and H",
                                         seconds, record_source_label(recorder.source)));
}

}  // namespace quill
