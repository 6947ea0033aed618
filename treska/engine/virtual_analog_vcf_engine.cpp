/*
 * Filters two oscillators through two stages, working in place: out and aux first hold the main
 * and sub waves, and each sample is read from both before the filtered results replace it.
 * Controls are computed once per block and ramped from the values kept in the members. Those start
 * at zero, so the first block after init fades in.
 */
#include "treska/engine/virtual_analog_vcf_engine.hpp"

#include <algorithm>
#include <cmath>

#include "treska/utils/pitch.hpp"
#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {
namespace {

// One sample through a filter stage with damping r; the stage keeps its last
// coefficients beside its states.
struct StageOut {
    float low, high;
};

StageOut run_stage(Svf& svf, float input, float g, float r) noexcept {
    svf.g = g;
    svf.r = r;
    svf.h = 1.0f / (1.0f + r * g + g * g);
    // Solves high = input - r * band - low for the current sample, although band and low
    // themselves depend on high; h is the divisor that this leaves.
    const float high = (input - r * svf.state_1 - g * svf.state_1 - svf.state_2) * svf.h;
    const float band = svf.state_1 + g * high;
    const float low = svf.state_2 + g * band;
    svf.state_1 = band + g * high;
    svf.state_2 = low + g * band;
    return {low, high};
}

// Filter states below this are inaudible; clearing them once per block keeps
// a silent filter out of subnormal arithmetic.
void flush_tiny(Svf& svf) noexcept {
    if (std::fabs(svf.state_1) < 1e-30f) svf.state_1 = 0.0f;
    if (std::fabs(svf.state_2) < 1e-30f) svf.state_2 = 0.0f;
}

}  // namespace

void VirtualAnalogVcfEngine::init(float) {
    svf1_ = Svf{};
    svf2_ = Svf{};
    cutoff_ = mix_ = resonance_ = gain_ = sub_gain_ = 0.0f;
    oscillator_.init(0.0f);
    sub_oscillator_.init(0.0f);
}

void VirtualAnalogVcfEngine::render(const EngineParameters& p, float* out, std::size_t out_size,
                                    float* aux, std::size_t aux_size, std::uint8_t&) {
    const float f0 = note_to_frequency(p.note, p.a0);
    const float m = p.morph;
    // Morph widens the pulse from 0.5 to 0.75 and narrows it again above, back to 0.5 at 1.
    const float pw = clamp_nan(m > 0.75f ? 2.5f - 2.0f * m : 2.0f * (m - 0.5f) + 0.5f, 0.5f, 0.98f);
    const float waveshape = clamp_nan(2.0f * (m - 0.25f) + 0.5f, 0.5f, 1.0f);
    oscillator_.render_free(f0, pw, waveshape, out, out_size);
    // Just off the exact octave, so the sub drifts slowly against the main wave: 220.44 Hz under
    // 440 Hz.
    sub_oscillator_.render_free(0.501f * f0, 0.5f, 1.0f, aux, aux_size);

    const float t = p.timbre;
    const float h = p.harmonics;
    // Timbre 0.2 puts the cutoff on the note, 0 two octaves below and 1 eight octaves above.
    const float cutoff = f0 * semitones_to_ratio(120.0f * (t - 0.2f));
    // Resonance is zero for harmonics 0.375 to 0.625 and grows with the fourth power of the
    // distance beyond, to about 48 at both ends. The ends differ through mix: 1 up to 0.4, 0 from
    // 0.65.
    const float d = 2.667f * fmax_nan(std::fabs(h - 0.5f) - 0.125f, 0.0f);
    const float x = d * d;
    const float resonance = 48.0f * x * x;
    const float gain = clamp_nan(h + 0.15f, 0.7f - 0.3f * x, 1.0f);
    const float mix = 1.0f - clamp_nan(4.0f * (h - 0.4f), 0.0f, 1.0f);
    const float sub_gain = 5.0f * fmax_nan(std::fabs(m - 0.5f) - 0.3f, 0.0f);

    const std::size_t size = std::min(out_size, aux_size);
    ParameterInterpolator cutoff_m(cutoff_, cutoff, size);
    ParameterInterpolator resonance_m(resonance_, resonance, size);
    ParameterInterpolator gain_m(gain_, gain, size);
    ParameterInterpolator mix_m(mix_, mix, size);
    ParameterInterpolator sub_gain_m(sub_gain_, sub_gain, size);

    for (std::size_t i = 0; i < size; ++i) {
        const float cut = cutoff_m.next();
        const float res = resonance_m.next();
        const float amp = gain_m.next();
        const float blend = mix_m.next();
        const float sub = sub_gain_m.next();

        const float input = (out[i] + aux[i] * sub) * amp;
        const float g = tan_approx(fmin_nan(cut, 0.25f), FrequencyApprox::Fast);
        // Without resonance both stages have damping 2. At 48 the first falls to about 0.02 but
        // the second only to 0.59, so the sharp peak comes from the first.
        const StageOut first = run_stage(svf1_, soft_clip(input), g, 1.0f / (res + 0.5f));
        const float z = soft_clip(amp * first.low);
        const StageOut second = run_stage(svf2_, z, g, 1.0f / (0.025f * res + 0.5f));
        out[i] = z + (soft_clip(second.low) - z) * blend;
        aux[i] = soft_clip(amp * first.high);
    }
    flush_tiny(svf1_);
    flush_tiny(svf2_);
}

}  // namespace quill::treska
