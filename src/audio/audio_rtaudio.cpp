#include "audio/audio_rtaudio.hpp"
#include "audio/audio_jack.hpp"
#include "audio/pulse_server.hpp"
#include "audio/jack_client.hpp"
#include "audio/jack_openings.hpp"
#include "util/time_limits.hpp"

#include <RtAudio.h>
#include <alsa/asoundlib.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quill {

namespace {

// ---- the formats a device offers ------------------------------------------

struct FormatBit {
    SampleFormat format;
    RtAudioFormat bit;
};

// The stream formats RtAudio can run, best first.
constexpr std::array<FormatBit, 3> OFFERED_FORMATS = {{
    {SampleFormat::F32, RTAUDIO_FLOAT32},
    {SampleFormat::I32, RTAUDIO_SINT32},
    {SampleFormat::I16, RTAUDIO_SINT16},
}};

std::vector<SampleFormat> offered_formats(RtAudioFormat native) {
    std::vector<SampleFormat> out;
    for (const auto& f : OFFERED_FORMATS) {
        if ((native & f.bit) != 0) out.push_back(f.format);
    }
    if (out.empty()) out.push_back(SampleFormat::F32);  // RtAudio converts
    return out;
}

std::optional<RtAudioFormat> rtaudio_format(SampleFormat format) {
    for (const auto& f : OFFERED_FORMATS) {
        if (f.format == format) return f.bit;
    }
    return std::nullopt;
}

constexpr std::uint32_t MAX_DEFAULT_CHANNELS = 2;

// What a probe of one device found.
struct DeviceProbe {
    std::string name;
    unsigned outputChannels = 0;
    unsigned inputChannels = 0;
    std::vector<unsigned> sampleRates;
    unsigned preferredSampleRate = 0;
    RtAudioFormat nativeFormats = 0;
    bool isDefaultOutput = false;
    bool isDefaultInput = false;
};

DeviceProbe probe_of(const RtAudio::DeviceInfo& info) {
    return DeviceProbe{info.name,          info.outputChannels,      info.inputChannels,
                       info.sampleRates,   info.preferredSampleRate, info.nativeFormats,
                       info.isDefaultOutput, info.isDefaultInput};
}

Result<std::uint32_t> default_rate(const DeviceProbe& info) {
    if (info.preferredSampleRate > 0) return std::uint32_t(info.preferredSampleRate);
    const auto& rates = info.sampleRates;
    if (std::find(rates.begin(), rates.end(), 48000u) != rates.end()) return 48000u;
    if (!rates.empty()) return std::uint32_t(*std::max_element(rates.begin(), rates.end()));
    return Error{"the audio device reports no sample rate"};
}

// ---- error callbacks --------------------------------------------------------
//
// RtAudio's error callback carries no user data, so each open stream takes one
// slot of a fixed table, and the slot's own callback forwards to it.

class RtAudioStream;

constexpr std::size_t ERROR_SLOTS = 16;
std::array<std::atomic<RtAudioStream*>, ERROR_SLOTS> error_sinks{};

std::optional<std::size_t> claim_error_slot(RtAudioStream* stream) noexcept {
    for (std::size_t i = 0; i < ERROR_SLOTS; ++i) {
        RtAudioStream* expected = nullptr;
        if (error_sinks[i].compare_exchange_strong(expected, stream, std::memory_order_acq_rel))
            return i;
    }
    return std::nullopt;
}

template <std::size_t I>
void forward_error(RtAudioError::Type type, const std::string& text);

template <std::size_t... I>
constexpr std::array<RtAudioErrorCallback, ERROR_SLOTS> error_forwarders(
    std::index_sequence<I...>) {
    return {&forward_error<I>...};
}

// ---- streams ----------------------------------------------------------------

class RtAudioStream final : public AudioStream {
public:
    RtAudioStream(SampleFormat format, std::uint32_t channels, StreamErrorCallback error,
                  std::unique_ptr<OutputCallback> output, std::unique_ptr<InputCallback> input)
        : format_(format),
          channels_(channels),
          error_(std::move(error)),
          output_(std::move(output)),
          input_(std::move(input)) {}

