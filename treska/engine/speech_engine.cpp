/*
 * Harmonics, scaled to 0..6, picks the path. Above 2 the LPC synthesiser renders alone and returns
 * early; below, the phoneme synthesiser is blended over either the formant or the LPC one. Each
 * writes its excitation to aux and its voiced result to out.
 */
#include "treska/engine/speech_engine.hpp"

#include <algorithm>

#include "treska/utils/pitch.hpp"

namespace quill::treska {
namespace {

float smoothstep(float x) noexcept {
    return x * x * (3.0f - 2.0f * x);
}

}  // namespace

SpeechEngine::SpeechEngine(std::size_t block_size)
    : scratch_excitation_(block_size, 0.0f), scratch_formants_(block_size, 0.0f) {
    naive_.init(48000.0f);
    sam_.init(48000.0f);
    word_bank_quantizer_.init(6, 0.1f, false);
}

void SpeechEngine::init(float sample_rate) {
    naive_.init(sample_rate);
    sam_.init(sample_rate);
    lpc_.init(sample_rate);
    word_bank_quantizer_.init(6, 0.1f, false);
    prosody_amount_ = 0.0f;
    word_speed_ = 0.0f;
}

void SpeechEngine::reset() {
    lpc_.reset();
}

void SpeechEngine::render(const EngineParameters& p, float* out, std::size_t out_size, float* aux,
                          std::size_t aux_size, std::uint8_t& already_enveloped) {
    const std::size_t size = std::min({out_size, aux_size, scratch_formants_.size()});
    const float f0 = note_to_frequency(p.note, p.a0);
    const bool free = p.trigger == TRIGGER_UNPATCHED;
    const bool rising = p.trigger == TRIGGER_RISING_EDGE;
    float d = p.harmonics * 6.0f;

    LpcControls lpc{free, rising, -1, f0, 0.0f, 0.0f, p.morph, p.timbre, 1.0f};
    if (d > 2.0f) {
        // Maps 2..6 to 0..1.1 for six steps; step 0 keeps bank -1, the vowels, and steps 1 to 5
        // become banks 0 to 4.
        const std::int32_t q = word_bank_quantizer_.process((d - 2.0f) * 0.275f);
        lpc.prosody_amount = prosody_amount_;
        lpc.speed = word_speed_;
        if (q >= 1) {
            lpc.bank = q - 1;
            lpc.gain = free ? 1.0f : p.accent;
            already_enveloped = free ? 0 : 1;
        } else {
            already_enveloped = 0;
        }
        lpc_.render(lpc, aux, out, size);
        return;
    }

    already_enveloped = 0;
    if (d <= 1.0f) {
        naive_.render(rising, f0, p.morph, p.timbre, aux, out, scratch_formants_.data(), size);
    } else {
        lpc_.render(lpc, aux, out, size);
        // Mirrors the blend: the phoneme share rises to 1 at d = 1 and falls back to 0 at d = 2.
        // At d = 1 it covers the other source completely, which hides the switch between them.
        d = 2.0f - d;
    }
    sam_.render(rising, f0, p.morph, p.timbre, scratch_excitation_.data(), scratch_formants_.data(),
                size);
    // Applied twice to flatten the ends: 0.25 becomes 0.156, then 0.066.
    const float c = smoothstep(smoothstep(d));
    for (std::size_t i = 0; i < size; ++i) {
        aux[i] += (scratch_excitation_[i] - aux[i]) * c;
        out[i] += (scratch_formants_[i] - out[i]) * c;
    }
}

}  // namespace quill::treska
