// Cutting a recorded factory sound to its audible part, and its printed level.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace quill {

// Samples whose magnitude does not exceed this count as silence at the end.
inline constexpr float FACTORY_SILENCE = 0.0002f;
// The fade-out at the end of every sound, in samples.
inline constexpr std::size_t FACTORY_FADE_FRAMES = 240;

// The sound up to and including its last sample louder than FACTORY_SILENCE
// (its first sample when none is; a single 0 for an empty input), with a
// linear fade over its last min(length, 240) samples: sample j of the n faded
// ones is multiplied by 1 - j / n, so the last keeps 1/n of its value.
std::vector<float> trim_factory_sound(std::span<const float> mono);

// 20 log10 of the largest magnitude of the samples (at least 1e-9, so at
// least -180 dB); -180 for no samples. NaN samples are ignored.
float factory_peak_db(std::span<const float> samples);

}  // namespace quill
