// The engine's parameter laws for times and frequencies, and the one-pole
// coefficient of the effects.
#pragma once

#include <cmath>
#include <numbers>

namespace quill {

// 20 Hz .. 20 kHz over a parameter position 0..127 (fractional positions
// allowed).
inline float param_frequency(float v) noexcept { return 20.0f * std::pow(1000.0f, v / 127.0f); }

// Envelope times: 0.5 ms .. 10 s over 0..127, in seconds.
inline float param_time(float v) noexcept { return 0.0005f * std::pow(20000.0f, v / 127.0f); }

// The coefficient of a one-pole low-pass at `hz`: s += (x - s) * c.
inline float one_pole_coef(float hz, float rate) noexcept {
    return 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * hz / rate);
}

}  // namespace quill
