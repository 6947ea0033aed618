// The built-in bank of 192 single-cycle waves read by the wavetable, chord
// and wave terrain models: four 8 x 8 grids (grid 3 a scattered selection of
// all 192). Waves are stored integrated, 128 samples a period plus four
// guard samples repeating the first four; readers differentiate.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quill::treska {

inline constexpr std::size_t WAVE_COUNT = 192;
inline constexpr std::size_t WAVE_LENGTH = 132;  // 128 + 4 guards
inline constexpr std::size_t WAVE_BANK_SIZE = WAVE_COUNT * WAVE_LENGTH;

extern const std::array<std::int16_t, WAVE_BANK_SIZE> WAVE_BANK;

// The first sample of wave `index` (0..191).
inline const std::int16_t* wave_of(const std::int16_t* bank, std::size_t index) noexcept {
    return bank + (index % WAVE_COUNT) * WAVE_LENGTH;
}

// The wave at column x, row y (0..7) of grid z (0..3).
constexpr std::size_t wave_index(std::size_t x, std::size_t y, std::size_t z) noexcept {
    const std::size_t m = z == 3 ? 101 : 1;
    return (m * (x + 8 * y + 64 * z)) % WAVE_COUNT;
}

}  // namespace quill::treska
