// The quantized frequency ratios of the two-operator FM and phase distortion
// models, in semitones, indexed by HARM x 128.
#pragma once

#include <array>
#include <cstddef>

namespace quill::treska {

inline constexpr std::size_t FM_RATIO_TABLE_SIZE = 130;

extern const std::array<float, FM_RATIO_TABLE_SIZE> FM_RATIO_SEMITONES;

// The ratio in semitones for HARM (clamped to 0..1).
float fm_ratio_semitones(float harmonics) noexcept;

}  // namespace quill::treska
