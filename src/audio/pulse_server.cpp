#include "audio/pulse_server.hpp"

#include <pulse/channelmap.h>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/sample.h>
#include <pulse/stream.h>

#include <fmt/format.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "audio/pulse_sockets.hpp"
#include "util/time_limits.hpp"

namespace quill {

namespace {

using Clock = std::chrono::steady_clock;

// The frames a stream is asked for (and gives) at a time; the server holds
// four times as many ahead of what it plays.
constexpr std::uint32_t PULSE_BUFFER_FRAMES = 512;

// ---- a server that takes no connection ----------------------------------------

// What the local sockets where the client library looks for the server
// (audio/pulse_sockets.hpp) say of a connection refused. A server that does
// not run (stopped, in a debugger, a resumed machine) takes no connection,
// and every try to reach it, the program's own tries too, stays in its queue
// of connections not yet taken; once that queue is full the client library
// says that the connection was refused, as for a server that is not there at
// all. A full queue says EAGAIN; a server that is not there refuses
// (ECONNREFUSED, ENOENT). One that takes the look's connection has just
// resumed: it takes the connections left waiting first, and the library's
// try met the queue still full.
enum class PulseSockets { Full, Taking, None };

PulseSockets pulse_sockets_now() {
    PulseSockets found = PulseSockets::None;
    for (const std::string& path : pulse_server_sockets(pulse_server_sources_here())) {
        sockaddr_un address{};
        if (path.size() >= sizeof address.sun_path) continue;
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, path.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        const int error = errno;
        ::close(fd);
        if (rc < 0 && error == EAGAIN) return PulseSockets::Full;
        if (rc == 0) found = PulseSockets::Taking;
    }
    return found;
}

// ---- one connection on a main loop of its own ----------------------------------

class Connection {
public:
    Connection() : loop_(pa_mainloop_new()) {
        if (loop_) context_ = pa_context_new(pa_mainloop_get_api(loop_), AUDIO_CLIENT_NAME);
    }
    ~Connection() {
        if (context_) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        if (loop_) pa_mainloop_free(loop_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    pa_mainloop* loop() const noexcept { return loop_; }
    pa_context* context() const noexcept { return context_; }

    // Whether the connection is (still) usable: connecting or connected.
    bool good() const noexcept { return context_ && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)); }
    bool ready() const noexcept { return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY; }

    // Runs the loop until `done()`, at most until `deadline`; false at the
    // deadline, or when the connection fails first.
    template <class Done>
    bool run_until(Clock::time_point deadline, Done done) {
        while (!done()) {
            if (!good()) return false;
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            if (pa_mainloop_prepare(loop_, int(std::min<long long>(left, INT_MAX))) < 0) return false;
            if (pa_mainloop_poll(loop_) < 0) return false;
            if (pa_mainloop_dispatch(loop_) < 0) return false;
        }
        return true;
    }

