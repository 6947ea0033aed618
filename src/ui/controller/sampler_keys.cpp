// The sampler from the panel: the checks before a recording starts and the
// StartRecording command with its buffer, REC NOW, arming, discarding the
// take and previewing it on the active track.
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>

#include "ui/controller/arrange_messages.hpp"
#include "ui/controller/key_routes.hpp"
#include "ui/controller/record_pages.hpp"
#include "ui/controller/sampler_buffer.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

// The recorder's start_mode value that set_arm looks for: with it, arming sends the waiting buffer
// to the engine at once, while the other modes only set the armed flag.
constexpr std::uint64_t START_THRES = 1;

// False without a device, so callers may ask before they have checked for one.
bool engine_records(const App& app) {
    return app.audio && app.audio->shared && load(app.audio->shared->recording) != 0;
}

// The checks and the StartRecording command; true when the command went to
// the engine. A threshold start while the engine keeps the buffer of an
// earlier one, at the same rate, sends the new settings into that buffer.
bool start_recording(App& app, bool threshold_start) {
    const std::uint64_t source = app.recorder.source;
    // Each source that needs an open stream is checked before the buffer is made. A refusal here
    // returns without touching armed_recording.
    if (source == RECORD_SOURCE_INPUT && !app.input_stream) {
        app.set_status_message(app.input_error ? std::string_view(*app.input_error) : arrange_msg::INPUT_NOT_OPEN);
        return false;
    }
    if (source == RECORD_SOURCE_USB && !app.usb_in_stream) {
        app.set_status_message(arrange_msg::USB_NOT_OPEN);
        return false;
    }
    if (!app.audio) return false;  // no device: no buffer either
    const float tempo = app.project.tempo_in_force();
    const std::uint32_t rate = app.audio->sample_rate;
    const EngineShared* engine = app.audio->shared.get();
    // Taken out before either path below, so a refused command leaves it empty and the next
    // threshold start makes a new buffer instead of counting on an old one.
    const auto armed = std::exchange(app.armed_recording, std::nullopt);
    // The engine pointer is only compared, never followed. The rate must match because the
    // buffer's capacity was worked out from it and the rearm settings carry a frame limit but no
    // capacity.
    if (threshold_start && armed && armed->engine == engine && armed->rate == rate) {
        if (!app.send_command(rearm_settings(app.recorder, rate, tempo))) return false;
        app.armed_recording = armed;
        return true;
    }
    auto buffer = make_record_buffer(app.recorder, rate, tempo, threshold_start);
    // Has to run before the next line, which moves the buffer into the command and leaves this
    // pointer empty.
    map_record_pages(*buffer, app.sampler_jobs);
    if (!app.send_command(cmd::StartRecording{std::move(buffer)})) return false;
    // Only a threshold start is noted as one whose settings can be replaced later; after a plain
    // start the exchange above has left the field empty.
    if (threshold_start) app.armed_recording = App::ArmedRecording{engine, rate};
    return true;
}

// StopRecording; the engine hands its buffer back.
void stop_recording(App& app) {
    // Cleared first, whatever becomes of the command: the next threshold start then brings its own
    // buffer.
    app.armed_recording.reset();
    app.send_command(cmd::StopRecording{});
}

}  // namespace

RecordSpan record_span(std::int16_t length, std::uint32_t rate, float tempo) {
    RecordSpan span;
    span.capacity = std::uint64_t{rate} * RECORD_SECONDS_MAX;
    span.limit = span.capacity;
    // RECORD_LENGTH_MAX and above skip this block and keep the limit at the full capacity.
    if (length <= RECORD_LENGTH_MAX - 1) {
        // A sixteenth lasts 15 / tempo seconds. Length 16 at 120 BPM is 16 x 15 / 120 = 2 seconds,
        // which at a rate of 48000 gives a limit of 96000 frames.
        const double seconds = fmin_nan(static_cast<double>(length) * 15.0 / fmax_nan<double>(tempo, 1.0),
                                        static_cast<double>(RECORD_SECONDS_MAX));
        const double frames = std::round(static_cast<double>(rate) * seconds);
        span.limit = std::min(span.capacity, sat_cast<std::uint64_t>(frames));
    }
    return span;
}

