/*
 * Sums three sine waves whose phases restart on each wrap of a pulse oscillator, which gives the
 * output the pulse's pitch and the formants' colour. Each block first chooses a position in the
 * phoneme table, from the vowel control or from a consonant held since the last trigger, and
 * derives three phase increments and amplitudes from it. The sample loop then advances the pulse,
 * writes its high-passed waveform as the excitation and the fading sine sum as the formants.
 */
#include "treska/speech/sam_speech_synth.hpp"

#include <algorithm>

#include "treska/utils/dsp_tables.hpp"
#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {

const std::array<SamPhoneme, 18> SAM_PHONEMES = {{
    {{60, 90, 200}, {15, 13, 1}},
    {{40, 114, 139}, {13, 12, 6}},
    {{33, 155, 209}, {14, 12, 7}},
    {{22, 189, 247}, {13, 10, 8}},
    {{51, 99, 195}, {15, 12, 1}},
    {{29, 65, 180}, {13, 8, 0}},
    {{13, 103, 182}, {12, 3, 0}},
    {{20, 114, 213}, {15, 3, 0}},
    {{13, 164, 222}, {7, 3, 14}},
    {{13, 121, 254}, {9, 9, 0}},
    {{40, 112, 114}, {12, 10, 5}},
    {{24, 54, 157}, {13, 8, 0}},
    {{33, 155, 166}, {14, 12, 7}},
    {{36, 83, 249}, {14, 8, 1}},
    {{40, 114, 139}, {14, 12, 6}},
    {{13, 58, 182}, {5, 5, 5}},
    {{13, 164, 222}, {7, 10, 14}},
    {{13, 164, 222}, {7, 10, 14}},
}};

// Each step multiplies the level by about 1.202. Index 0 is quiet but not silent.
const std::array<float, 16> SAM_FORMANT_AMPLITUDES = {
    0.03125f,      0.0375629887f, 0.0451513082f, 0.0542725883f, 0.0652365163f, 0.0784153193f,
    0.0942564607f, 0.11329776f,   0.136185706f,  0.163697362f,  0.196766824f,  0.236516833f,
    0.28429696f,   0.341729462f,  0.410764217f,  0.493745089f,
};

void SamSpeechSynth::init(float sample_rate) noexcept {
    *this = SamSpeechSynth{};
    // Set after the reset above, which would otherwise put the default rate back.
    sample_rate_ = sample_rate;
}

void SamSpeechSynth::render(bool consonant, float frequency, float vowel, float formant_shift,
                            float* excitation, float* formants, std::size_t size) noexcept {
    const float fm = fmin_nan(frequency, 0.0625f);
    std::uint64_t k = consonant_samples_;
    if (consonant) {
        // The controls pick the consonant only at the trigger. With formant_shift 0.5, fm 0.01 and
        // vowel 0.3 the sum is 3.83, times 8 is 30.64, and 30 % 8 selects consonant 6.
        consonant_index_ = static_cast<float>(
            sat_cast<std::uint32_t>((7.0f * formant_shift + 3.0f * fm + vowel) * 8.0f) % 8);
        k = sat_cast<std::uint64_t>(0.05f * sample_rate_);
    }
    consonant_samples_ = k > size ? k - size : 0;

    // Consonant positions are whole numbers from 9 to 16, so fp is 0 and nothing is blended;
    // vowels stay below 8 and blend with the next entry.
    const float position = k > size ? consonant_index_ + 9.0f : vowel * 7.9999f;
    const std::size_t i = std::min<std::size_t>(sat_cast<std::uint32_t>(position), 16);
    const float fp = position - static_cast<float>(i);
    // Converts a frequency byte to a 32-bit phase increment. Byte 60 with no shift is 480 Hz, or
    // 0.01 * 2^32 per sample at 48 kHz.
    const float w = (formant_shift * 2.5f + 1.0f) * 8.0f * 4294967296.0f / sample_rate_;
    std::array<std::uint32_t, 3> increments{};
    std::array<float, 3> amplitudes{};
    for (std::size_t f = 0; f < 3; ++f) {
        const SamPhoneme& a = SAM_PHONEMES[i];
        const SamPhoneme& b = SAM_PHONEMES[i + 1];
        const float frequency_byte =
            a.frequency[f] + (static_cast<float>(b.frequency[f]) - a.frequency[f]) * fp;
        const float amplitude_a = SAM_FORMANT_AMPLITUDES[a.amplitude[f]];
        const float amplitude_b = SAM_FORMANT_AMPLITUDES[b.amplitude[f]];
        amplitudes[f] = amplitude_a + (amplitude_b - amplitude_a) * fp;
        increments[f] = sat_cast<std::uint32_t>(frequency_byte * w);
    }

    ParameterInterpolator pulse_frequency(pulse_frequency_, fm, size);
    for (std::size_t j = 0; j < size; ++j) {
        const float pf = pulse_frequency.next();
        pulse_phase_ += pf;
        float carry = 0.0f;
        if (pulse_phase_ >= 1.0f) {
            pulse_phase_ -= 1.0f;
            // t is the part of a sample elapsed since the wrap. With pf = 0.01 and a phase of
            // 1.005 it is 0.5, so the sines restart half an increment in, and the falling edge is
            // smoothed by 0.125 on this sample and 0.125 on the next. That correction is why the
            // pulse is output one sample late.
            const float t = pulse_phase_ / pf;
            for (std::size_t f = 0; f < 3; ++f) {
                formant_phases_[f] = sat_cast<std::uint32_t>(t * static_cast<float>(increments[f]));
            }
            pulse_next_sample_ -= 0.5f * t * t;
            carry = 0.5f * (1.0f - t) * (1.0f - t);
        } else {
            for (std::size_t f = 0; f < 3; ++f) formant_phases_[f] += increments[f];
        }
        excitation[j] = pulse_next_sample_ - 0.5f - pulse_lp_;
        float sum = 0.0f;
        for (std::size_t f = 0; f < 3; ++f) sum += SINE_TABLE[formant_phases_[f] >> 23] * amplitudes[f];
        // The factor falls from 1 towards 0 over each pulse period, so the sines have faded out
        // when their phases jump.
        formants[j] = (1.0f - pulse_phase_) * sum;
        pulse_lp_ += fmin_nan(16.0f * pf, 1.0f) * (pulse_next_sample_ - 0.5f - pulse_lp_);
        pulse_next_sample_ = carry + pulse_phase_;
    }
}

}  // namespace quill::treska