    // Connects to the server the environment names, by `deadline`: whether
    // it answered, and why not. A server is never started for it.
    PulseLook::Outcome connect(Clock::time_point deadline, std::string& failure) {
        if (!context_) {
            failure = "the PulseAudio client library cannot start";
            return PulseLook::Outcome::Unreachable;
        }
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            (!run_until(deadline, [this] { return ready(); }) && !good())) {
            const PulseSockets sockets = pulse_sockets_now();
            if (sockets == PulseSockets::Full ||
                (sockets == PulseSockets::Taking && pa_context_errno(context_) == PA_ERR_CONNECTIONREFUSED)) {
                failure = PULSE_NOT_ANSWERING;
                return PulseLook::Outcome::NotAnswering;
            }
            failure = fmt::format("the PulseAudio server cannot be reached ({})", pa_strerror(pa_context_errno(context_)));
            return PulseLook::Outcome::Unreachable;
        }
        if (!ready()) {
            failure = PULSE_NOT_ANSWERING;
            return PulseLook::Outcome::NotAnswering;
        }
        return PulseLook::Outcome::Answered;
    }

private:
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
};

// ---- the look at the server ------------------------------------------------------

struct Gathered {
    bool server_done = false, sinks_done = false, sources_done = false;
    // The server names no default sink (source) while it has none: these
    // stay empty then.
    std::string default_sink, default_source;
    std::vector<PulseDevice> sinks, sources;
};

PulseDevice device_of(const char* name, const char* description, bool sink, const pa_sample_spec& spec) {
    PulseDevice d;
    d.name = name ? name : "";
    d.description = description && *description ? description : d.name;
    d.sink = sink;
    d.channels = spec.channels;
    d.rate = spec.rate;
    return d;
}

void on_server_info(pa_context*, const pa_server_info* info, void* user) {
    auto& g = *static_cast<Gathered*>(user);
    if (info && info->default_sink_name) g.default_sink = info->default_sink_name;
    if (info && info->default_source_name) g.default_source = info->default_source_name;
    g.server_done = true;
}

void on_sink_info(pa_context*, const pa_sink_info* info, int eol, void* user) {
    auto& g = *static_cast<Gathered*>(user);
    if (eol != 0 || !info) {
        g.sinks_done = true;
        return;
    }
    g.sinks.push_back(device_of(info->name, info->description, true, info->sample_spec));
}

void on_source_info(pa_context*, const pa_source_info* info, int eol, void* user) {
    auto& g = *static_cast<Gathered*>(user);
    if (eol != 0 || !info) {
        g.sources_done = true;
        return;
    }
    g.sources.push_back(device_of(info->name, info->description, false, info->sample_spec));
}

// The place of the device named `name` among `devices` from `first` on.
std::optional<std::size_t> place_of(const std::vector<PulseDevice>& devices, std::size_t first, std::size_t end,
                                    const std::string& name) {
    if (name.empty()) return std::nullopt;
    for (std::size_t i = first; i < end; ++i)
        if (devices[i].name == name) return i;
    return std::nullopt;
}

// ---- streams ---------------------------------------------------------------------

std::optional<pa_sample_format_t> pulse_format(SampleFormat format) {
    switch (format) {
        case SampleFormat::F32: return PA_SAMPLE_FLOAT32NE;
        case SampleFormat::I32: return PA_SAMPLE_S32NE;
        case SampleFormat::I16: return PA_SAMPLE_S16NE;
        default: return std::nullopt;
    }
}

class PulseStream final : public AudioStream {
public:
    PulseStream(SampleFormat format, std::uint32_t channels, StreamErrorCallback error,
                std::unique_ptr<OutputCallback> output, std::unique_ptr<InputCallback> input)
        : format_(format),
          channels_(channels),
          error_(std::move(error)),
          output_(std::move(output)),
          input_(std::move(input)) {}

