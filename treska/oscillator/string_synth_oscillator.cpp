/*
 * Adds four phase-locked saws driven by a single phase counted in eighths of a cycle. Setup folds
 * high notes into the registration and converts it to four saw gains. The loop then corrects each
 * falling edge and emits one sample late, with next_sample_ carrying the rest across calls.
 */
#include "treska/oscillator/string_synth_oscillator.hpp"

#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {

void StringSynthOscillator::render(float frequency, const Registration& s, float gain, float* out,
                                   std::size_t size) noexcept {
    std::size_t shift = 0;
    float x = 8.0f * frequency;
    // Two slots make one octave, so halving x while shifting by 2 keeps the pitch. At frequency
    // 0.1, x goes from 0.8 to 0.4 and s[0] lands in r[2].
    while (x > 0.5f && shift <= 7) {
        x *= 0.5f;
        shift += 2;
    }
    if (shift > 7) return;

    Registration r{};
    for (std::size_t i = shift; i < r.size(); ++i) r[i] = s[i - shift];

    ParameterInterpolator fm(frequency_, x, size);
    // A square is twice its saw minus the saw an octave above, hence r[1] counts +2 here and -1 in
    // the next gain.
    ParameterInterpolator s1(saw_1_, gain * (r[0] + 2.0f * r[1]), size);
    ParameterInterpolator s2(saw_2_, gain * (r[2] - r[1] + 2.0f * r[3]), size);
    ParameterInterpolator s4(saw_4_, gain * (r[4] - r[3] + 2.0f * r[5]), size);
    ParameterInterpolator s8(saw_8_, gain * (r[6] - r[5]), size);

    for (std::size_t i = 0; i < size; ++i) {
        const float f = fm.next();
        const float a1 = s1.next();
        const float a2 = s2.next();
        const float a4 = s4.next();
        const float a8 = s8.next();

        float this_sample = next_sample_;
        float next = 0.0f;
        phase_ += f;
        const std::int32_t n = sat_cast<std::int32_t>(phase_);
        if (n != segment_) {
            float step;
            if (n >= 8) {
                phase_ -= 8.0f;
                segment_ = 0;
                step = -(a1 + a2 + a4 + a8);
            } else {
                segment_ = n;
                // Faster saws fall more often: n = 6 drops a8 and a4, n = 4 drops a2 as well, and
                // the wrap above drops all four.
                step = -a8;
                if (n % 2 == 0) step -= a4;
                if (n % 4 == 0) step -= a2;
            }
            if (step != 0.0f) {
                const float t = (phase_ - static_cast<float>(segment_)) / f;
                this_sample += step * this_blep_sample(t);
                next += step * next_blep_sample(t);
            }
        }
        const float ph = phase_;
        next += a1 * (ph - 4.0f) / 8.0f +
                a2 * (ph - static_cast<float>(segment_ & 4) - 2.0f) / 4.0f +
                a4 * (ph - static_cast<float>(segment_ & 6) - 1.0f) / 2.0f +
                a8 * (ph - static_cast<float>(segment_ & 7) - 0.5f);
        out[i] += 2.0f * this_sample;
        next_sample_ = next;
    }
}

}  // namespace quill::treska
