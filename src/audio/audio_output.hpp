// The main audio output: opens the default output device, builds the engine on
// the starting snapshot and moves it into the device's data callback, which is
// from then on the engine's real-time loop.
//
// Per device buffer the callback drains the engine's commands once, then takes
// frames from 24-frame engine blocks; a block left unfinished at the end of a
// buffer is continued by the next one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <span>

#include "audio/audio_device_layer.hpp"
#include "audio/audio_samples.hpp"
#include "engine/audio_handle.hpp"
#include "util/result.hpp"

namespace quill {

// The rate the engine prefers; a device that offers it runs at it.
inline constexpr std::uint32_t PREFERRED_ENGINE_RATE = 48000;

// The output callback's state: the engine it owns and the stream's channel
// count (at least 1).
struct EngineOutput {
    std::unique_ptr<Engine> engine;
    std::uint32_t channels = 2;
};

// The data callback, one instance per stream format: fills whole frames of
// `buffer` (a trailing partial frame stays untouched) with the engine's output,
// folded to the stream's channel count.
// Thread: audio
template <StreamSample T>
void engine_output_callback(EngineOutput& state, std::span<T> buffer) noexcept;

extern template void engine_output_callback(EngineOutput&, std::span<std::int16_t>) noexcept;
extern template void engine_output_callback(EngineOutput&, std::span<std::int32_t>) noexcept;
extern template void engine_output_callback(EngineOutput&, std::span<std::uint16_t>) noexcept;
extern template void engine_output_callback(EngineOutput&, std::span<float>) noexcept;

// The rate the main output runs at: the default configuration's rate, or
// PREFERRED_ENGINE_RATE when a range of the same format and channel count
// covers it.
std::uint32_t choose_output_rate(const DeviceConfig& config,
                                 const std::vector<ConfigRange>& ranges) noexcept;

// Opens the default output device (or the output device named
// `device_name`) and starts the engine on `initial` in its callback. On
// failure the error text (the snapshot and any engine built are dropped):
// "no audio output device" (with the name in double quotes when one was
// given), "Device does not support output", "unsupported sample format {}"
// or the device layer's text.
// Thread: UI
Result<AudioHandle> open_audio_output(AudioHost& host, std::unique_ptr<PlaySnapshot> initial,
                                      const std::optional<std::string>& device_name = std::nullopt);

}  // namespace quill