    ~RtAudioStream() override {
        closing_.store(true, std::memory_order_release);
        if (rt_) {
            try {
                if (rt_->isStreamRunning()) rt_->abortStream();
                if (rt_->isStreamOpen()) rt_->closeStream();
            } catch (const std::exception&) {
                // Dropping never fails; the device is released with rt_ below.
            }
            rt_.reset();  // no callback runs after this
        }
        if (slot_) error_sinks[*slot_].store(nullptr, std::memory_order_release);
    }

    // Opens the stream on the device at `index` of the host's device list
    // (as of its last look-up of devices); never on JACK (audio/audio_jack.hpp)
    // or PulseAudio (audio/pulse_server.hpp).
    Status open(RtAudio::Api api, unsigned index, std::uint32_t rate) {
        const auto bits = rtaudio_format(format_);
        if (!bits) {
            return Error{
                fmt::format("unsupported sample format {}", sample_format_name(format_))};
        }
        slot_ = claim_error_slot(this);
        if (!slot_) return Error{"too many audio streams are open"};
        static constexpr auto FORWARDERS =
            error_forwarders(std::make_index_sequence<ERROR_SLOTS>{});
        try {
            rt_ = std::make_unique<RtAudio>(api);
            rt_->showWarnings(false);
            RtAudio::StreamParameters params;
            params.deviceId = index;
            params.nChannels = channels_;
            params.firstChannel = 0;
            RtAudio::StreamOptions options;
            options.streamName = AUDIO_CLIENT_NAME;
            unsigned frames = RTAUDIO_BUFFER_FRAMES;
            const bool output = output_ != nullptr;
            rt_->openStream(output ? &params : nullptr, output ? nullptr : &params, *bits, rate,
                            &frames, output ? &on_output : &on_input, this, &options,
                            FORWARDERS[*slot_]);
        } catch (const std::exception& e) {
            return Error{e.what()};
        }
        return {};
    }

    Status play() override {
        if (!rt_) return Error{"the audio stream is not open"};
        start_error_.clear();
        capture_thread_.store(std::this_thread::get_id(), std::memory_order_release);
        try {
            rt_->startStream();
        } catch (const std::exception& e) {
            capture_thread_.store({}, std::memory_order_release);
            return Error{e.what()};
        }
        capture_thread_.store({}, std::memory_order_release);
        if (!start_error_.empty()) return Error{start_error_};
        if (!rt_->isStreamRunning()) return Error{"the audio stream did not start"};
        played_.store(true, std::memory_order_release);
        return {};
    }

    // RtAudio stops a stream itself after a failure it reports as an error
    // (not a warning): it is no longer running, though nobody here stopped
    // it.
    std::optional<std::string> ended() const override {
        if (!rt_ || !played_.load(std::memory_order_acquire) || closing_.load(std::memory_order_acquire))
            return std::nullopt;
        if (rt_->isStreamRunning()) return std::nullopt;
        if (end_state_.load(std::memory_order_acquire) == END_TEXT_KEPT) return std::string(end_text_.data());
        return std::string("the audio system stopped the stream");
    }

    std::optional<std::uint64_t> cycles() const noexcept override {
        if (!played_.load(std::memory_order_acquire)) return std::nullopt;
        return callbacks_.load(std::memory_order_relaxed);
    }

    std::uint64_t underflows() const noexcept override {
        return underflows_.load(std::memory_order_relaxed);
    }

    // An error reported by RtAudio: during play() it becomes play()'s result,
    // later it goes to the stream's error callback.
    // Thread: any
    void report_error(RtAudioError::Type type, const std::string& text) {
        if (closing_.load(std::memory_order_acquire) || type == RtAudioError::DEBUG_WARNING) return;
        if (capture_thread_.load(std::memory_order_acquire) == std::this_thread::get_id()) {
            start_error_ = text;
            return;
        }
        // Once the stream has ended, what it reports after adds nothing.
        if (end_state_.load(std::memory_order_acquire) != NO_END_TEXT) return;
        // A warning that a device repeats at each buffer is said once while
        // it repeats.
        const std::size_t said = std::hash<std::string>{}(text);
        if (type == RtAudioError::WARNING && last_warning_.exchange(said, std::memory_order_acq_rel) == said) return;
        if (type != RtAudioError::WARNING) keep_end_text(text);
        if (error_) error_(text);
    }

private:
    // The first stopping error's text, kept for ended() without a lock or an
    // allocation (the device layer may report it from its audio thread).
    // Thread: any
    void keep_end_text(const std::string& text) noexcept {
        int expected = NO_END_TEXT;
        if (!end_state_.compare_exchange_strong(expected, END_TEXT_WRITTEN, std::memory_order_acq_rel)) return;
        const std::size_t n = std::min(text.size(), end_text_.size() - 1);
        std::memcpy(end_text_.data(), text.data(), n);
        end_text_[n] = '\0';
        end_state_.store(END_TEXT_KEPT, std::memory_order_release);
    }

