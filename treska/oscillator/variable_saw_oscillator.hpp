// A band-limited saw with a notch at the pulse width; raising the waveshape
// turns it into a triangle with its peak at the pulse width.
#pragma once

#include <cstddef>

namespace quill::treska {

class VariableSawOscillator {
public:
    void init() noexcept { *this = VariableSawOscillator{}; }

    // Frequency in cycles per sample.
    void render(float frequency, float pw, float waveshape, float* out, std::size_t size) noexcept;

private:
    float phase_ = 0.0f;
    float next_sample_ = 0.0f;
    float previous_pw_ = 0.5f;
    float frequency_ = 0.01f;
    float pw_ = 0.5f;
    float waveshape_ = 0.0f;
    bool high_ = false;
};

}  // namespace quill::treska
