/*
 * Opens an input device and feeds its samples to the engine through a stereo ring.
 * open_audio_input finds the device, settles rate and format, and splits the ring: the producer
 * moves into the resampler owned by the stream's callback, the consumer goes back to the caller.
 * From then on push runs on the audio thread and alone touches the resampler's phase and previous
 * frame, which carry over from one buffer to the next.
 */
#include "audio/audio_input.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "audio/audio_devices.hpp"
#include "audio/audio_stream_errors.hpp"

namespace quill {

template <StreamSample T>
void InputResampler::push(std::span<const T> buffer) noexcept {
    // A channel count of 0 would never advance `start`, so it counts as 1.
    const std::size_t c = std::max<std::uint64_t>(channels, 1);
    for (std::size_t start = 0; start < buffer.size(); start += c) {
        const std::size_t len = std::min(c, buffer.size() - start);
        StereoFrame frame;
        frame.left = from_device_sample(buffer[start]);
        frame.right = len >= 2 ? from_device_sample(buffer[start + 1]) : frame.left;
        // Emits the engine frames lying between `previous` and `frame`. From 24000 Hz to 48000 Hz
        // the step is 0.5, giving two frames, at phases 0 and 0.5; from 96000 Hz it is 2.0, so
        // every second input frame gives none.
        while (phase < 1.0) {
            const auto p = float(phase);
            (void)ring.push(StereoFrame{previous.left + (frame.left - previous.left) * p,
                                        previous.right + (frame.right - previous.right) * p});
            phase += step;
        }
        // Keeps the fraction past this input frame, so the spacing stays even across frames and
        // buffers.
        phase -= 1.0;
        previous = frame;
    }
}

// The template body is in this source file, so each stream format needs its instantiation here to
// match the header's extern declarations.
template void InputResampler::push(std::span<const std::int16_t>) noexcept;
template void InputResampler::push(std::span<const std::int32_t>) noexcept;
template void InputResampler::push(std::span<const std::uint16_t>) noexcept;
template void InputResampler::push(std::span<const float>) noexcept;

DeviceConfig choose_input_config(DeviceConfig config, const std::vector<ConfigRange>& ranges,
                                 std::uint32_t engine_rate) noexcept {
    // A device reporting rate 0 would give a step of 0, and the resampler
    // would never leave its loop; no channels would give no frames.
    config.rate = std::max<std::uint32_t>(config.rate, 1);
    config.channels = std::max<std::uint32_t>(config.channels, 1);
    if (config.rate == engine_rate) return config;
    // The first fitting range wins: a 44100 Hz default with a range of 8000 to 96000 Hz opens at
    // an engine rate of 48000 Hz, making the resampling step 1.0.
    for (const ConfigRange& r : ranges) {
        if (r.format == config.format && r.min_rate <= engine_rate && r.max_rate >= engine_rate) {
            config.rate = engine_rate;
            config.channels = std::max<std::uint32_t>(r.channels, 1);
            break;
        }
    }
    return config;
}

Result<AudioInput> open_audio_input(AudioHost& host, const std::optional<std::string>& name,
                                    std::uint32_t engine_rate) {
    std::optional<AudioDevice> device;
    if (name) {
        device = find_audio_device(host, AudioDirection::Input, *name);
        if (!device) return lookup_error(host, fmt::format("no audio input device \"{}\"", *name));
    } else {
        device = host.default_input_device();
        if (!device) return lookup_error(host, "no audio input device");
    }
    std::string display = host.device_name(*device).value_or("audio input");
    if (!host.is_input(*device)) return lookup_error(host, "Device does not support input");
    auto config = host.default_input_config(*device);
    if (!config) return config.failure();

    // An engine rate of 0 would make a ring with no room and an endless step.
    engine_rate = std::max<std::uint32_t>(engine_rate, 1);
    // With no ranges this only raises zeros to 1; the device is asked for its ranges just when the
    // rates differ. If that query fails, the default configuration stays and the resampler bridges
    // the rates.
    DeviceConfig chosen = choose_input_config(*config, {}, engine_rate);
    if (chosen.rate != engine_rate) {
        if (auto ranges = host.input_ranges(*device))
            chosen = choose_input_config(*config, *ranges, engine_rate);
    }
    if (!is_stream_format(chosen.format))
        return Error{fmt::format("unsupported input format {}", sample_format_name(chosen.format))};

    // Sized in engine frames, so the ring holds one second.
    auto [producer, consumer] = new_stereo(engine_rate);
    InputResampler resampler{std::move(producer), 0.0, StereoFrame{},
                             double(chosen.rate) / double(engine_rate), chosen.channels};
    auto callback = make_input_callback(
        [state = std::move(resampler)](auto buffer) mutable noexcept { state.push(buffer); });
    auto stream = host.build_input_stream(*device, StreamConfig{chosen.channels, chosen.rate},
                                          chosen.format, std::move(callback),
                                          stream_error_callback(StreamRole::Input));
    if (!stream) return stream.failure();
    if (auto played = (*stream)->play(); !played) return played.failure();
    return AudioInput{std::move(*stream), std::move(consumer), std::move(display)};
}

}  // namespace quill
