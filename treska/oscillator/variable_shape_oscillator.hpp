// A band-limited oscillator whose wave slides from triangle (waveshape 0)
// through saw (0.5) to a pulse of variable width (1), with optional hard sync
// of its (slave) phase to a master phase. Steps and kinks of the naive wave
// are corrected at their exact sub-sample position; the output is one sample
// late so that a correction can reach into the following sample.
#pragma once

#include <cstddef>

#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {

class VariableShapeOscillator {
public:
    void init(float master_phase = 0.0f) noexcept {
        master_phase_ = master_phase;
        slave_phase_ = 0.0f;
        next_sample_ = 0.0f;
        previous_pw_ = 0.5f;
        master_frequency_ = 0.0f;
        slave_frequency_ = 0.01f;
        pw_ = 0.5f;
        waveshape_ = 0.0f;
        high_ = false;
    }

    // Synced to the master frequency; writes the bipolar wave. Frequencies in
    // cycles per sample.
    void render(float master_frequency, float frequency, float pw, float waveshape, float* out,
                std::size_t size) noexcept {
        run<true>(master_frequency, frequency, pw, waveshape, size,
                  [out](std::size_t i, float value, float, float) { out[i] = 2.0f * value - 1.0f; });
    }

    // Free running: no master phase and no reset.
    void render_free(float frequency, float pw, float waveshape, float* out,
                     std::size_t size) noexcept {
        run<false>(0.0f, frequency, pw, waveshape, size,
                   [out](std::size_t i, float value, float, float) { out[i] = 2.0f * value - 1.0f; });
    }

    // The oscillator core. For each sample it calls emit(index, unipolar
    // band-limited value, master phase, ramped pulse width).
    template <bool Sync, typename Emit>
    void run(float master_frequency, float frequency, float pw, float waveshape, std::size_t size,
             Emit&& emit) noexcept;

    float master_phase() const noexcept { return master_phase_; }
    float slave_phase() const noexcept { return slave_phase_; }

private:
    struct Shape {
        float pw, slope_up, slope_down, square_amount, triangle_amount;

        float naive(float p) const noexcept {
            const float square = p < pw ? 0.0f : 1.0f;
            const float triangle = p < pw ? p * slope_up : 1.0f - (p - pw) * slope_down;
            float v = p + (square - p) * square_amount;
            return v + (triangle - v) * triangle_amount;
        }
    };

    float master_phase_ = 0.0f;
    float slave_phase_ = 0.0f;
    float next_sample_ = 0.0f;
    float previous_pw_ = 0.5f;
    float master_frequency_ = 0.0f;
    float slave_frequency_ = 0.01f;
    float pw_ = 0.5f;
    float waveshape_ = 0.0f;
    bool high_ = false;
};

template <bool Sync, typename Emit>
void VariableShapeOscillator::run(float master_frequency, float frequency, float pw,
                                  float waveshape, std::size_t size, Emit&& emit) noexcept {
    pw = frequency >= 0.25f ? 0.5f : clamp_nan(pw, 2.0f * frequency, 1.0f - 2.0f * frequency);
    ParameterInterpolator master_fm(master_frequency_,
                                    Sync ? fmin_nan(master_frequency, 0.25f) : master_frequency_, size);
    ParameterInterpolator slave_fm(slave_frequency_, fmin_nan(frequency, 0.25f), size);
    ParameterInterpolator pwm(pw_, pw, size);
    ParameterInterpolator waveshape_m(waveshape_, waveshape, size);

    float next_sample = next_sample_;
    for (std::size_t i = 0; i < size; ++i) {
        const float master_f = master_fm.next();
        const float slave_f = slave_fm.next();
        Shape shape;
        shape.pw = pwm.next();
        const float w = waveshape_m.next();
        shape.square_amount = fmax_nan(w - 0.5f, 0.0f) * 2.0f;
        shape.triangle_amount = fmax_nan(1.0f - 2.0f * w, 0.0f);
        shape.slope_up = 1.0f / shape.pw;
        shape.slope_down = 1.0f / (1.0f - shape.pw);
        const float step = (shape.slope_up + shape.slope_down) * slave_f * shape.triangle_amount;

        float this_sample = next_sample;
        float next = 0.0f;
        bool reset = false;
        bool transition = false;
        float reset_time = 0.0f;

        if constexpr (Sync) {
            master_phase_ += master_f;
            if (master_phase_ >= 1.0f) {
                master_phase_ -= 1.0f;
                reset_time = master_phase_ / master_f;
                reset = true;
                float p = slave_phase_ + (1.0f - reset_time) * slave_f;
                if (p >= 1.0f) {
                    p -= 1.0f;
                    transition = true;
                } else if (!high_ && p >= shape.pw) {
                    transition = true;
                }
                const float v = shape.naive(p);
                this_sample -= v * this_blep_sample(reset_time);
                next -= v * next_blep_sample(reset_time);
            }
        }

        slave_phase_ += slave_f;
        if (!reset || transition) {
            // Each pass either stops or takes one cycle off the phase; the
            // negated comparisons also stop on a NaN phase.
            for (;;) {
                if (!high_) {
                    if (!(slave_phase_ >= shape.pw)) break;
                    const float t =
                        (slave_phase_ - shape.pw) / (previous_pw_ - shape.pw + slave_f);
                    this_sample += shape.square_amount * this_blep_sample(t) -
                                   step * this_integrated_blep_sample(t);
                    next += shape.square_amount * next_blep_sample(t) -
                            step * next_integrated_blep_sample(t);
                    high_ = true;
                }
                if (!(slave_phase_ >= 1.0f)) break;
                slave_phase_ -= 1.0f;
                const float t = slave_phase_ / slave_f;
                this_sample += step * this_integrated_blep_sample(t) -
                               (1.0f - shape.triangle_amount) * this_blep_sample(t);
                next += step * next_integrated_blep_sample(t) -
                        (1.0f - shape.triangle_amount) * next_blep_sample(t);
                high_ = false;
            }
        }

        if (reset) {
            slave_phase_ = reset_time * slave_f;
            high_ = false;
        }

        next += shape.naive(slave_phase_);
        next_sample = next;
        previous_pw_ = shape.pw;
        emit(i, this_sample, master_phase_, shape.pw);
    }
    next_sample_ = next_sample;
}

}  // namespace quill::treska
