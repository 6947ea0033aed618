/*
 * Every voice can sound through an organ oscillator, a wavetable oscillator or both, crossfaded by
 * the smoothed morph value. Root voices are summed in aux and the others in out, and a last pass
 * folds the roots into out. Smoothing advances once per render call, whatever the block size.
 */
#include "treska/engine/chord_engine.hpp"

#include <algorithm>
#include <cmath>

#include "treska/engine/wave_bank.hpp"
#include "treska/utils/pitch.hpp"
#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {

ChordEngine::ChordEngine() {
    for (std::size_t i = 0; i < OSCILLATOR_WAVES; ++i) waves_[i] = wave_of(WAVE_BANK.data(), CHORD_WAVES[i]);
    init(48000.0f);
}

void ChordEngine::init(float) {
    for (auto& o : organs_) o.init();
    for (auto& w : wavetables_) w.init();
    morph_smooth_ = timbre_smooth_ = 0.0f;
    bank_.init();
}

void ChordEngine::reset() { bank_.reset(); }

void ChordEngine::render(const EngineParameters& p, float* out, std::size_t out_size, float* aux,
                         std::size_t aux_size, std::uint8_t&) {
    one_pole(morph_smooth_, p.morph, 0.1f);
    one_pole(timbre_smooth_, p.timbre, 0.1f);
    const auto chord = static_cast<std::size_t>(bank_.select(p.harmonics));

    // Morph 0 gives 6.999, just short of the last row's index, and the position reaches 0 near
    // morph 0.465, before any voice changes over.
    const Registration registration =
        blend_registrations(CHORD_REGISTRATIONS, 6.999f * fmax_nan(1.0f - 2.15f * morph_smooth_, 0.0f));

    const ChordVoicing voicing = chord_voicing(bank_.ratios[chord], timbre_smooth_);

    std::fill(out, out + out_size, 0.0f);
    std::fill(aux, aux + aux_size, 0.0f);
    const std::size_t size = std::min(out_size, aux_size);
    const float f0 = note_to_frequency(p.note, p.a0);
    const float waveform = std::fmax(2.15f * (morph_smooth_ - 0.535f), 0.0f);

    for (std::size_t i = 0; i < CHORD_VOICES; ++i) {
        float* destination = voicing.root[i] ? aux : out;
        // The crossfade takes 0.02 of morph: a threshold of 0.47 is fully wavetable at 0.49.
        const float u = clamp_nan(50.0f * (morph_smooth_ - CHORD_WAVETABLE_THRESHOLDS[i]), 0.0f, 1.0f);
        const float v = 0.998f * f0 * voicing.ratio[i];
        // Organ voices fade out between 0.09375 and 0.125 cycles per sample.
        const float w = clamp_nan(4.0f - 32.0f * v, 0.0f, 1.0f) * (1.0f - u);
        if (u > 0.0f) {
            wavetables_[i].render(1.004f * v, u * voicing.amplitude[i], waveform, waves_, destination, size);
        }
        if (w > 0.0f) {
            organs_[i].render(v, registration, w * voicing.amplitude[i], destination, size);
        }
    }
    for (std::size_t i = 0; i < size; ++i) {
        // Must precede the scaling, or out would get the roots three times too loud.
        out[i] += aux[i];
        aux[i] *= 3.0f;
    }
}

}  // namespace quill::treska
