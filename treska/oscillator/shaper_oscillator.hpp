// The phase shaper of the phase distortion model: a band-limited variable-
// slope triangle (the variable-shape oscillator at waveshape 0) bends a phase
// that a cosine then reads. Synced, the shaper restarts with every master
// cycle and is windowed; free, the master phase stands still.
#pragma once

#include <cstddef>

#include "treska/oscillator/variable_shape_oscillator.hpp"

namespace quill::treska {

class ShaperOscillator {
public:
    void init() noexcept {
        core_.init(0.0f);
        amount_ = 0.0f;
    }

    // Writes phases in cycles for `size` samples.
    void render(float master_frequency, float frequency, float pw, float amount, float* out,
                std::size_t size, bool sync) noexcept;

private:
    VariableShapeOscillator core_;
    float amount_ = 0.0f;
};

}  // namespace quill::treska
