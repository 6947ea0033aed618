/*
 * Plays the engine's stereo frames on a second output device that runs at its own rate.
 * open_usb_output finds the device, makes a ring, moves its consumer into a UsbOutReader inside
 * the stream callback and hands the producer back with the playing stream. On each callback fill
 * reads the ring by linear interpolation, and step trims the reading speed so that the ring stays
 * near its target level although the two clocks drift.
 */
#include "audio/usb_output.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "audio/audio_devices.hpp"
#include "audio/audio_stream_errors.hpp"
#include "util/num.hpp"

namespace quill {

// The lower bounds of 1 keep the divisions here and in fill from dividing by zero. smoothed is
// initialised from target, so target must be declared before it.
UsbOutReader::UsbOutReader(StereoConsumer consumer, std::uint32_t engine_rate,
                           std::uint32_t device_rate, std::uint32_t stream_channels) noexcept
    : ring(std::move(consumer)),
      base_step(double(engine_rate) / double(std::max<std::uint32_t>(device_rate, 1))),
      target(USB_FILL_TARGET_SECONDS * double(engine_rate)),
      smoothed(target),
      channels(std::max<std::uint32_t>(stream_channels, 1)) {}

// Engine frames to advance per device frame: 48000 to 44100 gives a base of about 1.088. A ring at
// 1.5 times its target has deviation 0.5 and adds half of USB_MAX_STEP_CORRECTION; a ring below
// target slows the reading.
double UsbOutReader::step() const noexcept {
    const double deviation = target > 0.0 ? (smoothed - target) / target : 0.0;
    return base_step * (1.0 + USB_MAX_STEP_CORRECTION * clamp_nan(deviation, -1.0, 1.0));
}

template <StreamSample T>
void UsbOutReader::fill(std::span<T> buffer) noexcept {
    auto fill = double(ring.size());
    if (!started) {
        if (fill < target) {
            write_device_silence(buffer);
            return;
        }
        started = true;
        smoothed = fill;
    }
    // The small correction in step would drain a large surplus slowly, so the oldest frames are
    // dropped at once, back to the target.
    if (fill > USB_FILL_DROP_FACTOR * target) {
        const auto excess = sat_cast<std::uint64_t>(fill - target);
        for (std::uint64_t k = 0; k < excess; ++k) {
            if (!ring.pop()) break;
        }
        smoothed = target;
    }
    fill = double(ring.size());
    smoothed += (fill - smoothed) * USB_FILL_SMOOTHING;
    const double s = step();

    const std::size_t frames = buffer.size() / channels;
    for (std::size_t f = 0; f < frames; ++f) {
        // With a step of 1.088 most device frames take one engine frame and some take two, hence a
        // loop.
        while (phase >= 1.0) {
            auto next = ring.pop();
            if (!next) {
                // The ring ran dry: the rest is silence, and playing resumes only once the ring is
                // back at its target. phase stays at 1 or more, so the resumed reading begins with
                // a pop.
                started = false;
                write_device_silence(buffer.subspan(f * channels));
                return;
            }
            previous = current;
            current = *next;
            phase -= 1.0;
        }
        const auto p = float(phase);
        write_device_frame(buffer.subspan(f * channels, channels),
                           StereoFrame{previous.left + (current.left - previous.left) * p,
                                       previous.right + (current.right - previous.right) * p});
        phase += s;
    }
}

// The template's body is in this file alone, so other files can link only to these sample types.
template void UsbOutReader::fill(std::span<std::int16_t>) noexcept;
template void UsbOutReader::fill(std::span<std::int32_t>) noexcept;
template void UsbOutReader::fill(std::span<std::uint16_t>) noexcept;
template void UsbOutReader::fill(std::span<float>) noexcept;

Result<UsbOutput> open_usb_output(AudioHost& host, std::string_view name,
                                  std::uint32_t engine_rate) {
    const auto device = find_audio_device(host, AudioDirection::Output, name);
    if (!device) return lookup_error(host, missing_output_device(name));
    std::string display = audio_device_name(host, *device);
    if (!host.is_output(*device)) return lookup_error(host, "Device does not support output");
    auto config = host.default_output_config(*device);
    if (!config) return config.failure();
    const std::uint32_t channels = std::max<std::uint32_t>(config->channels, 1);
    const std::uint32_t rate = std::max<std::uint32_t>(config->rate, 1);
    if (!is_stream_format(config->format)) {
        return Error{
            fmt::format("unsupported sample format {}", sample_format_name(config->format))};
    }

    // An engine rate of 0 would make a ring with no room at all.
    engine_rate = std::max<std::uint32_t>(engine_rate, 1);
    auto [producer, consumer] = new_stereo(engine_rate);
    auto callback = make_output_callback(
        [reader = UsbOutReader(std::move(consumer), engine_rate, rate, channels)](
            auto buffer) mutable noexcept { reader.fill(buffer); });
    auto stream = host.build_output_stream(*device, StreamConfig{channels, rate}, config->format,
                                           std::move(callback),
                                           stream_error_callback(StreamRole::UsbOutput));
    if (!stream) return stream.failure();
    if (auto played = (*stream)->play(); !played) return played.failure();
    return UsbOutput{std::move(*stream), std::move(producer), std::move(display)};
}

}  // namespace quill
