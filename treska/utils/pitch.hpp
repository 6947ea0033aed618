// Pitch to ratio and frequency through the two pitch-ratio tables only:
// 1/256 semitone resolution, no interpolation between fine steps.
#pragma once

#include <cstdint>

#include "treska/utils/dsp_tables.hpp"
#include "util/num.hpp"

namespace quill::treska {

// Ratio of `semitones`, which the caller keeps within [-128, 127]; indices
// are clamped to the tables all the same.
inline float semitones_to_ratio(float semitones) noexcept {
    const float a = semitones + 128.0f;
    const std::int32_t i = clamp_int<std::int32_t>(sat_cast<std::int32_t>(a), 0, 255);
    const std::int32_t j = clamp_int<std::int32_t>(
        sat_cast<std::int32_t>((a - static_cast<float>(i)) * 256.0f), 0, 255);
    return PITCH_RATIO_HIGH[static_cast<std::size_t>(i)] *
           PITCH_RATIO_LOW[static_cast<std::size_t>(j)];
}

// Frequency in cycles per sample of `note`; with a0 = 55 / rate, note 69 is 440 Hz.
inline float note_to_frequency(float note, float a0) noexcept {
    return a0 * 0.25f * semitones_to_ratio(clamp_nan(note - 9.0f, -128.0f, 127.0f));
}

}  // namespace quill::treska
