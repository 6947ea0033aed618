// A slope (variable triangle/saw) or square oscillator whose corners and steps
// are corrected with band-limited step sums at their exact sub-sample
// position. Frequency and pulse width ramp across each block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quill::treska {

enum class BandLimitedShape : std::uint8_t { Slope = 3, Square = 4 };

class BandLimitedOscillator {
public:
    void init(float sample_rate) noexcept {
        phase_ = 0.5f;
        next_sample_ = 0.0f;
        lp_state_ = 1.0f;
        previous_sample_ = 0.0f;
        frequency_ = 0.001f;
        pw_ = 0.5f;
        coefficient_ = 12000.0f / sample_rate;
        gain_ = sample_rate / 12000.0f;
        high_ = true;
    }

    // Fills `out` (size samples). Shape byte 3 is the slope, anything else the square.
    void render(float frequency, float pw, float* out, std::size_t size, std::uint8_t shape) noexcept;

private:
    float phase_ = 0.5f;
    float next_sample_ = 0.0f;
    float lp_state_ = 1.0f;
    float previous_sample_ = 0.0f;
    float frequency_ = 0.001f;
    float pw_ = 0.5f;
    float coefficient_ = 0.25f;
    float gain_ = 4.0f;
    bool high_ = true;
};

}  // namespace quill::treska