    // RtAudio's data callbacks: one interleaved buffer of `frames` frames, on
    // RtAudio's own thread. RtAudio plays on ALSA alone here (on JACK and on
    // PulseAudio the streams are the program's own clients), and ends that
    // thread by joining it, never by a cancel.
    // Thread: audio
    static int on_output(void* out, void*, unsigned frames, double, RtAudioStreamStatus status,
                         void* user) {
        auto& s = *static_cast<RtAudioStream*>(user);
        s.callbacks_.fetch_add(1, std::memory_order_relaxed);
        if ((status & RTAUDIO_OUTPUT_UNDERFLOW) != 0)
            s.underflows_.fetch_add(1, std::memory_order_relaxed);
        if (out == nullptr) return 0;
        const std::size_t n = std::size_t(frames) * s.channels_;
        switch (s.format_) {
            case SampleFormat::I16:
                (*s.output_)(OutputBuffer(std::span(static_cast<std::int16_t*>(out), n)));
                break;
            case SampleFormat::I32:
                (*s.output_)(OutputBuffer(std::span(static_cast<std::int32_t*>(out), n)));
                break;
            case SampleFormat::F32:
                (*s.output_)(OutputBuffer(std::span(static_cast<float*>(out), n)));
                break;
            default: break;
        }
        return 0;
    }

    static int on_input(void*, void* in, unsigned frames, double, RtAudioStreamStatus,
                        void* user) {
        auto& s = *static_cast<RtAudioStream*>(user);
        s.callbacks_.fetch_add(1, std::memory_order_relaxed);
        if (in == nullptr) return 0;
        const std::size_t n = std::size_t(frames) * s.channels_;
        switch (s.format_) {
            case SampleFormat::I16:
                (*s.input_)(InputBuffer(std::span(static_cast<const std::int16_t*>(in), n)));
                break;
            case SampleFormat::I32:
                (*s.input_)(InputBuffer(std::span(static_cast<const std::int32_t*>(in), n)));
                break;
            case SampleFormat::F32:
                (*s.input_)(InputBuffer(std::span(static_cast<const float*>(in), n)));
                break;
            default: break;
        }
        return 0;
    }

    const SampleFormat format_;
    const std::uint32_t channels_;
    StreamErrorCallback error_;
    std::unique_ptr<OutputCallback> output_;
    std::unique_ptr<InputCallback> input_;
    // After the callbacks: reset first by the destructor, which stops them.
    std::unique_ptr<RtAudio> rt_;
    std::optional<std::size_t> slot_;
    std::atomic<std::uint64_t> underflows_{0};
    std::atomic<bool> closing_{false};
    std::atomic<std::thread::id> capture_thread_{};
    std::string start_error_;
    std::atomic<bool> played_{false};
    std::atomic<std::uint64_t> callbacks_{0};  // data callbacks so far
    static constexpr int NO_END_TEXT = 0, END_TEXT_WRITTEN = 1, END_TEXT_KEPT = 2;
    std::atomic<int> end_state_{NO_END_TEXT};
    std::array<char, 256> end_text_{};
    std::atomic<std::size_t> last_warning_{0};  // the hash of the last warning said
};

template <std::size_t I>
void forward_error(RtAudioError::Type type, const std::string& text) {
    if (auto* stream = error_sinks[I].load(std::memory_order_acquire))
        stream->report_error(type, text);
}

// ---- ALSA's own messages ------------------------------------------------------
//
// The ALSA library prints what it finds wrong while it is probed (no sound
// card, a configuration it cannot read) straight to standard error. While the
// host looks for an audio system those lines are held; they are printed only
// when no system has a device (once per process), and dropped when another
// system serves.

std::mutex held_alsa_mutex;
std::vector<std::string>* held_alsa_lines = nullptr;  // under held_alsa_mutex; none: not holding
std::atomic<bool> alsa_lines_shown{false};

void hold_alsa_line(const char* file, int line, const char* function, int err, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string out = fmt::format("ALSA lib {}:{}:({}) {}", file ? file : "", line, function ? function : "", text);
    if (err != 0) out += fmt::format(": {}", snd_strerror(err));
    std::lock_guard lock(held_alsa_mutex);
    if (held_alsa_lines && held_alsa_lines->size() < 256) held_alsa_lines->push_back(std::move(out));
}

// Holds ALSA's messages for its lifetime; release() gives them out.
class HeldAlsaLines {
public:
    HeldAlsaLines() {
        std::lock_guard lock(held_alsa_mutex);
        held_alsa_lines = &lines_;
        snd_lib_error_set_handler(&hold_alsa_line);
    }
    ~HeldAlsaLines() { release(); }
    HeldAlsaLines(const HeldAlsaLines&) = delete;
    HeldAlsaLines& operator=(const HeldAlsaLines&) = delete;

