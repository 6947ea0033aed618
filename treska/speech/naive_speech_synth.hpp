// A formant synthesiser: a band-limited pulse train through five band-pass
// formant filters whose tunings and levels are read from a table of five
// vowels in five registers. A trigger drops the pulse and the first formant
// by an octave for 50 ms.
#pragma once

#include <array>
#include <cstdint>

#include "treska/oscillator/blep_saw.hpp"
#include "treska/utils/filter.hpp"

namespace quill::treska {

// [vowel][register][formant] = {note in semitones, amplitude / 256}.
extern const std::array<std::array<std::array<std::array<std::uint8_t, 2>, 5>, 5>, 5> NAIVE_PHONEMES;

class NaiveSpeechSynth {
public:
    void init(float sample_rate) noexcept;

    // Excitation into `excitation`, formants into `formants`; `scratch` holds
    // `size` samples.
    // Thread: audio
    void render(bool click, float frequency, float vowel, float register_, float* excitation,
                float* formants, float* scratch, std::size_t size) noexcept;

private:
    std::uint64_t click_remaining_ = 0;
    std::array<Svf, 5> formant_filters_;
    Svf excitation_filter_;
    float sample_rate_ = 48000.0f;
    float base_frequency_ = 27.5f / 48000.0f;
    BlepSaw saw_;
    float lp_state_ = 1.0f;
    float previous_sample_ = 0.0f;
    float frequency_ = 0.001f;
    float lp_coefficient_ = 0.25f;
    float lp_gain_ = 4.0f;
};

}  // namespace quill::treska
