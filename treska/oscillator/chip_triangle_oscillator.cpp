/*
 * Renders a triangle of 32 steps that fades into a smooth triangle as the frequency rises. Both
 * are built on a 0..15 scale from one phase, with step edges and the smooth corners corrected at
 * their sub-sample positions. Output lags by one sample through next_sample_, while step_ and
 * before_peak_ remember which edges have been passed.
 */
#include "treska/oscillator/chip_triangle_oscillator.hpp"

#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {
namespace {

// Direction of the stepped wave on entering step x: up through the first
// half, down through the second, level at the turns.
float step_direction(std::int32_t x) noexcept {
    // Steps 0 and 16 repeat the level before them, 0 and 15, so there is no edge to correct.
    if (x >= 1 && x <= 15) return 1.0f;
    if (x >= 17 && x <= 31) return -1.0f;
    return 0.0f;
}

}  // namespace

void ChipTriangleOscillator::render(float frequency, float* out, std::size_t size) noexcept {
    ParameterInterpolator fm(frequency_, fmin_nan(frequency, 0.25f), size);
    for (std::size_t i = 0; i < size; ++i) {
        const float w = fm.next();
        // Fully stepped up to 1/64 cycle per sample and fully smooth from 1/32, where a sample
        // would start to span a whole step.
        const float c = clamp_nan(64.0f * (w - 1.0f / 64.0f), 0.0f, 1.0f);
        const float smooth = 15.0f * c;
        const float stepped = 1.0f - c;
        // The triangle's slope turns by 4 per cycle at each corner, scaled here to one sample and
        // the smooth share.
        const float slope = 4.0f * w * smooth;

        float this_sample = next_sample_;
        float next = 0.0f;
        float e = phase_ + w;

        if (before_peak_ && e >= 0.5f) {
            if (slope != 0.0f) {
                const float t = (e - 0.5f) / w;
                this_sample -= slope * this_integrated_blep_sample(t);
                next -= slope * next_integrated_blep_sample(t);
            }
            before_peak_ = false;
        }

        const std::int32_t n = sat_cast<std::int32_t>(32.0f * e);
        if (n != step_) {
            // Past the end of the cycle n is 32 or more, so 33 becomes step 1.
            const std::int32_t x = n < 32 ? n : n - 32;
            const float z = step_direction(x) * stepped;
            const float e_wrapped = n >= 32 ? e - 1.0f : e;
            if (z != 0.0f) {
                // With e = 0.255 and w = 0.01, step 8 was entered 0.16 / 0.32 = 0.5 samples ago.
                const float t = (32.0f * e_wrapped - static_cast<float>(x)) / (32.0f * w);
                this_sample += z * this_blep_sample(t);
                next += z * next_blep_sample(t);
            }
            step_ = x;
            if (n >= 32) {
                if (slope != 0.0f) {
                    const float t = e_wrapped / w;
                    this_sample += slope * this_integrated_blep_sample(t);
                    next += slope * next_integrated_blep_sample(t);
                }
                // Only a wrap arms the peak again, so its corner is corrected once per cycle.
                before_peak_ = true;
                e = e_wrapped;
            }
        }

        phase_ = e;
        const float triangle = phase_ < 0.5f ? 2.0f * phase_ : 2.0f - 2.0f * phase_;
        const float level = static_cast<float>(step_ < 16 ? step_ : 31 - step_);
        next += smooth * triangle + stepped * level;

        out[i] = this_sample * (2.0f / 15.0f) - 1.0f;
        next_sample_ = next;
    }
}

}  // namespace quill::treska
