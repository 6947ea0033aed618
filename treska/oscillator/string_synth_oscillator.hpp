// A divide-down organ voice: saws of one, two, four and eight times the
// base frequency summed by a registration of 8', 4' and 2' saws and squares.
// One cycle is 8 segments; every segment boundary is band-limited.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "util/num.hpp"

namespace quill::treska {

// Amplitudes of the 8' saw, 8' square, 4' saw, 4' square, 2' saw, 2' square
// and one spare slot that octave shifts move into.
using Registration = std::array<float, 7>;

// The registration at `position` along a table of six-slot rows: row
// trunc(position) crossfaded into the next one by the fraction. Positions
// outside the table hold at its ends; the spare slot stays empty.
template <std::size_t N>
Registration blend_registrations(const std::array<std::array<float, 6>, N>& rows,
                                 float position) noexcept {
    static_assert(N >= 2);
    const auto row = static_cast<std::size_t>(
        clamp_int<std::int32_t>(sat_cast<std::int32_t>(position), 0, static_cast<std::int32_t>(N) - 2));
    const float blend = position - static_cast<float>(row);
    Registration r{};
    for (std::size_t k = 0; k < 6; ++k) {
        const float a = rows[row][k], b = rows[row + 1][k];
        r[k] = a + (b - a) * blend;
    }
    return r;
}

class StringSynthOscillator {
public:
    void init() noexcept { *this = StringSynthOscillator{}; }

    // Adds `size` samples at `frequency` (cycles per sample) to `out`. High
    // notes shift the registration up by octaves; beyond three octaves the
    // oscillator renders nothing and keeps its state.
    // Thread: audio
    void render(float frequency, const Registration& registration, float gain, float* out,
                std::size_t size) noexcept;

private:
    float phase_ = 0.0f;  // 0 <= phase < 8
    float next_sample_ = 0.0f;
    std::int32_t segment_ = 0;
    float frequency_ = 0.001f;  // segments per sample
    float saw_1_ = 0.0f;
    float saw_2_ = 0.0f;
    float saw_4_ = 0.0f;
    float saw_8_ = 0.0f;
};

}  // namespace quill::treska