    // Ends the stream's thread first (its loop is woken, and looks at least
    // every PULSE_LOOP_TICK; nothing in it waits on the server), then leaves
    // the server without waiting for it.
    ~PulseStream() override {
        closing_.store(true, std::memory_order_release);
        if (thread_.joinable()) {
            pa_mainloop_wakeup(connection_.loop());
            thread_.join();
        }
        if (stream_) {
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (connection_.context()) pa_context_set_state_callback(connection_.context(), nullptr, nullptr);
    }

    // Connects the stream to `device`, corked, within PULSE_ANSWER_LIMIT.
    Status open(const PulseDevice& device, std::uint32_t rate) {
        const auto deadline = Clock::now() + PULSE_ANSWER_LIMIT;
        const auto format = pulse_format(format_);
        if (!format) return Error{fmt::format("unsupported sample format {}", sample_format_name(format_))};
        const pa_sample_spec spec{*format, rate, std::uint8_t(std::min<std::uint32_t>(channels_, PA_CHANNELS_MAX))};
        if (!pa_sample_spec_valid(&spec) || spec.channels != channels_)
            return Error{fmt::format("PulseAudio takes no stream of {} channels at {} Hz", channels_, rate)};
        std::string failure;
        switch (connection_.connect(deadline, failure)) {
            case PulseLook::Outcome::Answered: break;
            case PulseLook::Outcome::NotAnswering: return not_answering_error(std::move(failure));
            case PulseLook::Outcome::Unreachable: return unreachable_error(std::move(failure));
        }
        pa_context* context = connection_.context();
        pa_channel_map map;
        if (!pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT))
            pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
        stream_ = pa_stream_new(context, AUDIO_CLIENT_NAME, &spec, &map);
        if (!stream_) return Error{fmt::format("PulseAudio made no stream: {}", pa_strerror(pa_context_errno(context)))};
        frame_bytes_ = pa_frame_size(&spec);
        sample_bytes_ = pa_sample_size(&spec);
        pa_context_set_state_callback(context, &on_context_state, this);
        pa_stream_set_state_callback(stream_, &on_stream_state, this);
        pa_stream_set_underflow_callback(stream_, &on_underflow, this);
        const std::uint32_t piece = std::uint32_t(PULSE_BUFFER_FRAMES * frame_bytes_);
        pa_buffer_attr attr;
        attr.maxlength = std::uint32_t(-1);
        attr.tlength = 4 * piece;
        attr.prebuf = std::uint32_t(-1);
        attr.minreq = piece;
        attr.fragsize = piece;
        const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
        const int rc = output_ ? pa_stream_connect_playback(stream_, device.name.c_str(), &attr, flags, nullptr, nullptr)
                               : pa_stream_connect_record(stream_, device.name.c_str(), &attr, flags);
        const auto settled = [this] { return pa_stream_get_state(stream_) != PA_STREAM_CREATING; };
        if (rc < 0 || (connection_.run_until(deadline, settled) && pa_stream_get_state(stream_) != PA_STREAM_READY) ||
            !connection_.good())
            return Error{fmt::format("the PulseAudio server refused the stream on \"{}\": {}", device.description,
                                     pa_strerror(pa_context_errno(context)))};
        if (!settled()) return not_answering_error(PULSE_NOT_ANSWERING);
        return {};
    }

    // Hands the data callback what the server asks for from now on, on the
    // stream's own thread, and uncorks the stream there (nothing waits).
    Status play() override {
        if (!stream_ || thread_.joinable()) return Error{"the audio stream is not open"};
        if (output_) {
            pa_stream_set_write_callback(stream_, &on_write, this);
        } else {
            pa_stream_set_read_callback(stream_, &on_read, this);
        }
        if (pa_operation* uncork = pa_stream_cork(stream_, 0, nullptr, nullptr)) pa_operation_unref(uncork);
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error& e) {
            return Error{fmt::format("the audio stream's thread did not start: {}", e.what())};
        }
        played_.store(true, std::memory_order_release);
        return {};
    }

    std::uint64_t underflows() const noexcept override { return underflows_.load(std::memory_order_relaxed); }

    std::optional<std::string> ended() const override {
        if (!played_.load(std::memory_order_acquire) || closing_.load(std::memory_order_acquire)) return std::nullopt;
        if (!end_.load(std::memory_order_acquire)) return std::nullopt;
        return end_text();
    }

    StreamLoss loss() const override {
        if (!end_.load(std::memory_order_acquire)) return StreamLoss::Stream;
        return loss_.load(std::memory_order_acquire);
    }