    std::vector<std::string> release() {
        std::lock_guard lock(held_alsa_mutex);
        if (held_alsa_lines == &lines_) {
            snd_lib_error_set_handler(nullptr);  // ALSA's own again
            held_alsa_lines = nullptr;
        }
        return std::move(lines_);
    }

private:
    std::vector<std::string> lines_;
};

// ---- the host ---------------------------------------------------------------

// The systems the host tries, in order: a sound server first, so that when
// one serves the others are never probed.
constexpr std::array<RtAudio::Api, 3> SYSTEMS = {RtAudio::UNIX_JACK, RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA};

RtAudio::Api rtaudio_api(AudioBackend backend) {
    switch (backend) {
        case AudioBackend::Any: return RtAudio::UNSPECIFIED;
        case AudioBackend::Jack: return RtAudio::UNIX_JACK;
        case AudioBackend::Pulse: return RtAudio::LINUX_PULSE;
        case AudioBackend::Alsa: return RtAudio::LINUX_ALSA;
    }
    return RtAudio::UNSPECIFIED;
}

RtAudio::Api rtaudio_api(SoundSystem system) {
    switch (system) {
        case SoundSystem::Jack: return RtAudio::UNIX_JACK;
        case SoundSystem::Pulse: return RtAudio::LINUX_PULSE;
        case SoundSystem::Alsa: return RtAudio::LINUX_ALSA;
    }
    return RtAudio::UNSPECIFIED;
}

bool compiled(RtAudio::Api api) {
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), api) != apis.end();
}

// Each look-up of devices (the list, or a default device once the host's
// first look-up is used) counts the devices anew; a device is probed when it
// is first asked about and its answer kept until the next look-up. With a
// sound server every count and every probe is a connection to it, so opening
// the main output at start-up costs one count and one probe. On PulseAudio a
// look-up is one look at the server (audio/pulse_server.hpp), which tells
// every device at once; RtAudio is not asked there.
class RtAudioHost final : public AudioHost {
public:
    explicit RtAudioHost(AudioBackend backend) : backend_(backend) { choose(true, std::nullopt); }

    void rescan(std::optional<SoundSystem> only) override { choose(false, only); }

    // On PulseAudio: a server that does not answer, or has no output. On
    // JACK: a server that did not let the last look open its client in time.
    std::optional<Error> unavailable() override {
        if (chosen_ && api_ == RtAudio::UNIX_JACK) return jack_failure_;
        if (!chosen_ || api_ != RtAudio::LINUX_PULSE) return std::nullopt;
        if (pulse_failure_) return pulse_failure_;
        const bool output = std::any_of(pulse_.begin(), pulse_.end(), [](const PulseDevice& d) { return d.sink; });
        if (!output) return no_device_error(PULSE_NO_OUTPUT);
        return std::nullopt;
    }

    std::optional<SoundSystem> system() override {
        if (!chosen_) return std::nullopt;
        switch (api_) {
            case RtAudio::UNIX_JACK: return SoundSystem::Jack;
            case RtAudio::LINUX_PULSE: return SoundSystem::Pulse;
            case RtAudio::LINUX_ALSA: return SoundSystem::Alsa;
            default: return std::nullopt;
        }
    }

