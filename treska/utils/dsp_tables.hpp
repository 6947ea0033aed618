// The constant tables shared by every synthesis model: the two pitch-ratio
// tables (whole and 1/256 semitone steps) and the sine table.
#pragma once

#include <array>
#include <cstddef>

namespace quill::treska {

inline constexpr std::size_t PITCH_TABLE_SIZE = 256;
inline constexpr std::size_t SINE_TABLE_SIZE = 641;

extern const std::array<float, PITCH_TABLE_SIZE> PITCH_RATIO_HIGH;
extern const std::array<float, PITCH_TABLE_SIZE> PITCH_RATIO_LOW;
extern const std::array<float, SINE_TABLE_SIZE> SINE_TABLE;

}  // namespace quill::treska