    std::optional<std::uint64_t> cycles() const noexcept override {
        if (!played_.load(std::memory_order_acquire)) return std::nullopt;
        return cycles_.load(std::memory_order_relaxed);
    }

private:
    // The stream's thread: the main loop, until the stream is dropped or has
    // ended on its own; then the end goes to the error callback (the data
    // callbacks run no more by then).
    void run() {
        // What the server asked for while the stream was corked: written
        // here, so that the data callback runs on this thread alone.
        if (output_) {
            if (const std::size_t asked = pa_stream_writable_size(stream_); asked != std::size_t(-1)) write(asked);
        }
        // Each wait is bounded: the closing's wake-up is cleared by the
        // loop's next preparing, so one that comes between the look at
        // `closing_` and that preparing is seen only at the bound.
        const int tick = int(std::chrono::duration_cast<std::chrono::microseconds>(PULSE_LOOP_TICK).count());
        pa_mainloop* loop = connection_.loop();
        while (!closing_.load(std::memory_order_acquire) && !end_.load(std::memory_order_acquire)) {
            if (pa_mainloop_prepare(loop, tick) < 0 || pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
                break;
        }
        if (!closing_.load(std::memory_order_acquire) && end_.load(std::memory_order_acquire) && error_)
            error_(end_text());
    }

    // Thread: UI, or the stream's once its loop has ended
    std::string end_text() const {
        const char* words = pa_strerror(end_error_.load(std::memory_order_acquire));
        switch (loss_.load(std::memory_order_acquire)) {
            case StreamLoss::Server: return fmt::format("the connection to the PulseAudio server ended ({})", words);
            case StreamLoss::Device: return fmt::format("the PulseAudio server ended the stream ({})", words);
            case StreamLoss::Stream: break;
        }
        return fmt::format("the PulseAudio stream failed ({})", words);
    }

    // The stream has ended on its own, having lost `loss`.
    // Thread: the stream's (its loop's callbacks)
    void end(StreamLoss loss) noexcept {
        if (closing_.load(std::memory_order_acquire) || end_.load(std::memory_order_acquire)) return;
        end_error_.store(pa_context_errno(connection_.context()), std::memory_order_release);
        loss_.store(loss, std::memory_order_release);
        end_.store(true, std::memory_order_release);
    }

    static void on_context_state(pa_context* context, void* user) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) static_cast<PulseStream*>(user)->end(StreamLoss::Server);
    }

    // A stream the server ends while the connection stays (it was killed):
    // its device went away and no other took it over.
    static void on_stream_state(pa_stream* stream, void* user) {
        auto& self = *static_cast<PulseStream*>(user);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED) return;
        if (!self.connection_.good()) self.end(StreamLoss::Server);
        else if (pa_context_errno(self.connection_.context()) == PA_ERR_KILLED) self.end(StreamLoss::Device);
        else self.end(StreamLoss::Stream);
    }

    static void on_underflow(pa_stream*, void* user) {
        static_cast<PulseStream*>(user)->underflows_.fetch_add(1, std::memory_order_relaxed);
    }

    static void on_write(pa_stream*, std::size_t bytes, void* user) { static_cast<PulseStream*>(user)->write(bytes); }
    static void on_read(pa_stream*, std::size_t, void* user) { static_cast<PulseStream*>(user)->read(); }

    // Fills `bytes` of the server's buffer (whole frames) through the data
    // callback, in place.
    // Thread: the stream's (audio)
    void write(std::size_t bytes) noexcept {
        cycles_.fetch_add(1, std::memory_order_relaxed);
        while (bytes >= frame_bytes_) {
            void* data = nullptr;
            std::size_t n = bytes;
            if (pa_stream_begin_write(stream_, &data, &n) < 0 || !data) return;
            n -= n % frame_bytes_;
            if (n == 0) {
                pa_stream_cancel_write(stream_);
                return;
            }
            const std::size_t samples = n / sample_bytes_;
            switch (format_) {
                case SampleFormat::I16:
                    (*output_)(OutputBuffer(std::span(static_cast<std::int16_t*>(data), samples)));
                    break;
                case SampleFormat::I32:
                    (*output_)(OutputBuffer(std::span(static_cast<std::int32_t*>(data), samples)));
                    break;
                default: (*output_)(OutputBuffer(std::span(static_cast<float*>(data), samples))); break;
            }
            if (pa_stream_write(stream_, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
            bytes -= std::min(bytes, n);
        }
    }

    // Hands the data callback what the server recorded (whole samples), in place.
    // Thread: the stream's (audio)
    void read() noexcept {
        cycles_.fetch_add(1, std::memory_order_relaxed);
        while (pa_stream_readable_size(stream_) > 0) {
            const void* data = nullptr;
            std::size_t n = 0;
            if (pa_stream_peek(stream_, &data, &n) < 0 || n == 0) return;
            if (data) {  // none: a hole in the recording, left out
                const std::size_t samples = n / sample_bytes_;
                switch (format_) {
                    case SampleFormat::I16:
                        (*input_)(InputBuffer(std::span(static_cast<const std::int16_t*>(data), samples)));
                        break;
                    case SampleFormat::I32:
                        (*input_)(InputBuffer(std::span(static_cast<const std::int32_t*>(data), samples)));
                        break;
                    default: (*input_)(InputBuffer(std::span(static_cast<const float*>(data), samples))); break;
                }
            }
            pa_stream_drop(stream_);
        }
    }

    const SampleFormat format_;
    const std::uint32_t channels_;
    StreamErrorCallback error_;
    std::unique_ptr<OutputCallback> output_;
    std::unique_ptr<InputCallback> input_;
    // After the callbacks: gone before them.
    Connection connection_;
    pa_stream* stream_ = nullptr;
    std::size_t frame_bytes_ = 1;
    std::size_t sample_bytes_ = 1;
    std::thread thread_;
    std::atomic<bool> closing_{false};
    std::atomic<bool> played_{false};
    std::atomic<bool> end_{false};
    std::atomic<StreamLoss> loss_{StreamLoss::Stream};
    std::atomic<int> end_error_{0};
    std::atomic<std::uint64_t> underflows_{0};
    std::atomic<std::uint64_t> cycles_{0};
};

}  // namespace

