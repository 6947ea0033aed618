/*
 * Two shapers with identical settings, one synced and one free, write phases at double rate; each
 * pair of phases is turned into cosines and averaged into one output sample. Only the shapers
 * carry state between blocks.
 */
#include "treska/engine/phase_distortion_engine.hpp"

#include <algorithm>

#include "treska/engine/fm_ratio_table.hpp"
#include "treska/utils/interpolate.hpp"
#include "treska/utils/pitch.hpp"
#include "util/num.hpp"

namespace quill::treska {

PhaseDistortionEngine::PhaseDistortionEngine(std::size_t block_size)
    : synced_(2 * block_size, 0.0f), free_(2 * block_size, 0.0f) {
    init(0.0f);
}

void PhaseDistortionEngine::init(float) {
    synced_shaper_.init();
    free_shaper_.init();
}

void PhaseDistortionEngine::render(const EngineParameters& p, float* out, std::size_t out_size,
                                   float* aux, std::size_t aux_size, std::uint8_t&) {
    // Halved because the shapers run two steps per output sample.
    const float f = note_to_frequency(p.note, p.a0) * 0.5f;
    const float ratio = fm_ratio_semitones(p.harmonics);
    const float s = fmin_nan(f * semitones_to_ratio(ratio), 0.25f);
    const float pw = p.morph * 0.49f + 0.5f;
    // Bending fades as the shaper frequency rises; at the 0.25 cap the first factor is still 0.05,
    // so it never changes sign.
    const float amount = (1.0f - 3.8f * s) * 8.0f * p.timbre * p.timbre;

    const std::size_t size = std::min({out_size, aux_size, synced_.size() / 2});
    synced_shaper_.render(f, s, pw, amount, synced_.data(), 2 * size, true);
    free_shaper_.render(f, s, pw, amount, free_.data(), 2 * size, false);
    for (std::size_t k = 0; k < size; ++k) {
        // The quarter-cycle offset turns sine into cosine.
        out[k] = 0.5f * (sine(synced_[2 * k] + 0.25f) + sine(synced_[2 * k + 1] + 0.25f));
        aux[k] = 0.5f * (sine(free_[2 * k] + 0.25f) + sine(free_[2 * k + 1] + 0.25f));
    }
}

}  // namespace quill::treska
