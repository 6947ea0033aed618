// Table look-ups: linear, wrapped and Hermite interpolation, and the sine
// look-ups by phase in cycles or by 32-bit phase word.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "treska/utils/dsp_tables.hpp"
#include "treska/utils/hermite.hpp"
#include "util/num.hpp"

namespace quill::treska {

// A whole cycle of the 32-bit phase word (2^32): a frequency in cycles per
// sample times this is the word's increment.
inline constexpr float PHASE_WORD = 4294967296.0f;

// table[i] + (table[i+1] - table[i]) * frac for idx = x * size; the caller
// keeps x in [0, 1] and size at most the table length minus one.
inline float interpolate(const float* table, float x, float size) noexcept {
    const float idx = x * size;
    const std::size_t i = sat_cast<std::uint32_t>(idx);
    const float t = idx - static_cast<float>(i);
    return table[i] + (table[i + 1] - table[i]) * t;
}

// `interpolate` of the fractional part of x (truncated toward zero, clamped to [0, 1]).
inline float interpolate_wrap(const float* table, float x, float size) noexcept {
    x = clamp_nan(x - std::trunc(x), 0.0f, 1.0f);
    return interpolate(table, x, size);
}

// Four-point Hermite interpolation; i + 3 must lie inside the table.
inline float interpolate_hermite(const float* table, float x, float size) noexcept {
    const float idx = x * size;
    const std::size_t i = sat_cast<std::uint32_t>(idx);
    const float t = idx - static_cast<float>(i);
    return hermite(table[i], table[i + 1], table[i + 2], table[i + 3], t);
}

// Sine of a phase in cycles.
inline float sine(float phase) noexcept {
    return interpolate_wrap(SINE_TABLE.data(), phase, 512.0f);
}

// Sine of a 32-bit phase word (a full turn is 2^32).
inline float sine_raw(std::uint32_t phase) noexcept {
    const std::uint32_t i = phase >> 23;
    const float fraction = static_cast<float>(phase << 9) * (1.0f / 4294967296.0f);
    const float a = SINE_TABLE[i];
    return a + (SINE_TABLE[i + 1] - a) * fraction;
}

// Phase modulation `pm` in cycles, within [-32, 32), as a 32-bit phase word.
inline std::uint32_t phase_modulation_word(float pm) noexcept {
    return 64u * sat_cast<std::uint32_t>((pm + 32.0f) * 67108864.0f);
}

// Sine of a phase word shifted by a phase modulation in cycles.
inline float sine_pm(std::uint32_t phase, float pm) noexcept {
    return sine_raw(phase + phase_modulation_word(pm));
}

}  // namespace quill::treska