    std::optional<AudioDevice> default_output_device() override {
        return default_device(&DeviceProbe::isDefaultOutput, &DeviceProbe::outputChannels);
    }
    std::optional<AudioDevice> default_input_device() override {
        return default_device(&DeviceProbe::isDefaultInput, &DeviceProbe::inputChannels);
    }

    Result<std::vector<AudioDevice>> devices() override {
        if (!chosen_) return Error{failure_};
        refresh();
        if (pulse_failure_) return *pulse_failure_;
        std::vector<AudioDevice> out;
        for (std::size_t i = 0; i < probes_.size(); ++i) out.push_back(AudioDevice{i});
        return out;
    }

    std::optional<std::string> device_name(AudioDevice device) override {
        auto i = info(device);
        if (!i || i->name.empty()) return std::nullopt;
        return i->name;
    }

    bool is_output(AudioDevice device) override {
        auto i = info(device);
        return i && i->outputChannels > 0;
    }
    bool is_input(AudioDevice device) override {
        auto i = info(device);
        return i && i->inputChannels > 0;
    }

    Result<DeviceConfig> default_output_config(AudioDevice device) override {
        return default_config(device, true);
    }
    Result<DeviceConfig> default_input_config(AudioDevice device) override {
        return default_config(device, false);
    }
    Result<std::vector<ConfigRange>> output_ranges(AudioDevice device) override {
        return ranges(device, true);
    }
    Result<std::vector<ConfigRange>> input_ranges(AudioDevice device) override {
        return ranges(device, false);
    }

    Result<std::unique_ptr<AudioStream>> build_output_stream(
        AudioDevice device, StreamConfig config, SampleFormat format,
        std::unique_ptr<OutputCallback> data, StreamErrorCallback error) override {
        return build(device, config, format, std::move(data), nullptr, std::move(error));
    }

    Result<std::unique_ptr<AudioStream>> build_input_stream(
        AudioDevice device, StreamConfig config, SampleFormat format,
        std::unique_ptr<InputCallback> data, StreamErrorCallback error) override {
        return build(device, config, format, nullptr, std::move(data), std::move(error));
    }

private:
    // Takes the first system (of SYSTEMS, or the backend or the system asked
    // for) that has a device; without any, the last one tried, with no
    // devices. A PulseAudio server that answers is taken whatever it has: a
    // server without an output says so (unavailable()) and is looked at again
    // at the next rescan, as one that answers late. `first`: the host's look
    // at start-up, the one whose failure is worth ALSA's own reasons (the
    // later looks of a program waiting for its sound server to come back
    // would repeat them).
    void choose(bool first, std::optional<SoundSystem> only) {
        chosen_ = false;
        query_.reset();
        probes_.clear();
        pulse_.clear();
        pulse_failure_.reset();
        jack_failure_.reset();
        fresh_ = false;
        failure_ = "no audio system is available";
        auto api = rtaudio_api(backend_);
        if (only) {
            if (api != RtAudio::UNSPECIFIED && api != rtaudio_api(*only)) {
                failure_ = fmt::format("no {} here", sound_system_name(*only));
                return;
            }
            api = rtaudio_api(*only);
        }
        if (api != RtAudio::UNSPECIFIED && !usable(api)) {
            failure_ = fmt::format("no {} support", RtAudio::getApiDisplayName(api));
            return;
        }
        HeldAlsaLines alsa;
        for (const RtAudio::Api a : SYSTEMS) {
            if ((api != RtAudio::UNSPECIFIED && a != api) || !usable(a)) continue;
            if (a == RtAudio::LINUX_PULSE) {
                PulseLook look = look_at_pulse_server();
                if (look.outcome == PulseLook::Outcome::Unreachable) {
                    failure_ = std::move(look.failure);
                    continue;
                }
                query_.reset();
                api_ = a;
                chosen_ = true;
                take(std::move(look));
                break;
            }
            try {
                auto rt = std::make_unique<RtAudio>(a);
                rt->showWarnings(false);
                const unsigned n = count_on(*rt, a);
                query_ = std::move(rt);
                api_ = a;
                chosen_ = true;
                probes_.assign(n, std::nullopt);
                // A JACK server that did not open the look's client in time
                // runs: it is the system, and does not answer yet.
                if (n > 0 || jack_failure_) break;
            } catch (const std::exception& e) {
                failure_ = e.what();
            }
        }
        fresh_ = true;
        std::vector<std::string> lines = alsa.release();
        // No system has a device: ALSA's reasons are worth reading, once.
        if (first && probes_.empty() && !lines.empty() && !alsa_lines_shown.exchange(true)) {
            for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
        }
    }

