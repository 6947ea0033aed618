/*
 * Blends a notched saw with a triangle, both computed from one phase that has two corners per
 * cycle: the pulse width and the wrap. The saw part jumps at a corner and needs a step correction,
 * while the triangle part only changes slope and needs an integrated one. high_ records that the
 * pulse width was already passed in this cycle.
 */
#include "treska/oscillator/variable_saw_oscillator.hpp"

#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {

void VariableSawOscillator::render(float frequency, float pw, float waveshape, float* out,
                                   std::size_t size) noexcept {
    // Each side of the corner lasts at least two samples: frequency 0.1 allows 0.2 to 0.8. At 0.25
    // the range shrinks to 0.5 alone.
    pw = frequency < 0.25f ? clamp_nan(pw, 2.0f * frequency, 1.0f - 2.0f * frequency) : 0.5f;
    ParameterInterpolator fm(frequency_, fmin_nan(frequency, 0.25f), size);
    ParameterInterpolator pwm(pw_, pw, size);
    ParameterInterpolator wm(waveshape_, waveshape, size);

    float next_sample = next_sample_;
    for (std::size_t i = 0; i < size; ++i) {
        const float f = fm.next();
        const float p = pwm.next();
        const float w = wm.next();
        const float slope_up = 1.0f / p;
        const float slope_down = 1.0f / (1.0f - p);
        // The slope changes by the sum of both slopes at a corner; f converts that to a change per
        // sample.
        const float step = (slope_up + slope_down) * f * w;

        float this_sample = next_sample;
        float next = 0.0f;
        phase_ += f;
        if (!high_ && phase_ >= p) {
            // The pulse width moves too, so the divisor is what the phase gained on it: f = 0.1
            // with a width going from 0.50 to 0.48 gives 0.12.
            const float t = (phase_ - p) / (previous_pw_ - p + f);
            // The saw part leaps from p to the held level 1.2 here, and falls from 1.2 to 0 at the
            // wrap.
            const float a = (1.2f - p) * (1.0f - w);
            this_sample += a * this_blep_sample(t) - step * this_integrated_blep_sample(t);
            next += a * next_blep_sample(t) - step * next_integrated_blep_sample(t);
            high_ = true;
        } else if (phase_ >= 1.0f) {
            phase_ -= 1.0f;
            const float t = phase_ / f;
            const float a = 1.2f * (1.0f - w);
            this_sample += step * this_integrated_blep_sample(t) - a * this_blep_sample(t);
            next += step * next_integrated_blep_sample(t) - a * next_blep_sample(t);
            high_ = false;
        }
        const float triangle = phase_ < p ? phase_ * slope_up : 1.0f - (phase_ - p) * slope_down;
        next += w * triangle + (1.0f - w) * (phase_ < p ? phase_ : 1.2f);
        next_sample = next;
        previous_pw_ = p;
        out[i] = (2.0f * this_sample - 1.0f) / 1.2f;
    }
    next_sample_ = next_sample;
}

}  // namespace quill::treska
