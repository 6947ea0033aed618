// Conversions between the engine's 32-bit float samples and the four stream
// formats, and the writing of one stereo frame into an interleaved device frame.
// All of them run on device threads: no allocation, no exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "audio/audio_device_layer.hpp"
#include "engine/stereo_frame.hpp"
#include "util/num.hpp"

namespace quill {

template <class T>
concept StreamSample = std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t> ||
                       std::is_same_v<T, std::uint16_t> || std::is_same_v<T, float>;

// The stream format of a sample type.
template <StreamSample T>
constexpr SampleFormat stream_format_of() noexcept {
    if constexpr (std::is_same_v<T, std::int16_t>) return SampleFormat::I16;
    if constexpr (std::is_same_v<T, std::int32_t>) return SampleFormat::I32;
    if constexpr (std::is_same_v<T, std::uint16_t>) return SampleFormat::U16;
    return SampleFormat::F32;
}

// A float sample in a device format:
//   f32  as is
//   i32  x × 2^31, truncated toward zero, saturated; NaN gives 0
//   i16  x × 2^15, truncated toward zero, saturated to −32768..32767; NaN gives 0
//   u16  the i16 value with its top bit flipped
template <StreamSample T>
constexpr T to_device_sample(float x) noexcept {
    if constexpr (std::is_same_v<T, float>) {
        return x;
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return sat_cast<std::int32_t>(x * 2147483648.0f);
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
        return sat_cast<std::int16_t>(x * 32768.0f);
    } else {
        const auto s = static_cast<std::uint16_t>(sat_cast<std::int16_t>(x * 32768.0f));
        return static_cast<std::uint16_t>(s ^ 0x8000u);
    }
}

// The silence of a device format: 0, or 0x8000 for u16.
template <StreamSample T>
constexpr T device_zero() noexcept {
    if constexpr (std::is_same_v<T, std::uint16_t>) return 0x8000;
    return T{0};
}

// A device sample as a float:
//   f32 as is, i32 x × 2^−31, i16 x × 2^−15, u16 (x − 32768) × 2^−15
template <StreamSample T>
constexpr float from_device_sample(T x) noexcept {
    if constexpr (std::is_same_v<T, float>) {
        return x;
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return static_cast<float>(x) * (1.0f / 2147483648.0f);
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
        return static_cast<float>(x) * (1.0f / 32768.0f);
    } else {
        return static_cast<float>(static_cast<std::int32_t>(x) - 32768) * (1.0f / 32768.0f);
    }
}

// Writes one stereo frame into an interleaved frame of frame.size() channels:
// mono gets (left + right) × 0.5, stereo left and right, further channels the
// format's silence.
template <StreamSample T>
inline void write_device_frame(std::span<T> frame, StereoFrame v) noexcept {
    if (frame.size() == 1) {
        frame[0] = to_device_sample<T>((v.left + v.right) * 0.5f);
        return;
    }
    if (frame.size() < 2) return;
    frame[0] = to_device_sample<T>(v.left);
    frame[1] = to_device_sample<T>(v.right);
    for (std::size_t c = 2; c < frame.size(); ++c) frame[c] = device_zero<T>();
}

// Fills every sample of `buffer` with the format's silence.
template <StreamSample T>
inline void write_device_silence(std::span<T> buffer) noexcept {
    for (auto& s : buffer) s = device_zero<T>();
}

}  // namespace quill