    // PulseAudio is the program's own (audio/pulse_server.hpp); the others
    // are RtAudio's, when it was built with them.
    static bool usable(RtAudio::Api api) { return api == RtAudio::LINUX_PULSE || compiled(api); }

    // What a look at the PulseAudio server found becomes the devices, each
    // known at once.
    void take(PulseLook look) {
        pulse_failure_.reset();
        if (look.outcome == PulseLook::Outcome::NotAnswering) pulse_failure_ = not_answering_error(std::move(look.failure));
        else if (look.outcome == PulseLook::Outcome::Unreachable) pulse_failure_ = unreachable_error(std::move(look.failure));
        else if (look.outcome != PulseLook::Outcome::Answered) pulse_failure_ = Error{std::move(look.failure)};
        const PulseServerView& view = look.view;
        pulse_ = view.devices;
        probes_.clear();
        for (std::size_t i = 0; i < pulse_.size(); ++i) {
            const PulseDevice& d = pulse_[i];
            DeviceProbe probe;
            probe.name = d.description;
            (d.sink ? probe.outputChannels : probe.inputChannels) = d.channels;
            const auto& rates = pulse_stream_rates();
            probe.sampleRates.assign(rates.begin(), rates.end());
            probe.preferredSampleRate = d.rate;
            // The server converts from each of them.
            probe.nativeFormats = RTAUDIO_FLOAT32 | RTAUDIO_SINT32 | RTAUDIO_SINT16;
            probe.isDefaultOutput = view.default_sink == i;
            probe.isDefaultInput = view.default_source == i;
            probes_.emplace_back(std::move(probe));
        }
    }

    // RtAudio's count of the devices of `api`. On JACK it opens a client of
    // its own: one that the server did not open in time leaves no devices and
    // jack_failure_ set.
    unsigned count_on(RtAudio& rt, RtAudio::Api api) {
        jack_failure_.reset();
        const JackOpening opening(api == RtAudio::UNIX_JACK);
        const unsigned n = opening.may_open() ? rt.getDeviceCount() : 0;
        if (opening.late() && n == 0) jack_failure_ = not_answering_error(JACK_NOT_STARTED_IN_TIME);
        return n;
    }

    unsigned count() {
        try {
            return query_ ? count_on(*query_, api_) : 0;
        } catch (const std::exception&) {
            return 0;
        }
    }

    // Counts the devices anew; each is probed again when asked about. On
    // PulseAudio, looks at the server again.
    void refresh() {
        fresh_ = false;
        if (api_ == RtAudio::LINUX_PULSE) take(look_at_pulse_server());
        else probes_.assign(count(), std::nullopt);
    }

    // The first device that says it is the default, as RtAudio finds it, but
    // from the probes kept: each device is probed only until the default is
    // found (with JACK, the first device). Where none says so, the first that
    // has channels of the direction (`channels`): a device that can play for
    // an output, one that can record for an input; none when no device can.
    std::optional<AudioDevice> default_device(bool DeviceProbe::*is_default, unsigned DeviceProbe::*channels) {
        if (!chosen_) return std::nullopt;
        // The count made when the host chose its system serves the first
        // look-up; later ones count again.
        if (fresh_) fresh_ = false;
        else refresh();
        for (std::size_t i = 0; i < probes_.size(); ++i) {
            auto probe = info(AudioDevice{i});
            if (probe && (*probe).*is_default && (*probe).*channels > 0) return AudioDevice{i};
        }
        for (std::size_t i = 0; i < probes_.size(); ++i) {
            auto probe = info(AudioDevice{i});
            if (probe && (*probe).*channels > 0) return AudioDevice{i};
        }
        return std::nullopt;
    }

