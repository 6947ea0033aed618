/*
 * Turns a sawtooth into a pulse train, band-passes it as the excitation, and feeds that to five
 * band-pass filters in parallel whose sum is the vowel output. Tunings and levels are worked out
 * once per block by blending neighbouring entries of the phoneme table, while the pitch ramps
 * sample by sample. The oscillator, the smoother and the filters carry their state from block to
 * block, so blocks have to be rendered in time order. init has to run first: before it the
 * excitation filter's coefficients are zero and it passes silence.
 */
#include "treska/speech/naive_speech_synth.hpp"

#include <algorithm>

#include "treska/utils/pitch.hpp"
#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {

using Formant = std::array<std::uint8_t, 2>;
using Register = std::array<Formant, 5>;

// render blends neighbours along both the vowel and the register index, so the order of the rows
// is part of the sound. The first formant's amplitude is 255 throughout, which scales to about
// 0.996.
const std::array<std::array<Register, 5>, 5> NAIVE_PHONEMES = {{
    {{
        {{{74, 255}, {83, 114}, {97, 90}, {98, 90}, {100, 25}}},
        {{{75, 255}, {84, 128}, {100, 114}, {101, 101}, {103, 20}}},
        {{{76, 255}, {85, 128}, {100, 18}, {102, 16}, {104, 3}}},
        {{{79, 255}, {85, 161}, {101, 25}, {104, 4}, {110, 0}}},
        {{{79, 255}, {85, 128}, {101, 6}, {106, 25}, {110, 0}}},
    }},
    {{
        {{{67, 255}, {91, 64}, {98, 90}, {101, 64}, {102, 32}}},
        {{{67, 255}, {92, 51}, {99, 64}, {103, 51}, {105, 25}}},
        {{{69, 255}, {93, 51}, {100, 32}, {102, 25}, {103, 25}}},
        {{{67, 255}, {91, 16}, {100, 8}, {103, 4}, {110, 0}}},
        {{{65, 255}, {95, 25}, {101, 45}, {105, 2}, {110, 0}}},
    }},
    {{
        {{{59, 255}, {92, 8}, {99, 40}, {102, 20}, {104, 10}}},
        {{{61, 255}, {94, 45}, {101, 32}, {103, 25}, {105, 8}}},
        {{{60, 255}, {93, 16}, {101, 16}, {104, 4}, {105, 4}}},
        {{{65, 255}, {92, 25}, {100, 8}, {105, 4}, {110, 0}}},
        {{{60, 255}, {96, 64}, {101, 12}, {106, 12}, {110, 1}}},
    }},
    {{
        {{{67, 255}, {78, 72}, {98, 22}, {99, 25}, {101, 2}}},
        {{{67, 255}, {79, 80}, {99, 64}, {101, 64}, {102, 12}}},
        {{{68, 255}, {79, 80}, {100, 12}, {102, 20}, {103, 5}}},
        {{{69, 255}, {79, 90}, {101, 40}, {104, 10}, {110, 0}}},
        {{{69, 255}, {79, 72}, {101, 20}, {106, 20}, {110, 0}}},
    }},
    {{
        {{{65, 255}, {74, 25}, {98, 6}, {100, 10}, {101, 4}}},
        {{{65, 255}, {74, 25}, {100, 36}, {101, 51}, {103, 12}}},
        {{{66, 255}, {75, 25}, {100, 18}, {102, 8}, {104, 5}}},
        {{{63, 255}, {77, 64}, {99, 8}, {104, 2}, {110, 0}}},
        {{{63, 255}, {77, 40}, {100, 4}, {106, 2}, {110, 0}}},
    }},
}};

