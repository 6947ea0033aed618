/*
 * Runs two phases per sample, a master that only times resets and a slave whose upper half is the
 * high level of the square. A master wrap is handled first, because it decides whether slave edges
 * in the same sample still count. Each edge splits its correction between the current sample and
 * next_sample_, so output lags by one sample.
 */
#include "treska/oscillator/sync_square_oscillator.hpp"

#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {

float sync_square_ratio(float duty) noexcept {
    if (duty < 0.5f) return 0.98f * duty + 0.51f;
    const float d = duty - 0.5f;
    // Duty 0.75 gives 16 * 0.0625 + 1 = 2, so the slave completes two cycles per master cycle.
    return 16.0f * d * d + 1.0f;
}

void SyncSquareOscillator::render(float frequency, float duty, float* out,
                                  std::size_t size) noexcept {
    const float ratio = sync_square_ratio(duty);
    ParameterInterpolator master(master_frequency_, fmin_nan(frequency, 0.25f), size);
    ParameterInterpolator slave(slave_frequency_, fmin_nan(frequency * ratio, 0.25f), size);

    for (std::size_t i = 0; i < size; ++i) {
        const float mf = master.next();
        const float sf = slave.next();
        float this_sample = next_sample_;
        float next = 0.0f;
        const float m = master_phase_ + mf;
        const float s = slave_phase_ + sf;

        bool reset = false;
        float reset_time = 0.0f;
        bool transition = true;
        if (m >= 1.0f) {
            reset = true;
            master_phase_ = m - 1.0f;
            // This is the fraction of the sample left after the wrap: mf = 0.1 and m = 1.02 give
            // 0.2. The slave therefore ran for 0.8 of the sample before the reset, and p is its
            // phase at that moment.
            reset_time = master_phase_ / mf;
            float p = slave_phase_ + (1.0f - reset_time) * sf;
            const bool wrapped = p >= 1.0f;
            if (wrapped) p -= 1.0f;
            const float v = p < 0.5f ? 0.0f : 1.0f;
            this_sample -= v * this_blep_sample(reset_time);
            next -= v * next_blep_sample(reset_time);
            // Slave edges count only if they came before the reset. Otherwise the block below is
            // skipped, and the stale slave phase is overwritten by the reset.
            transition = wrapped || (!high_ && p >= 0.5f);
        } else {
            master_phase_ = m;
        }

        if (transition) {
            slave_phase_ = s;
            if (!high_ && s >= 0.5f) {
                high_ = true;
                const float t = (s - 0.5f) / sf;
                this_sample += this_blep_sample(t);
                next += next_blep_sample(t);
            }
            while (high_ && slave_phase_ >= 1.0f) {
                slave_phase_ -= 1.0f;
                float t = slave_phase_ / sf;
                this_sample -= this_blep_sample(t);
                next -= next_blep_sample(t);
                if (slave_phase_ < 0.5f) {
                    high_ = false;
                    break;
                }
                t = (slave_phase_ - 0.5f) / sf;
                this_sample += this_blep_sample(t);
                next += next_blep_sample(t);
            }
        }

        if (reset) {
            // The slave restarts from 0 at the wrap, so it has covered only the remaining part of
            // the sample.
            slave_phase_ = reset_time * sf;
            high_ = false;
        }

        out[i] = 2.0f * this_sample - 1.0f;
        next_sample_ = (slave_phase_ < 0.5f ? 0.0f : 1.0f) + next;
    }
}

}  // namespace quill::treska