namespace {

// The source kind and index of the recorder's SRC.
std::pair<std::int64_t, std::int64_t> record_source(std::uint64_t source) {
    if (source == RECORD_SOURCE_MAIN) return {RECORD_MAIN, 0};
    if (source == RECORD_SOURCE_USB) return {RECORD_USB_IN, 0};
    if (source == RECORD_SOURCE_INPUT) return {RECORD_INPUT, 0};
    // What remains counts tracks from 2, so a 5 that gets here is track index 3; numbers past the
    // last track fall on the last one.
    return {RECORD_TRACK, static_cast<std::int64_t>(std::min<std::uint64_t>(source - 2, TRACK_COUNT - 1))};
}

// Maps 0-127 to 0.0-1.0, so 64 gives about 0.504. Values outside that range count as the nearest
// end.
float threshold_fraction(const RecorderSetup& setup) {
    return static_cast<float>(clamp_int<std::int16_t>(setup.threshold, 0, 127)) / 127.0f;
}

}  // namespace

std::unique_ptr<RecordBuffer> make_record_buffer(const RecorderSetup& setup, std::uint32_t rate, float tempo,
                                                 bool threshold_start) {
    auto buffer = std::make_unique<RecordBuffer>();
    std::tie(buffer->source_mode, buffer->source_index) = record_source(setup.source);
    const RecordSpan span = record_span(setup.length, rate, tempo);
    // Both channels get the full capacity even for a short R.LEN, and only `length` carries the
    // limit. A later rearm can therefore ask for a longer take without a new buffer.
    buffer->left = RecordChannel(span.capacity);
    buffer->right = RecordChannel(span.capacity);
    buffer->length = span.limit;
    buffer->rate = rate;
    buffer->written = 0;
    if (threshold_start) {
        buffer->armed = true;
        buffer->threshold = threshold_fraction(setup);
    }
    return buffer;
}

cmd::RearmRecording rearm_settings(const RecorderSetup& setup, std::uint32_t rate, float tempo) {
    cmd::RearmRecording c;
    std::tie(c.source_mode, c.source_index) = record_source(setup.source);
    // Only the limit is passed on; the capacity belongs to the buffer already held.
    c.length = record_span(setup.length, rate, tempo).limit;
    c.threshold = threshold_fraction(setup);
    return c;
}

void App::start_sampler(bool threshold_start) { start_recording(*this, threshold_start); }

void App::record_now() {
    // start_recording returns false without a message when there is no device, so the message is
    // given here.
    if (!audio) {
        set_status_message(arrange_msg::NO_DEVICE);
        return;
    }
    // REC NOW is a toggle: a second press ends the running recording.
    if (engine_records(*this)) {
        stop_recording(*this);
        return;
    }
    // A refused start keeps its own message.
    if (start_recording(*this, false))
        routes::say(*this, arrange_msg::RECORD_NOW, record_source_label(recorder.source));
}

void App::set_arm(bool on) {
    const bool was_armed = recorder.armed;
    if (on) {
        // Arming during a recording is ignored before the flag changes.
        if (engine_records(*this)) return;
        recorder.armed = true;
        // Sent also when already armed. That is how a changed setting reaches the waiting buffer:
        // start_recording turns the repeated start into a rearm where it can.
        if (recorder.start_mode == START_THRES) {
            start_sampler(true);
            return;
        }
        if (was_armed) stop_recording(*this);  // waits for PLAY again
        return;
    }
    recorder.armed = false;
    if (!was_armed) return;
    // Disarming withdraws a waiting buffer but does not cut off a recording that is already
    // running.
    if (!engine_records(*this)) stop_recording(*this);
    set_status_message(arrange_msg::ARM_OFF);
}

void App::discard_recording() {
    // The preview plays the take held by sampler_view, so it is stopped before the view is
    // dropped.
    stop_preview();
    sampler_view.reset();
    screen = Screen::Sampling;
    set_status_message(arrange_msg::DISCARDED);
}

void App::preview_take() {
    if (!sampler_view || !sampler_view->take) return;
    const std::uint8_t mode = sampler_view->preview_mode;
    // In the latched loop the same key starts and stops: with a preview track noted, this press
    // only stops.
    if (mode == PREVIEW_LOOP_LATCHED && preview_track) {
        stop_preview();
        return;
    }
    stop_preview();
    const std::size_t t = routes::active_track(*this);
    send_command(cmd::PreviewSample{mode == PREVIEW_LOOP || mode == PREVIEW_LOOP_LATCHED, t, sampler_view->start,
                                    sampler_view->end, sampler_view->take});
    preview_track = t;
}

}  // namespace quill