PulseLook look_at_pulse_server() {
    const auto deadline = Clock::now() + PULSE_ANSWER_LIMIT;
    PulseLook look;
    Connection connection;
    look.outcome = connection.connect(deadline, look.failure);
    if (look.outcome != PulseLook::Outcome::Answered) return look;
    Gathered g;
    pa_context* context = connection.context();
    pa_operation* asked[] = {pa_context_get_server_info(context, &on_server_info, &g),
                             pa_context_get_sink_info_list(context, &on_sink_info, &g),
                             pa_context_get_source_info_list(context, &on_source_info, &g)};
    const bool all = std::all_of(std::begin(asked), std::end(asked), [](pa_operation* op) { return op != nullptr; });
    const bool answered =
        all && connection.run_until(deadline, [&] { return g.server_done && g.sinks_done && g.sources_done; });
    for (pa_operation* op : asked) {
        if (!op) continue;
        if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
        pa_operation_unref(op);
    }
    if (!answered) {
        look.outcome = connection.good() ? PulseLook::Outcome::NotAnswering : PulseLook::Outcome::Unreachable;
        look.failure = connection.good() ? std::string(PULSE_NOT_ANSWERING)
                                         : fmt::format("the PulseAudio server cannot be reached ({})",
                                                       pa_strerror(pa_context_errno(context)));
        return look;
    }
    PulseServerView& view = look.view;
    const std::size_t sinks = g.sinks.size();
    view.devices = std::move(g.sinks);
    view.devices.insert(view.devices.end(), std::make_move_iterator(g.sources.begin()),
                        std::make_move_iterator(g.sources.end()));
    view.default_sink = place_of(view.devices, 0, sinks, g.default_sink);
    view.default_source = place_of(view.devices, sinks, view.devices.size(), g.default_source);
    return look;
}

const std::vector<std::uint32_t>& pulse_stream_rates() {
    static const std::vector<std::uint32_t> rates{8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 192000};
    return rates;
}

Result<std::unique_ptr<AudioStream>> build_pulse_stream(const PulseDevice& device, StreamConfig config,
                                                        SampleFormat format, std::unique_ptr<OutputCallback> output,
                                                        std::unique_ptr<InputCallback> input,
                                                        StreamErrorCallback error) {
    if ((output != nullptr) != device.sink)
        return Error{device.sink ? "the PulseAudio device is an output" : "the PulseAudio device is an input"};
    auto stream = std::make_unique<PulseStream>(format, std::max<std::uint32_t>(config.channels, 1), std::move(error),
                                                std::move(output), std::move(input));
    if (Status opened = stream->open(device, config.rate); !opened) return opened.failure();
    std::unique_ptr<AudioStream> out = std::move(stream);
    return out;
}

}  // namespace quill
