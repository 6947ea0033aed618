/*
 * A spectral envelope is recomputed once per render call and stored as harmonic amplitudes, which
 * three oscillator banks then ramp to over the block. Amplitudes persist between calls, so control
 * changes glide, at a speed set by the number of calls rather than samples. The low bank must run
 * before the high one, because it overwrites the buffer the other adds to.
 */
#include "treska/engine/additive_engine.hpp"

#include <algorithm>
#include <cmath>

#include "treska/utils/interpolate.hpp"
#include "treska/utils/pitch.hpp"
#include "util/num.hpp"

namespace quill::treska {

void HarmonicOscillator::render(float frequency, const float* amplitudes, float* out,
                                std::size_t size, int first_harmonic) noexcept {
    const float f = fmin_nan(frequency, 0.5f);
    // An empty block gets a step of 0 instead of a division by zero; frequency and amplitudes then
    // jump straight to their targets.
    const float step = size == 0 ? 0.0f : 1.0f / static_cast<float>(size);
    const float frequency_increment = (f - frequency_) * step;
    std::array<float, HARMONICS_PER_BANK> target{};
    std::array<float, HARMONICS_PER_BANK> increment{};
    std::array<float, HARMONICS_PER_BANK> amplitude = harmonic_amplitudes_;
    for (std::size_t j = 0; j < HARMONICS_PER_BANK; ++j) {
        const float harmonic = static_cast<float>(first_harmonic) + static_cast<float>(j);
        // Fades each harmonic as it nears half the sample rate: at 0.25 cycles per sample it is
        // halved, from 0.5 on it is zero.
        target[j] = amplitudes[j] * (1.0f - 2.0f * fmin_nan(harmonic * f, 0.5f));
        increment[j] = (target[j] - amplitude[j]) * step;
    }
    float running_frequency = frequency_;

    const float k0 = static_cast<float>(first_harmonic);
    for (std::size_t i = 0; i < size; ++i) {
        running_frequency += frequency_increment;
        phase_ += running_frequency;
        if (phase_ >= 1.0f) phase_ -= 1.0f;
        const float two_sine = 2.0f * sine(phase_);

        float previous = first_harmonic == 1 ? 1.0f : sine((k0 - 1.0f) * phase_ + 0.25f);
        float current = first_harmonic == 1 ? 0.5f * two_sine : sine(k0 * phase_);
        float sum = 0.0f;
        for (std::size_t j = 0; j < HARMONICS_PER_BANK; ++j) {
            amplitude[j] += increment[j];
            sum += amplitude[j] * current;
            // Each harmonic comes from the two before it, without another sine lookup: 1 and sin x
            // give -cos 2x, then -sin 3x. Sines and cosines alternate, which alters phases but not
            // levels.
            const float next = two_sine * current - previous;
            previous = current;
            current = next;
        }
        if (first_harmonic == 1) {
            out[i] = sum;
        } else {
            out[i] += sum;
        }
    }
    frequency_ = f;
    harmonic_amplitudes_ = target;
}

void update_amplitudes(float centre, float width, float bumps, std::span<float> group,
                       std::span<const std::size_t> positions) noexcept {
    const auto n = static_cast<float>(positions.size());
    const float margin = (1.0f / width - 1.0f) / (bumps + 1.0f);
    // The peak lies at (n - 1 + margin) * centre - margin / 2, so for a positive margin it can
    // leave the list by half a margin at either end. Centre 0.5 with 24 entries puts it at 11.5.
    const float offset = 0.5f * margin - (n - 1.0f + margin) * centre;
    // Starting above zero keeps the division below defined when all amplitudes are silent.
    float sum = 0.001f;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const float x = std::fabs(static_cast<float>(i) + offset) * width;
        const float s = sine(bumps * x + 0.25f);
        float v = 2.0f * fmax_nan(1.0f - x, 0.0f);
        v = v * v * (1.0f + s);
        const float v2 = v * v;
        float& amplitude = group[positions[i]];
        // Targets are large before normalising: at the peak v is 8 and its fourth power 4096, so
        // one step can add about 4.
        amplitude += (v2 * v2 - amplitude) * 0.001f;
        sum += amplitude;
    }
    const float normalise = 1.0f / sum;
    for (std::size_t position : positions) group[position] *= normalise;
}

void AdditiveEngine::init(float) {
    bank_low_.init();
    bank_high_.init();
    bank_aux_.init();
}

void AdditiveEngine::render(const EngineParameters& p, float* out, std::size_t out_size, float* aux,
                            std::size_t aux_size, std::uint8_t&) {
    const float f0 = note_to_frequency(p.note, p.a0);
    const float centre = p.timbre;
    const float w = (1.0f - 0.6f * p.harmonics) * p.morph;
    const float width = 1.99f * w * w * w + 0.01f;
    const float bumps = 16.0f * p.harmonics * p.harmonics;

    update_amplitudes(centre, width, bumps, amplitudes_, ADDITIVE_MAIN_HARMONICS);
    bank_low_.render(f0, &amplitudes_[0], out, out_size, 1);
    bank_high_.render(f0, &amplitudes_[12], out, out_size, 13);

    // The bank reads all twelve entries, but the list covers eight; the rest stay zero and silence
    // harmonics 5, 7, 9 and 11.
    const std::span<float> organ(amplitudes_.data() + 24, 12);
    update_amplitudes(centre, width, bumps, organ, ADDITIVE_ORGAN_HARMONICS);
    bank_aux_.render(f0, organ.data(), aux, aux_size, 1);
}

}  // namespace quill::treska
