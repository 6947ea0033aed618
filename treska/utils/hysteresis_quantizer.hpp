// Turns a continuous control into one of `num_steps` whole steps, holding the
// last step until the input moves `hysteresis` past the half-way point.
#pragma once

#include <cstdint>

#include "util/num.hpp"

namespace quill::treska {

class HysteresisQuantizer {
public:
    // Symmetric: x in [0, 1] spans every step (scale num_steps - 1, offset 0);
    // otherwise each step owns an equal share of [0, 1] (scale num_steps, offset -0.5).
    void init(std::int32_t num_steps, float hysteresis, bool symmetric) noexcept {
        num_steps_ = num_steps < 1 ? 1 : num_steps;
        hysteresis_ = hysteresis;
        scale_ = symmetric ? static_cast<float>(num_steps_ - 1) : static_cast<float>(num_steps_);
        offset_ = symmetric ? 0.0f : -0.5f;
        quantized_value_ = 0;
    }

    std::int32_t process(float x, std::int32_t base = 0) noexcept {
        const float v = x * scale_ + offset_ + static_cast<float>(base);
        const float q = static_cast<float>(quantized_value_) < v ? v + 0.5f - hysteresis_
                                                                 : v + 0.5f + hysteresis_;
        quantized_value_ = clamp_int<std::int32_t>(sat_cast<std::int32_t>(q), 0, num_steps_ - 1);
        return quantized_value_;
    }

    std::int32_t quantized_value() const noexcept { return quantized_value_; }

private:
    std::int32_t num_steps_ = 1;
    float hysteresis_ = 0.0f;
    float scale_ = 0.0f;
    float offset_ = 0.0f;
    std::int32_t quantized_value_ = 0;
};

}  // namespace quill::treska