    Result<DeviceProbe> info(AudioDevice device) {
        if (!chosen_) return Error{failure_};
        if (device.id >= probes_.size()) return Error{"the audio device is gone"};
        auto& kept = probes_[device.id];
        if (!kept) {
            if (!query_) return Error{"the audio device cannot be probed"};
            try {
                const JackOpening opening(api_ == RtAudio::UNIX_JACK);
                if (!opening.may_open()) return not_answering_error(JACK_NOT_STARTED_IN_TIME);
                const auto found = query_->getDeviceInfo(static_cast<unsigned>(device.id));
                // A probe whose client the server did not open in time is
                // made again at the next look.
                if (!found.probed && opening.late()) return not_answering_error(JACK_NOT_STARTED_IN_TIME);
                if (found.probed) kept.emplace(probe_of(found));
                else kept.emplace(Error{"the audio device cannot be probed"});
            } catch (const std::exception& e) {
                kept.emplace(Error{e.what()});
            }
        }
        return *kept;
    }

    Result<DeviceConfig> default_config(AudioDevice device, bool output) {
        auto i = info(device);
        if (!i) return Error{i.error()};
        const unsigned channels = output ? i->outputChannels : i->inputChannels;
        if (channels == 0)
            return Error{output ? "the audio device has no output channels"
                                : "the audio device has no input channels"};
        auto rate = default_rate(*i);
        if (!rate) return Error{rate.error()};
        return DeviceConfig{*rate, std::min(channels, MAX_DEFAULT_CHANNELS),
                            offered_formats(i->nativeFormats).front()};
    }

    Result<std::vector<ConfigRange>> ranges(AudioDevice device, bool output) {
        auto i = info(device);
        if (!i) return Error{i.error()};
        const unsigned channels =
            std::min(output ? i->outputChannels : i->inputChannels, MAX_DEFAULT_CHANNELS);
        std::vector<ConfigRange> out;
        if (channels == 0) return out;
        for (const unsigned r : i->sampleRates) {
            for (const SampleFormat f : offered_formats(i->nativeFormats))
                out.push_back(ConfigRange{f, channels, r, r});
        }
        return out;
    }

    Result<std::unique_ptr<AudioStream>> build(AudioDevice device, StreamConfig config,
                                               SampleFormat format,
                                               std::unique_ptr<OutputCallback> output,
                                               std::unique_ptr<InputCallback> input,
                                               StreamErrorCallback error) {
        if (format == SampleFormat::U16)
            return Error{"unsigned 16-bit streams are not available on this system"};
        auto i = info(device);
        if (!i) return Error{i.error()};
        // RtAudio's JACK streams stop for good when the server changes its
        // buffer size: on JACK the program's own client plays.
        if (api_ == RtAudio::UNIX_JACK)
            return build_jack_stream(i->name, config, format, std::move(output), std::move(input), std::move(error));
        if (api_ == RtAudio::LINUX_PULSE)
            return build_pulse_stream(pulse_[device.id], config, format, std::move(output), std::move(input),
                                      std::move(error));
        auto stream = std::make_unique<RtAudioStream>(
            format, std::max<std::uint32_t>(config.channels, 1), std::move(error),
            std::move(output), std::move(input));
        if (auto opened = stream->open(api_, unsigned(device.id), config.rate); !opened)
            return Error{opened.error()};
        std::unique_ptr<AudioStream> out = std::move(stream);
        return out;
    }

    AudioBackend backend_;
    bool chosen_ = false;  // a system is in use: api_
    std::unique_ptr<RtAudio> query_;  // RtAudio on it (JACK, ALSA)
    RtAudio::Api api_ = RtAudio::UNSPECIFIED;
    // By device id, as of the last look-up of devices; each probed when first asked about.
    std::vector<std::optional<Result<DeviceProbe>>> probes_;
    // On PulseAudio: the server's devices by device id, as of the last look;
    // why that look found none, when the server did not answer in time.
    std::vector<PulseDevice> pulse_;
    std::optional<Error> pulse_failure_;
    // On JACK: the last count's client was not opened in time.
    std::optional<Error> jack_failure_;
    bool fresh_ = false;  // the count made by choose() is not used yet
    std::string failure_ = "no audio system is available";
};

}  // namespace

std::unique_ptr<AudioHost> make_rtaudio_host(AudioBackend backend) {
    return std::make_unique<RtAudioHost>(backend);
}

}  // namespace quill
