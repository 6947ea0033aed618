// Look-up tables and the two power-of-two approximations of the six-operator
// FM voice. The approximations are part of its sound: envelope times and
// operator levels go through them, never through a power function.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "treska/utils/pitch.hpp"
#include "util/num.hpp"

namespace quill::treska {

// Semitones of each coarse frequency value: 0 is an octave down, c is 12 log2(c).
inline const std::array<float, 32> FM_COARSE_SEMITONES = [] {
    std::array<float, 32> t{};
    t[0] = -12.0f;
    for (int c = 1; c < 32; ++c) t[c] = static_cast<float>(12.0 * std::log2(static_cast<double>(c)));
    return t;
}();

// (i / 16)^(1/3): the velocity response.
inline const std::array<float, 17> FM_VELOCITY_CURVE = [] {
    std::array<float, 17> t{};
    for (int i = 0; i <= 16; ++i) t[i] = static_cast<float>(std::cbrt(i / 16.0));
    return t;
}();

inline constexpr std::array<float, 4> FM_AMP_MOD_SENSITIVITY = {0.0f, 0.2588f, 0.4274f, 1.0f};
inline constexpr std::array<float, 8> FM_PITCH_MOD_SENSITIVITY = {
    0.0f, 0.078125f, 0.15625f, 0.257812f, 0.429688f, 0.71875f, 1.19531f, 2.0f};

// 2^floor(e) x (1 + frac(e)) straight from the float's bit pattern. Below
// 2^-127 the result is 0.
inline float fast_pow2(float e) noexcept {
    const auto bits = sat_cast<std::uint32_t>((e + 127.0f) * 8388608.0f);
    return std::bit_cast<float>(bits < 0x7F800000u ? bits : 0x7F800000u);
}

// 2^x with a quadratic mantissa: 2^i x (1 + f (0.6565 + 0.3435 f)).
inline float pow2_approx(float x) noexcept {
    const float i = std::floor(x);
    const float f = x - i;
    const float mantissa = 1.0f + f * (0.6565f + 0.3435f * f);
    const std::int64_t bits = std::int64_t{std::bit_cast<std::int32_t>(mantissa)} +
                              std::int64_t{sat_cast<std::int32_t>(i)} * 8388608;
    if (bits <= 0) return 0.0f;
    if (bits >= 0x7F800000) return std::bit_cast<float>(0x7F800000u);
    return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
}

// 2^(s / 12) over a wide range: the pitch tables after folding s into
// -120..120 by steps of 120 semitones (a factor 1024 each).
inline float wide_semitones_to_ratio(float s) noexcept {
    s = clamp_nan(s, -1200.0f, 1200.0f);
    float factor = 1.0f;
    while (s > 120.0f) {
        s -= 120.0f;
        factor *= 1024.0f;
    }
    while (s < -120.0f) {
        s += 120.0f;
        factor *= 1.0f / 1024.0f;
    }
    return factor * semitones_to_ratio(s);
}

}  // namespace quill::treska
