// The audio device layer: what the program needs of the system's audio service.
//
// An AudioHost lists devices, tells their names, directions and configurations,
// and builds streams on them. A stream calls its data callback on the device's
// own thread with one interleaved buffer at a time, in the sample format it was
// built for, and its error callback (on any thread) with the layer's text when
// the device fails while running. Streams stop when they are dropped.
//
// Two hosts implement it: RtAudioHost (audio_rtaudio.hpp) on the real devices
// and TestAudioHost (audio_test_host.hpp) in memory for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "audio/sound_system.hpp"
#include "engine/audio_stream.hpp"
#include "util/result.hpp"

namespace quill {

// The name the program's streams go by on a sound server (a JACK client's,
// a PulseAudio stream's).
inline constexpr const char* AUDIO_CLIENT_NAME = "Quillbeat";

// Sample formats a device may report. Streams are built only for I16, I32, U16
// and F32 (see is_stream_format).
enum class SampleFormat : std::uint8_t { I8, I16, I24, I32, U8, U16, F32, F64 };

// The layer's name of a format: "i16", "f32" and so on.
std::string_view sample_format_name(SampleFormat format) noexcept;

// True for the four formats streams are built for.
constexpr bool is_stream_format(SampleFormat f) noexcept {
    return f == SampleFormat::I16 || f == SampleFormat::I32 || f == SampleFormat::U16 ||
           f == SampleFormat::F32;
}

// A device's default configuration for one direction.
struct DeviceConfig {
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
    SampleFormat format = SampleFormat::F32;
};

// One supported configuration range: a format and channel count over a span of
// rates.
struct ConfigRange {
    SampleFormat format = SampleFormat::F32;
    std::uint32_t channels = 0;
    std::uint32_t min_rate = 0;
    std::uint32_t max_rate = 0;
};

// What a stream is built with; the buffer size is the layer's default.
struct StreamConfig {
    std::uint32_t channels = 0;
    std::uint32_t rate = 0;
};

// A device of one host: its place in the host's device list as of the last
// look-up of devices (devices() or a default device); the queries about a
// device may answer from that look-up.
struct AudioDevice {
    std::uint64_t id = 0;
    friend bool operator==(const AudioDevice&, const AudioDevice&) = default;
};

// One interleaved device buffer: frames × channels samples.
using OutputBuffer = std::variant<std::span<std::int16_t>, std::span<std::int32_t>,
                                  std::span<std::uint16_t>, std::span<float>>;
using InputBuffer = std::variant<std::span<const std::int16_t>, std::span<const std::int32_t>,
                                 std::span<const std::uint16_t>, std::span<const float>>;

// A data callback together with the state it owns. The stream calls it with
// buffers of the format it was built for only.
class OutputCallback {
public:
    using Buffer = OutputBuffer;
    virtual ~OutputCallback() = default;
    // Thread: audio
    virtual void operator()(const OutputBuffer& buffer) noexcept = 0;
};

class InputCallback {
public:
    using Buffer = InputBuffer;
    virtual ~InputCallback() = default;
    // Thread: audio
    virtual void operator()(const InputBuffer& buffer) noexcept = 0;
};

// Wraps `f`, a callable taking a span of each stream format (a generic lambda),
// as a data callback of kind `Base` (OutputCallback or InputCallback).
template <class Base, class F>
std::unique_ptr<Base> make_data_callback(F f) {
    struct Impl final : Base {
        explicit Impl(F g) : f(std::move(g)) {}
        void operator()(const typename Base::Buffer& buffer) noexcept override {
            std::visit(f, buffer);
        }
        F f;
    };
    return std::make_unique<Impl>(std::move(f));
}

template <class F>
std::unique_ptr<OutputCallback> make_output_callback(F f) {
    return make_data_callback<OutputCallback>(std::move(f));
}

template <class F>
std::unique_ptr<InputCallback> make_input_callback(F f) {
    return make_data_callback<InputCallback>(std::move(f));
}

// Called with the layer's text when a running stream fails.
// Thread: any (the layer's own)
using StreamErrorCallback = std::function<void(const std::string& text)>;

class AudioHost {
public:
    virtual ~AudioHost() = default;

    // Every query and build below runs on the user-interface thread.
    // Thread: UI

    // Why no call can succeed now, or no output can be had, when the layer
    // knows: a layer that is late to answer (a failure that is not
    // answering), or a sound server that answers without an output device,
    // says so here, where a missing device would be reported. Answers from
    // the host's last look, without asking again.
    virtual std::optional<Error> unavailable() { return std::nullopt; }

    // Runs `work` where waiting on the audio system holds no caller, and
    // returns at once: `work` gets the host to make its calls on (a whole
    // opening, say) and owns what it touches. A host whose calls never wait
    // runs it at once, on the caller's thread.
    virtual void beside(std::function<void(AudioHost& host)> work) { work(*this); }

    // Looks for the audio system anew: one that started since the host was
    // made (a sound server) is used from now on. With `only`, that system
    // alone is used from now on, with the devices it has (none while it is
    // gone): an output that stopped with its system waits for that system.
    virtual void rescan(std::optional<SoundSystem> only) { static_cast<void>(only); }

    // The system the host uses now, as its last look found it; none when it
    // uses none or cannot tell.
    virtual std::optional<SoundSystem> system() { return std::nullopt; }

    virtual std::optional<AudioDevice> default_output_device() = 0;
    virtual std::optional<AudioDevice> default_input_device() = 0;
    // Every device, in the layer's order.
    virtual Result<std::vector<AudioDevice>> devices() = 0;
    // None when the layer cannot give a name.
    virtual std::optional<std::string> device_name(AudioDevice device) = 0;
    virtual bool is_output(AudioDevice device) = 0;
    virtual bool is_input(AudioDevice device) = 0;
    virtual Result<DeviceConfig> default_output_config(AudioDevice device) = 0;
    virtual Result<DeviceConfig> default_input_config(AudioDevice device) = 0;
    virtual Result<std::vector<ConfigRange>> output_ranges(AudioDevice device) = 0;
    virtual Result<std::vector<ConfigRange>> input_ranges(AudioDevice device) = 0;

    // A stream that is built but not yet playing; `format` is one of the
    // stream formats.
    virtual Result<std::unique_ptr<AudioStream>> build_output_stream(
        AudioDevice device, StreamConfig config, SampleFormat format,
        std::unique_ptr<OutputCallback> data, StreamErrorCallback error) = 0;
    virtual Result<std::unique_ptr<AudioStream>> build_input_stream(
        AudioDevice device, StreamConfig config, SampleFormat format,
        std::unique_ptr<InputCallback> data, StreamErrorCallback error) = 0;
};

}  // namespace quill
