/*
 * Renders a slope or square wave by finding where the phase crosses the pulse width or wraps
 * within a sample, and spreading a correction over that sample and the next. Output therefore runs
 * one sample late, with next_sample_ holding the pending value between iterations and blocks.
 * Phase, frequency and pulse width also carry over, so successive blocks join up.
 */
#include "treska/oscillator/band_limited_oscillator.hpp"

#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {

void BandLimitedOscillator::render(float frequency, float pw, float* out, std::size_t size,
                                   std::uint8_t shape) noexcept {
    frequency = clamp_nan(frequency, 0.000001f, 0.25f);
    // Keeps both parts of the cycle at least two samples long and the divisions by w and 1 - w
    // finite. At the top frequency of 0.25 only 0.5 remains.
    pw = clamp_nan(pw, 2.0f * frequency, 1.0f - 2.0f * frequency);
    ParameterInterpolator fm(frequency_, frequency, size);
    ParameterInterpolator pwm(pw_, pw, size);

    if (shape == static_cast<std::uint8_t>(BandLimitedShape::Slope)) {
        for (std::size_t i = 0; i < size; ++i) {
            const float f = fm.next();
            const float w = pwm.next();
            float this_sample = next_sample_;
            float next = 0.0f;
            const float p = phase_ + f;
            const bool rising = p < w;
            // Change of slope at a corner, per sample: the rise f / w plus the fall f / (1 - w).
            const float s = f * (1.0f / w + 1.0f / (1.0f - w));
            // Here high_ means rising; in the square loop it means the phase has reached w.
            if (rising != high_) {
                high_ = rising;
                const float t = (p - w) / f;
                this_sample -= s * this_integrated_blep_sample(t);
                next -= s * next_integrated_blep_sample(t);
            }
            phase_ = p;
            float naive;
            if (phase_ >= 1.0f) {
                high_ = true;
                phase_ -= 1.0f;
                const float t = phase_ / f;
                this_sample += s * this_integrated_blep_sample(t);
                next += s * next_integrated_blep_sample(t);
                naive = phase_ / w;
            } else {
                naive = high_ ? phase_ / w : 1.0f - (phase_ - w) / (1.0f - w);
            }
            out[i] = 2.0f * this_sample - 1.0f;
            next_sample_ = naive + next;
        }
        return;
    }

    for (std::size_t i = 0; i < size; ++i) {
        const float f = fm.next();
        const float w = pwm.next();
        phase_ += f;
        const bool above = phase_ >= w;
        float this_sample = next_sample_;
        float next = 0.0f;
        if (above != high_) {
            high_ = above;
            // Fraction of a sample since the crossing: phase 0.52, w 0.5 and f 0.05 give 0.4.
            const float t = (phase_ - w) / f;
            this_sample += this_blep_sample(t);
            next += next_blep_sample(t);
        }
        if (phase_ >= 1.0f) {
            high_ = false;
            phase_ -= 1.0f;
            const float t = phase_ / f;
            this_sample -= this_blep_sample(t);
            next -= next_blep_sample(t);
        }
        out[i] = 2.0f * this_sample - 1.0f;
        next_sample_ = (phase_ < w ? 0.0f : 1.0f) + next;
    }
}

}  // namespace quill::treska
