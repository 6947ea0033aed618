// One chord voice read from a row of 15 waves of the wave bank: the waveform
// control (0..1) scans them, and the integrated waves are differentiated and
// smoothed twice. Adds to out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quill::treska {

inline constexpr std::size_t OSCILLATOR_WAVES = 15;
using WaveRow = std::array<const std::int16_t*, OSCILLATOR_WAVES>;

class WavetableOscillator {
public:
    void init() noexcept { *this = WavetableOscillator{}; }

    void render(float frequency, float amplitude, float waveform, const WaveRow& waves, float* out,
                std::size_t size) noexcept;

private:
    float lp_ = 0.0f;         // smoothed difference, scaled to the frequency
    float previous_ = 0.0f;
    float phase_ = 0.0f;
    float frequency_ = 0.0f;
    float amplitude_ = 0.0f;  // amplitude x (1 - 2 frequency)
    float waveform_ = 0.0f;
    float lp2_ = 0.0f;
};

}  // namespace quill::treska
