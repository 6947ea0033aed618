// A damped delay-line string: a low-pass in the loop sets the decay and the
// brightness, a DC blocker keeps it centred, and either an all-pass in the
// loop (dispersion: a stiff string) or a read position that moves with the
// amplitude (a curved bridge) adds its non-linearity. High notes run the
// string at a reduced tick rate and interpolate its output.
#pragma once

#include <cstddef>

#include "treska/utils/delay_line.hpp"
#include "treska/utils/filter.hpp"

namespace quill::treska {

enum class StringNonLinearity { Dispersion, CurvedBridge };

class DampedString {
public:
    void init(float sample_rate) noexcept;
    // Empties both lines and the interpolation and non-linearity states.
    void reset() noexcept;

    // Adds `size` samples to `out`, exciting the string with `input`.
    // Thread: audio
    void render(float frequency, float amount, float brightness, float damping,
                StringNonLinearity mode, const float* input, float* out,
                std::size_t size) noexcept;

private:
    DelayLine<1024> string_line_;
    DelayLine<256> stretch_line_;
    float current_output_ = 0.0f;
    float previous_output_ = 0.0f;
    Svf damping_filter_;
    float dc_coefficient_ = 0.0f;
    float dc_previous_input_ = 0.0f;
    float dc_state_ = 0.0f;
    float delay_ = 100.0f;
    float dispersion_noise_ = 0.0f;
    float bridge_offset_ = 0.0f;
    float src_phase_ = 0.0f;
    float sample_rate_ = 48000.0f;
};

}  // namespace quill::treska
