// The USB audio output: a second output device that plays the frames the
// engine routes to the USB bus. The engine pushes one stereo frame per engine
// frame into a ring; this device's callback reads the ring with a linear
// resampler whose speed follows the ring's fill, so that the two devices'
// clocks may drift apart without the ring running dry or over.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "audio/audio_device_layer.hpp"
#include "audio/audio_samples.hpp"
#include "engine/engine_command.hpp"
#include "engine/stereo_frame.hpp"
#include "util/result.hpp"

namespace quill {

// The fill the reader keeps the ring at, in seconds of engine frames.
inline constexpr double USB_FILL_TARGET_SECONDS = 0.06;
// Above this many targets the excess is dropped at once.
inline constexpr double USB_FILL_DROP_FACTOR = 4.0;
// How fast the smoothed fill follows the real one, per device buffer.
inline constexpr double USB_FILL_SMOOTHING = 0.02;
// The most the step is sped up or slowed down: ±0.5 %.
inline constexpr double USB_MAX_STEP_CORRECTION = 0.005;

// The USB output callback's state.
struct UsbOutReader {
    UsbOutReader(StereoConsumer consumer, std::uint32_t engine_rate, std::uint32_t device_rate,
                 std::uint32_t stream_channels) noexcept;

    StereoConsumer ring;
    double base_step;         // engine rate ÷ device rate
    double phase = 1.0;       // between `previous` and `current`
    StereoFrame previous{};
    StereoFrame current{};
    double target;            // fill target in frames
    double smoothed;          // smoothed fill in frames
    bool started = false;     // false: waiting for the ring to reach the target
    std::uint32_t channels;   // of the stream, at least 1

    // The resampling step for the present smoothed fill: base_step, up to
    // 0.5 % faster when the ring holds twice the target or more, up to 0.5 %
    // slower when it is empty.
    // Thread: audio
    double step() const noexcept;

    // The data callback, one instance per stream format: fills `buffer` with
    // the resampled ring, or silence while waiting.
    // Thread: audio
    template <StreamSample T>
    void fill(std::span<T> buffer) noexcept;
};

extern template void UsbOutReader::fill(std::span<std::int16_t>) noexcept;
extern template void UsbOutReader::fill(std::span<std::int32_t>) noexcept;
extern template void UsbOutReader::fill(std::span<std::uint16_t>) noexcept;
extern template void UsbOutReader::fill(std::span<float>) noexcept;

// What the App keeps of an open USB output. `producer` goes to the engine with
// SetUsbOutRing.
struct UsbOutput {
    std::unique_ptr<AudioStream> stream;
    StereoProducer producer;
    std::string device_name;  // empty when the layer gives none
};

// Opens the output device named `name` at its default configuration, with a
// ring of one second at `engine_rate`. On failure the error text: "no audio
// output device \"NAME\"", "Device does not support output", "unsupported
// sample format {}" or the device layer's text (its words for not answering
// in time, too, where it did not tell of the device).
// Thread: UI
Result<UsbOutput> open_usb_output(AudioHost& host, std::string_view name,
                                  std::uint32_t engine_rate);

}  // namespace quill
