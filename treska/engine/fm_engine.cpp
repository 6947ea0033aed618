/*
 * Control targets are set per block and ramped per sample, while the oscillators run four
 * sub-samples for each output sample on 32-bit phases that wrap by overflow. A smoothed copy of
 * the carrier feeds back into the modulator, so the sub-samples must be computed in order. The
 * finished carrier values then modulate the sub-oscillator, and each group of four is reduced to
 * one sample with a carry kept per output.
 */
#include "treska/engine/fm_engine.hpp"

#include <algorithm>
#include <array>

#include "treska/engine/fm_ratio_table.hpp"
#include "treska/utils/interpolate.hpp"
#include "treska/utils/pitch.hpp"
#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {
namespace {

// Half of the symmetric decimation filter (c0, c1, c2, c3, c3, c2, c1, c0).
constexpr float C0 = 0.02442415f, C1 = 0.09297315f, C2 = 0.16712938f, C3 = 0.21547332f;

// The four sub-samples of one output sample through the decimator; `carry`
// holds the previous output sample's share of the filter.
float decimate(float& carry, const std::array<float, 4>& x) noexcept {
    // The eight taps span two output samples: the newest four values complete this one and start
    // the next, so carry must be read before it is replaced. The half-filter sums to 0.5, giving
    // unity gain for a constant input.
    const float y = carry + x[0] * C3 + x[1] * C2 + x[2] * C1 + x[3] * C0;
    carry = x[0] * C0 + x[1] * C1 + x[2] * C2 + x[3] * C3;
    return y;
}

}  // namespace

void TwoOpFmEngine::init(float sample_rate) {
    const float a0 = 55.0f / sample_rate;
    carrier_phase_ = modulator_phase_ = sub_phase_ = 0;
    carrier_frequency_ = a0;
    modulator_frequency_ = a0;
    amount_ = 0.0f;
    feedback_ = 0.0f;
    previous_output_ = 0.0f;
    carry_out_ = 0.0f;
    carry_aux_ = 0.0f;
}

void TwoOpFmEngine::render(const EngineParameters& p, float* out, std::size_t out_size,
                           float* aux, std::size_t aux_size, std::uint8_t&) {
    const float ratio = fm_ratio_semitones(p.harmonics);
    const float modulator_note = p.note - 24.0f + ratio;
    const float modulator_target =
        clamp_nan(note_to_frequency(modulator_note, p.a0), 0.0f, 0.5f);
    // Two octaves down because the phase advances four times per output sample.
    const float carrier_target = note_to_frequency(p.note - 24.0f, p.a0);
    // Fades the index as the modulator rises, to limit aliasing: full up to note 72, half at 92,
    // none from 112. It is squared below, so 92 leaves a quarter.
    const float attenuation = clamp_nan(1.0f - (modulator_note - 72.0f) * 0.025f, 0.0f, 1.0f);
    const float amount_target = 2.0f * p.timbre * p.timbre * attenuation * attenuation;
    const float feedback_target = 2.0f * p.morph - 1.0f;

    const std::size_t size = std::min(out_size, aux_size);
    ParameterInterpolator carrier_m(carrier_frequency_, carrier_target, size);
    ParameterInterpolator modulator_m(modulator_frequency_, modulator_target, size);
    ParameterInterpolator amount_m(amount_, amount_target, size);
    ParameterInterpolator feedback_m(feedback_, feedback_target, size);

    for (std::size_t i = 0; i < size; ++i) {
        const float carrier_frequency = carrier_m.next();
        const float modulator_frequency = modulator_m.next();
        const float amount = amount_m.next();
        const float f = feedback_m.next();

        const std::uint32_t j = sat_cast<std::uint32_t>(carrier_frequency * PHASE_WORD);
        // At most one feedback path is active, and squaring keeps both gentle around the centre.
        const float frequency_feedback = f < 0.0f ? 0.5f * f * f : 0.0f;
        const float phase_feedback = f > 0.0f ? 0.25f * f * f : 0.0f;
        const float g = modulator_frequency * PHASE_WORD;

        std::array<float, 4> carrier{};
        float w = previous_output_;
        for (std::uint32_t k = 1; k <= 4; ++k) {
            modulator_phase_ += sat_cast<std::uint32_t>((w * frequency_feedback + 1.0f) * g);
            const float modulator = sine_pm(modulator_phase_, w * phase_feedback) * amount;
            const float x = sine_pm(carrier_phase_ + k * j, modulator);
            carrier[k - 1] = x;
            // A one-pole average tames the feedback and stays within the carrier's range, so the
            // modulator's step above stays positive.
            w += (x - w) * 0.05f;
        }
        carrier_phase_ += 4u * j;
        previous_output_ = w;

        std::array<float, 4> sub{};
        const std::uint32_t half = j / 2u;
        for (std::uint32_t k = 1; k <= 4; ++k) {
            sub[k - 1] = sine_pm(sub_phase_ + k * half, carrier[k - 1] * amount * 0.25f);
        }
        // Advances by the rounded half used in the loop, not by 2 * j, so the phase continues
        // exactly: for j = 5 that is 8, not 10.
        sub_phase_ += 4u * half;

        out[i] = decimate(carry_out_, carrier);
        aux[i] = decimate(carry_aux_, sub);
    }
}

}  // namespace quill::treska
