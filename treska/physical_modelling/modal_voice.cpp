/*
 * Builds an excitation block, low-passes it and feeds it to the mode bank. The trigger input
 * selects the excitation: sparse random pulses when unpatched, otherwise one impulse on a rising
 * edge. Both outputs are cleared first because the later stages add to them. Filter and resonator
 * states persist between calls, so notes ring on across blocks.
 */
#include "treska/physical_modelling/modal_voice.hpp"

#include <algorithm>

#include "treska/utils/filter.hpp"
#include "treska/utils/pitch.hpp"
#include "treska/utils/random.hpp"
#include "util/num.hpp"

namespace quill::treska {

ModalEngine::ModalEngine(std::size_t block_size)
    : scratch_(block_size, 0.0f), filtered_(block_size, 0.0f) {
    init(48000.0f);
}

// The sample rate is unused. Unlike reset(), this also returns the smoothed harmonics to zero.
void ModalEngine::init(float) {
    reset();
    smoothed_harmonics_ = 0.0f;
}

void ModalEngine::reset() {
    resonator_.init();
    filter_state_1_ = 0.0f;
    filter_state_2_ = 0.0f;
}

void ModalEngine::render(const EngineParameters& p, float* out, std::size_t out_size, float* aux,
                         std::size_t aux_size, std::uint8_t&) {
    std::fill(out, out + out_size, 0.0f);
    std::fill(aux, aux + aux_size, 0.0f);
    // Samples beyond the scratch length stay at the zeros written above.
    const std::size_t size = std::min({out_size, aux_size, scratch_.size()});
    // The smoothing moves 1% of the gap per call, so its speed depends on the block length.
    smoothed_harmonics_ += (p.harmonics - smoothed_harmonics_) * 0.01f;

    const float f0 = note_to_frequency(p.note, p.a0);
    const float brightness = (1.0f - p.timbre) * 0.25f * p.accent + p.timbre;
    const float damping = 0.25f * p.accent * (1.0f - p.morph) + p.morph;
    const bool free = p.trigger == TRIGGER_UNPATCHED;

    const float range = free ? 36.0f : 60.0f;
    const float spread = free ? 4.0f : 2.0f;
    // The bracket runs from -0.5 to 0.5 as brightness goes from 0 to 1, which moves the cutoff by
    // 18 semitones either way when free and 30 when patched. The cap keeps it below half the
    // sample rate.
    const float fe = fmin_nan(
        semitones_to_ratio(clamp_nan(((2.0f - brightness) * brightness - 0.5f) * range, -128.0f, 127.0f)) *
            spread * f0,
        0.499f);

    float r;
    if (free) {
        const float t2 = p.timbre * p.timbre;
        const float density = t2 * t2 * 0.99995f + 0.00005f;
        // Denser dust gets less gain: the factor falls from nearly 4 to 1 at full density.
        const float gain = (4.0f - 3.0f * density) * p.accent;
        for (std::size_t i = 0; i < size; ++i) {
            const float u = Random::get_float();
            // Dividing by density stretches the accepted draws back to the range 0 to 1, so rare
            // pulses are not also tiny.
            scratch_[i] = (u < density ? u / density : 0.0f) * gain;
        }
        r = 1.0f / 0.7f;
    } else {
        std::fill(scratch_.begin(), scratch_.end(), 0.0f);
        if ((p.trigger & TRIGGER_RISING_EDGE) && size > 0) {
            // Dividing by fe makes the impulse taller for a low cutoff, which would otherwise pass
            // less of it.
            scratch_[0] = semitones_to_ratio(clamp_nan(24.0f * fe * fe, -128.0f, 127.0f)) *
                          (0.08f * p.accent + 0.12f) * (1.0f - 0.5f * damping) / fe;
        }
        r = 1.0f / 1.5f;
    }

    Svf filter{0.0f, r, 0.0f, filter_state_1_, filter_state_2_};
    // g must be set before h, which is computed from it.
    filter.g = tan_approx(fe, FrequencyApprox::Fast);
    filter.h = 1.0f / (filter.g * filter.g + r * filter.g + 1.0f);
    for (std::size_t i = 0; i < size; ++i) {
        filtered_[i] = filter.process(scratch_[i]).low;
        aux[i] += filtered_[i];
    }
    filter_state_1_ = filter.state_1;
    filter_state_2_ = filter.state_2;

    // The last segment ends on entry 64, which HARM = 1 reads exactly.
    const float position = clamp_nan(smoothed_harmonics_, 0.0f, 1.0f) * 64.0f;
    const std::size_t i = std::min<std::size_t>(sat_cast<std::uint32_t>(position), 63);
    const float t = position - static_cast<float>(i);
    const float stiffness = MODAL_STIFFNESS[i] + (MODAL_STIFFNESS[i + 1] - MODAL_STIFFNESS[i]) * t;
    resonator_.render(f0, stiffness, brightness, damping, smoothed_harmonics_, filtered_.data(), out,
                      size);
}

}  // namespace quill::treska
