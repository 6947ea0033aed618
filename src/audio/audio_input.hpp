// The audio input and the USB input: each device callback takes the device's
// first two channels as stereo frames (a mono device is doubled), resamples
// them linearly from the device's rate to the engine's and pushes them into a
// ring of one second that the engine reads once per block.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "audio/audio_device_layer.hpp"
#include "audio/audio_samples.hpp"
#include "engine/engine_command.hpp"
#include "engine/stereo_frame.hpp"
#include "util/result.hpp"

namespace quill {

// The input callback's state.
struct InputResampler {
    StereoProducer ring;
    double phase = 0.0;       // between `previous` and the next input frame
    StereoFrame previous{};
    double step = 1.0;        // device rate ÷ engine rate
    std::uint64_t channels = 1;

    // The data callback, one instance per stream format. Each input frame (the
    // last may be short) yields the output frames that fall between the
    // previous input frame and it; a full ring drops them.
    // Thread: audio
    template <StreamSample T>
    void push(std::span<const T> buffer) noexcept;
};

extern template void InputResampler::push(std::span<const std::int16_t>) noexcept;
extern template void InputResampler::push(std::span<const std::int32_t>) noexcept;
extern template void InputResampler::push(std::span<const std::uint16_t>) noexcept;
extern template void InputResampler::push(std::span<const float>) noexcept;

// What the App keeps of an open input. `consumer` goes to the engine with
// SetInputRing or SetUsbInRing.
struct AudioInput {
    std::unique_ptr<AudioStream> stream;
    StereoConsumer consumer;
    std::string device_name;  // "audio input" when the layer gives none
};

// The rate and channel count an input opens with: the default configuration's
// (a rate or channel count of 0 counts as 1), unless its rate differs from
// `engine_rate` and a range of the same format covers `engine_rate`: then the
// engine rate with that range's channel count.
DeviceConfig choose_input_config(DeviceConfig config, const std::vector<ConfigRange>& ranges,
                                 std::uint32_t engine_rate) noexcept;

// Opens the input device named `name`, or the default input device without a
// name. On failure the error text: "no audio input device \"NAME\"", "no audio
// input device", "Device does not support input", "unsupported input format
// {}" or the device layer's text (its words for not answering in time, too,
// where it did not tell of the device).
// Thread: UI
Result<AudioInput> open_audio_input(AudioHost& host, const std::optional<std::string>& name,
                                    std::uint32_t engine_rate);

}  // namespace quill
