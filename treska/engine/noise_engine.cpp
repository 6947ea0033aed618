/*
 * Random sample-and-hold sources become filtered audio one block at a time. The first source is
 * written into aux and the second into the scratch block, then a per-sample loop filters both and
 * overwrites aux with the result. The sources, filters and ramp start values persist between
 * blocks, so pitch, resonance and mode glide instead of jumping.
 */
#include "treska/engine/noise_engine.hpp"

#include <algorithm>
#include <cmath>

#include "treska/utils/pitch.hpp"
#include "treska/utils/random.hpp"
#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {
void ClockedNoise::render(float clock, bool rising_edge, float* out, std::size_t size) noexcept {
    // A full phase makes the loop below tick on its first sample, whatever point the clock had
    // reached.
    if (rising_edge) phase_ = 1.0f;
    ParameterInterpolator fm(frequency_, clamp_nan(clock, 0.0f, 1.0f), size);
    for (std::size_t i = 0; i < size; ++i) {
        const float frequency = fm.next();
        const float r = 2.0f * Random::get_float() - 1.0f;
        phase_ += frequency;
        float this_sample = next_sample_;
        float carry = 0.0f;
        if (phase_ >= 1.0f) {
            phase_ -= 1.0f;
            // Fraction of a sample since the tick: with frequency 0.1, a phase of 0.95 goes to
            // 1.05, wraps to 0.05 and gives t = 0.5. The two halves of the step correction are
            // scaled by the jump, so held_value_ must still be the old value here.
            const float t = phase_ / frequency;
            const float step = r - held_value_;
            carry = next_blep_sample(t) * step;
            this_sample += this_blep_sample(t) * step;
            held_value_ = r;
        }
        // Held steps alone up to a clock of 0.25, raw noise from 0.5 on; 0.375 gives an equal mix.
        out[i] = this_sample + (r - this_sample) * clamp_nan((frequency - 0.25f) * 4.0f, 0.0f, 1.0f);
        // Output runs one sample late so that a step can also correct the sample before it.
        next_sample_ = carry + held_value_;
    }
}

NoiseEngine::NoiseEngine(std::size_t block_size) : scratch_(block_size, 0.0f) {
    init(48000.0f);
}

void NoiseEngine::init(float) {
    first_noise_.init();
    second_noise_.init();
    first_filter_ = SVF_AT_REST;
    second_filter_ = SVF_AT_REST;
    f0_ = 0.0f;
    f1_ = 0.0f;
    q_ = 0.0f;
    mode_ = 0.0f;
}

void NoiseEngine::render(const EngineParameters& p, float* out, std::size_t out_size, float* aux,
                         std::size_t aux_size, std::uint8_t&) {
    const std::size_t size = std::min({out_size, aux_size, scratch_.size()});
    const float f0 = note_to_frequency(p.note, p.a0);
    const float f1 = note_to_frequency(p.note + p.harmonics * 48.0f - 24.0f, p.a0);
    // Only the bottom of the clock range depends on patching; timbre 1 reaches note 128 either
    // way.
    const float lowest = (p.trigger & TRIGGER_UNPATCHED) ? 0.0f : -24.0f;
    const float clock = note_to_frequency(p.timbre * (128.0f - lowest) + lowest, p.a0);
    // Morph 0 gives 0.5, and each further 0.1 doubles it.
    const float q = 0.5f * semitones_to_ratio(clamp_nan(p.morph * 120.0f, -128.0f, 127.0f));
    const bool rising = (p.trigger & TRIGGER_RISING_EDGE) != 0;

    first_noise_.render(clock, rising, aux, size);
    second_noise_.render(clock * f1 / f0, rising, scratch_.data(), size);

    ParameterInterpolator f0_ramp(f0_, f0, size);
    ParameterInterpolator f1_ramp(f1_, f1, size);
    ParameterInterpolator q_ramp(q_, q, size);
    ParameterInterpolator mode_ramp(mode_, p.harmonics, size);
    for (std::size_t i = 0; i < size; ++i) {
        const float a = f0_ramp.next();
        const float b = f1_ramp.next();
        const float resonance = q_ramp.next();
        const float m = mode_ramp.next();
        const float r = 1.0f / resonance;
        const float g0 = tan_approx(a, FrequencyApprox::Accurate);
        const float g1 = tan_approx(b, FrequencyApprox::Accurate);
        first_filter_.g = g0;
        first_filter_.r = r;
        // h depends on g and r, so it has to be recomputed whenever either ramp moves.
        first_filter_.h = 1.0f / (g0 * g0 + r * g0 + 1.0f);
        second_filter_.g = g1;
        second_filter_.r = r;
        second_filter_.h = 1.0f / (g1 * g1 + r * g1 + 1.0f);
        const float gain = 1.0f / std::sqrt(40.0f * a * (resonance + 0.5f));

        const SvfOutputs first = first_filter_.process(aux[i] * gain);
        const SvfOutputs second = second_filter_.process(scratch_[i] * gain);
        // Both branches meet at m = 0.5 with high-pass at -1, so the sweep has no jump. This must
        // read aux through the filter before the next line replaces it.
        out[i] = m < 0.5f ? first.low * (1.0f - 2.0f * m) + first.high * (-2.0f * m)
                          : first.band * (2.0f * m - 1.0f) + first.high * (2.0f * m - 2.0f);
        aux[i] = first.band + second.band;
    }
    std::fill(out + size, out + out_size, 0.0f);
    std::fill(aux + size, aux + aux_size, 0.0f);
}

}  // namespace quill::treska