void NaiveSpeechSynth::init(float sample_rate) noexcept {
    sample_rate_ = sample_rate;
    base_frequency_ = 27.5f / sample_rate;
    saw_ = BlepSaw{};
    lp_state_ = 1.0f;
    previous_sample_ = 0.0f;
    frequency_ = 0.001f;
    // The gain is the inverse of the coefficient, 4 and 0.25 at 48 kHz, so a unit step leaves the
    // smoother as 0.25 * 4 = 1 on its first sample.
    lp_coefficient_ = 12000.0f / sample_rate;
    lp_gain_ = sample_rate / 12000.0f;
    click_remaining_ = 0;
    formant_filters_.fill(SVF_AT_REST);
    const float f = 800.0f / sample_rate;
    const float g = tan_approx(f, FrequencyApprox::Dirty);
    excitation_filter_ = Svf{g, 2.0f, 1.0f / (g * g + 2.0f * g + 1.0f), 0.0f, 0.0f};
}

void NaiveSpeechSynth::render(bool click, float frequency, float vowel, float register_,
                              float* excitation, float* formants, float* scratch,
                              std::size_t size) noexcept {
    // A trigger restarts the count, 2400 samples at 48 kHz. With blocks of 24, 99 blocks are
    // lowered; the hundredth finds k = 24, which is not above size, and returns to normal pitch.
    const std::uint64_t k = click ? sat_cast<std::uint64_t>(sample_rate_ * 0.05f) : click_remaining_;
    const bool click_active = k > size;
    click_remaining_ = click_active ? k - size : 0;

    const float f = clamp_nan(click_active ? frequency * 0.5f : frequency, 0.000001f, 0.25f);
    // The halved pitch is the target of this ramp, so the octave drop glides in over one block.
    ParameterInterpolator fm(frequency_, f, size);
    // The sawtooth's falling steps, differentiated and smoothed: a pulse train.
    for (std::size_t i = 0; i < size; ++i) {
        const float this_sample = saw_.step(fm.next());
        lp_state_ += (previous_sample_ - this_sample - lp_state_) * lp_coefficient_;
        excitation[i] = lp_gain_ * lp_state_;
        previous_sample_ = this_sample;
    }
    for (std::size_t i = 0; i < size; ++i) scratch[i] = excitation_filter_.process(excitation[i]).band;
    for (std::size_t i = 0; i < size; ++i) excitation[i] = scratch[i] * 4.0f;

    const float v_position = vowel * 3.999f;
    // Five rows make four intervals, so the index stops at 3 to keep v + 1 inside the table. A
    // vowel of 0.5 gives 1.9995: row 1, blended 0.9995 of the way to row 2.
    const std::size_t v = std::min<std::size_t>(sat_cast<std::uint32_t>(v_position), 3);
    const float fv = v_position - static_cast<float>(v);
    const float r_position = register_ * 3.999f;
    const std::size_t r = std::min<std::size_t>(sat_cast<std::uint32_t>(r_position), 3);
    const float fr = r_position - static_cast<float>(r);

    std::fill(formants, formants + size, 0.0f);
    for (std::size_t i = 0; i < 5; ++i) {
        // Blends along the register first, then along the vowel. With v = r = 0 and fr = fv = 0.5,
        // the first formant's note is 74.5 for vowel 0 and 67 for vowel 1, giving 70.75.
        const auto value = [&](std::size_t field) {
            const auto at = [&](std::size_t vv, std::size_t rr) {
                return static_cast<float>(NAIVE_PHONEMES[vv][rr][i][field]);
            };
            const float low = at(v, r) + (at(v, r + 1) - at(v, r)) * fr;
            const float high = at(v + 1, r) + (at(v + 1, r + 1) - at(v + 1, r)) * fr;
            return low + (high - low) * fv;
        };
        const float note = value(0);
        const float amplitude = value(1) / 256.0f;
        float fc = semitones_to_ratio(fmin_nan(note, 160.0f) - 33.0f) * base_frequency_;
        if (i == 0 && click_active) fc *= 0.5f;
        Svf& filter = formant_filters_[i];
        // Only the coefficients are replaced; the filter's state stays, so the resonance rings on
        // across block borders.
        filter.g = tan_approx(fc, FrequencyApprox::Dirty);
        filter.r = 0.05f;
        filter.h = 1.0f / (filter.g * filter.g + 0.05f * filter.g + 1.0f);
        for (std::size_t j = 0; j < size; ++j) {
            formants[j] += filter.process(excitation[j]).band * amplitude;
        }
    }
}

}  // namespace quill::treska
