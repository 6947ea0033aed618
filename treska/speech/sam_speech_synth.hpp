// A three-formant phoneme synthesiser: three sine formants restarted in
// sync with a glottal pulse, scanning nine vowels by the vowel control. A
// trigger plays one of eight consonants for 50 ms.
#pragma once

#include <array>
#include <cstdint>

namespace quill::treska {

struct SamPhoneme {
    std::array<std::uint8_t, 3> frequency;  // units of 8 Hz before the formant stretch
    std::array<std::uint8_t, 3> amplitude;  // index into SAM_FORMANT_AMPLITUDES
};

// Vowels 0-8, consonants 9-16; 17 only neighbours 16.
extern const std::array<SamPhoneme, 18> SAM_PHONEMES;
extern const std::array<float, 16> SAM_FORMANT_AMPLITUDES;

class SamSpeechSynth {
public:
    void init(float sample_rate) noexcept;

    // Thread: audio
    void render(bool consonant, float frequency, float vowel, float formant_shift,
                float* excitation, float* formants, std::size_t size) noexcept;

private:
    std::uint64_t consonant_samples_ = 0;
    float pulse_phase_ = 0.0f;
    float pulse_frequency_ = 0.0f;
    float pulse_next_sample_ = 0.0f;
    float pulse_lp_ = 0.0f;
    std::array<std::uint32_t, 3> formant_phases_{};
    float consonant_index_ = 0.0f;
    float sample_rate_ = 48000.0f;
};

}  // namespace quill::treska
