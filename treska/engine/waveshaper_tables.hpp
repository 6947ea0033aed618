// The tables of the waveshaping model: five waveshaper curves between which
// HARM morphs, and the two folding curves of the main and auxiliary outputs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quill::treska {

inline constexpr std::size_t WAVESHAPER_CURVES = 5;
inline constexpr std::size_t WAVESHAPER_SIZE = 257;  // entry k is x = k / 128 - 1
inline constexpr std::size_t FOLD_TABLE_SIZE = 516;  // 513 entries over [-1, 1] and 3 guards

// Odd about entry 128, in units of 1/32768.
extern const std::array<std::array<std::int16_t, WAVESHAPER_SIZE>, WAVESHAPER_CURVES> WAVESHAPER_BANK;
// Odd about entry 256.
extern const std::array<float, FOLD_TABLE_SIZE> FOLD_TABLE_A;
extern const std::array<float, FOLD_TABLE_SIZE> FOLD_TABLE_B;

}  // namespace quill::treska
