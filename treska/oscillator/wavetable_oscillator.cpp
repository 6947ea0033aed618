/*
 * Reads two neighbouring integrated waves at one phase, blends them, then recovers the waveform
 * from the change between successive samples. Two one-pole smoothers follow, and their state
 * carries over between calls.
 */
#include "treska/oscillator/wavetable_oscillator.hpp"

#include <cmath>

#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {

void WavetableOscillator::render(float a, float b, float c, const WaveRow& waves, float* out,
                                 std::size_t size) noexcept {
    // The floor keeps the frequency target above zero, since f is a divisor in the loop. At the
    // upper limit, 0.25, the amplitude factor below is one half.
    a = clamp_nan(a, 0.0000001f, 0.25f);
    ParameterInterpolator frequency_m(frequency_, a, size);
    // Staying just under 14 keeps w at 13 or less, so waves[w + 1] is at most the last of the 15.
    ParameterInterpolator waveform_m(waveform_, 13.9999f * clamp_nan(c, 0.0f, 1.0f), size);
    ParameterInterpolator amplitude_m(amplitude_, b * (1.0f - 2.0f * a), size);

    for (std::size_t i = 0; i < size; ++i) {
        const float f = frequency_m.next();
        const float waveform = waveform_m.next();
        const float amplitude = amplitude_m.next();
        const auto w = static_cast<std::size_t>(clamp_int<std::int32_t>(sat_cast<std::int32_t>(waveform), 0, 13));
        const float wf = waveform - static_cast<float>(w);

        phase_ += f;
        if (phase_ >= 1.0f) phase_ -= 1.0f;
        const float p = 128.0f * phase_;
        // With n up to 127, the read at n + 1 needs a 129th entry in each wave.
        const auto n = static_cast<std::size_t>(clamp_int<std::int32_t>(sat_cast<std::int32_t>(p), 0, 127));
        const float pf = p - static_cast<float>(n);

        const std::int16_t* s0 = waves[w];
        const std::int16_t* s1 = waves[w + 1];
        const float v0 = s0[n] + (static_cast<float>(s0[n + 1]) - s0[n]) * pf;
        const float v1 = s1[n] + (static_cast<float>(s1[n + 1]) - s1[n]) * pf;
        const float x = v0 + (v1 - v0) * wf;

        // The difference is scaled to the frequency before smoothing (see
        // the wavetable engine): a pitch fall leaves no overshoot behind.
        const float k = std::fmin(128.0f * f, 1.0f);
        // The difference grows with f, so dividing by f evens out the level across pitches. From f
        // = 1/128 upwards k is 1 and both smoothers pass their input through.
        lp_ += ((x - previous_) / (131072.0f * f) - lp_) * k;
        lp_ = clamp_nan(lp_, -2.0f, 2.0f);
        previous_ = x;
        lp2_ += (lp_ - lp2_) * k;
        out[i] += amplitude * lp2_;
    }
}

}  // namespace quill::treska
