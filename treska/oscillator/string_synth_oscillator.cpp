#include "treska/oscillator/string_synth_oscillator.hpp"

#include <cmath>

#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {

void StringSynthOscillator::render(float a, const OrganRegistration& s, float gain, float* out,
                                   std::size_t size) noexcept {
    std::size_t k = 0;
    float x = 8.0f * a;
    while (x > 0.5f && k <= 7) {
        x *= 0.5f;
        k += 2;
    }
    if (k > 7 || !(x > 0.0f)) return;
    OrganRegistration r{};
    for (std::size_t i = k; i < r.size(); ++i) r[i] = s[i - k];

    ParameterInterpolator frequency_m(frequency_, x, size);
    ParameterInterpolator saw_1_m(saw_1_, gain * (r[0] + 2.0f * r[1]), size);
    ParameterInterpolator saw_2_m(saw_2_, gain * (r[2] - r[1] + 2.0f * r[3]), size);
    ParameterInterpolator saw_4_m(saw_4_, gain * (r[4] - r[3] + 2.0f * r[5]), size);
    ParameterInterpolator saw_8_m(saw_8_, gain * (r[6] - r[5]), size);

    for (std::size_t i = 0; i < size; ++i) {
        const float f = frequency_m.next();
        const float saw_1 = saw_1_m.next();
        const float saw_2 = saw_2_m.next();
        const float saw_4 = saw_4_m.next();
        const float saw_8 = saw_8_m.next();

        float this_sample = next_sample_;
        float next = 0.0f;
        phase_ += f;
        const std::int32_t n = sat_cast<std::int32_t>(phase_);
        if (n != segment_) {
            float step;
            if (n >= 8) {
                phase_ -= 8.0f;
                segment_ = 0;
                step = -(saw_1 + saw_2 + saw_4 + saw_8);
            } else {
                segment_ = n;
                step = -saw_8;
                if ((n & 1) == 0) step -= saw_4;
                if ((n & 3) == 0) step -= saw_2;
            }
            if (step != 0.0f) {
                const float t = (phase_ - static_cast<float>(segment_)) / f;
                this_sample += step * this_blep_sample(t);
                next += step * next_blep_sample(t);
            }
        }
        next += saw_1 * (phase_ - 4.0f) * 0.125f +
                saw_2 * (phase_ - static_cast<float>(segment_ & 4) - 2.0f) * 0.25f +
                saw_4 * (phase_ - static_cast<float>(segment_ & 6) - 1.0f) * 0.5f +
                saw_8 * (phase_ - static_cast<float>(segment_ & 7) - 0.5f);
        out[i] += 2.0f * this_sample;
        next_sample_ = next;
    }
}

}  // namespace quill::treska
