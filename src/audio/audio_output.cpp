/*
 * Turns a device's default configuration into a running stream whose data callback owns the
 * engine. Opening settles device, channels, rate and format first, then builds the engine at that
 * rate, moves it into the callback and starts the stream. From then on the caller holds just the
 * handle, while the callback drains commands and renders blocks as the device asks for frames.
 */
#include "audio/audio_output.hpp"

#include <fmt/format.h>

#include <utility>

#include "audio/audio_devices.hpp"
#include "audio/audio_stream_errors.hpp"
#include "dsp/flush_denormals.hpp"

namespace quill {

template <StreamSample T>
void engine_output_callback(EngineOutput& state, std::span<T> buffer) noexcept {
    ScopedFlushDenormals ftz;
    Engine& engine = *state.engine;
    engine.drain_commands();
    const std::size_t channels = state.channels;
    const std::size_t frames = buffer.size() / channels;
    for (std::size_t f = 0; f < frames; ++f) {
        // A block is rendered only once the last one is used up, so frame_index carries over
        // between buffers. With 24-frame blocks and frame_index at 24, a 64-frame buffer renders
        // three blocks and stops at index 16; the next buffer starts with the 8 frames left.
        if (engine.frame_index >= BLOCK_FRAMES) engine.process_block();
        const auto i = engine.frame_index++;
        write_device_frame(buffer.subspan(f * channels, channels),
                           StereoFrame{engine.out_left[i], engine.out_right[i]});
    }
}

// The template's body is visible only in this file, so a further sample type needs a line here and
// its extern twin in the header.
template void engine_output_callback(EngineOutput&, std::span<std::int16_t>) noexcept;
template void engine_output_callback(EngineOutput&, std::span<std::int32_t>) noexcept;
template void engine_output_callback(EngineOutput&, std::span<std::uint16_t>) noexcept;
template void engine_output_callback(EngineOutput&, std::span<float>) noexcept;

std::uint32_t choose_output_rate(const DeviceConfig& config,
                                 const std::vector<ConfigRange>& ranges) noexcept {
    if (config.rate == PREFERRED_ENGINE_RATE) return config.rate;
    // For a 44100 Hz F32 stereo default, an F32 stereo range of 44100 to 96000 gives 48000, while
    // an I16 range with the same limits is passed over.
    for (const ConfigRange& r : ranges) {
        if (r.format == config.format && r.channels == config.channels &&
            r.min_rate <= PREFERRED_ENGINE_RATE && r.max_rate >= PREFERRED_ENGINE_RATE)
            return PREFERRED_ENGINE_RATE;
    }
    return config.rate;
}

Result<AudioHandle> open_audio_output(AudioHost& host, std::unique_ptr<PlaySnapshot> initial,
                                      const std::optional<std::string>& device_name) {
    const auto device = device_name ? find_audio_device(host, AudioDirection::Output, *device_name)
                                    : host.default_output_device();
    if (!device)
        return lookup_error(host, device_name ? missing_output_device(*device_name) : "no audio output device");
    std::string name = host.device_name(*device).value_or("audio device");
    if (!host.is_output(*device)) return lookup_error(host, "Device does not support output");
    auto config = host.default_output_config(*device);
    if (!config) return config.failure();
    // A device that reports no channels or no rate gets one of each, so that
    // the callback never divides by zero and the engine never runs at 0 Hz.
    DeviceConfig chosen = *config;
    chosen.channels = std::max<std::uint32_t>(chosen.channels, 1);
    chosen.rate = std::max<std::uint32_t>(chosen.rate, 1);
    if (chosen.rate != PREFERRED_ENGINE_RATE) {
        // A failed range query is not fatal: the stream keeps the default rate.
        if (auto ranges = host.output_ranges(*device))
            chosen.rate = choose_output_rate(chosen, *ranges);
    }
    if (!is_stream_format(chosen.format)) {
        return Error{
            fmt::format("unsupported sample format {}", sample_format_name(chosen.format))};
    }

    // The engine and the stream below must get the same chosen.rate, or pitch and tempo would be
    // off.
    auto link = connect_engine(std::move(initial), chosen.rate, COMMAND_RING_CAPACITY, true);
    auto callback = make_output_callback(
        [state = EngineOutput{std::move(link.engine), chosen.channels}](
            auto buffer) mutable noexcept { engine_output_callback(state, buffer); });
    auto stream = host.build_output_stream(*device, StreamConfig{chosen.channels, chosen.rate},
                                           chosen.format, std::move(callback),
                                           stream_error_callback(StreamRole::MainOutput));
    if (!stream) return stream.failure();
    // The callback may already be running before the handle is filled in below.
    if (auto played = (*stream)->play(); !played) return played.failure();

    AudioHandle handle = std::move(link.handle);
    handle.device_name = std::move(name);
    handle.stream = std::move(*stream);
    return handle;
}

}  // namespace quill
