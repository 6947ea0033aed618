// "WTABLE": scans the wave bank's 8 x 8 grids. TIMB moves along a row, MORP
// along a column, HARM through the grids (0 to 3 smoothly, then back from 3
// to 0 with the position snapping to whole waves). The integrated waves are
// differentiated after interpolation, which keeps the result band-limited.
// Out is the clean signal; aux the same reduced to steps of 1/32.
#pragma once

#include <cstdint>

#include "treska/engine/synth_engine.hpp"

namespace quill::treska {

class WavetableEngine final : public ClonableEngine<WavetableEngine> {
public:
    WavetableEngine();

    void init(float sample_rate) override;
    void render(const EngineParameters& parameters, float* out, std::size_t out_size, float* aux,
                std::size_t aux_size, std::uint8_t& already_enveloped) override;

    // The wave bank read (192 waves of 132 samples); shared, never copied.
    const std::int16_t* waves() const noexcept { return waves_; }
    void set_waves(const std::int16_t* waves) noexcept { waves_ = waves; }

private:
    const std::int16_t* waves_;
    float differentiator_ = 0.0f;  // smoothed difference, scaled to the frequency
    float previous_ = 0.0f;
    float phase_ = 0.0f;
    float x_smooth_ = 0.0f, y_smooth_ = 0.0f, z_smooth_ = 0.0f;
    float x_lp_ = 0.0f, y_lp_ = 0.0f, z_lp_ = 0.0f;
    float x_ramp_ = 0.0f, y_ramp_ = 0.0f, z_ramp_ = 0.0f;
    float frequency_ramp_ = 0.0f;
};

// Hermite read of samples i..i+3 of the wave at column x, row y of grid z,
// returning sample i + 1 at f = 0 (i in 0..127, f in [0, 1)).
float read_wave(const std::int16_t* bank, std::size_t x, std::size_t y, std::size_t z,
                std::size_t i, float f) noexcept;

}  // namespace quill::treska
