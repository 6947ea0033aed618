// The strike that excites the resonant drums: a flat pulse of a counted
// length (one less on its last sample), then an exponential fall.
#pragma once

#include <cstdint>

namespace quill::treska {

struct StrikePulse {
    std::int32_t counter = 0;
    float value = 0.0f;
    float height = 0.0f;

    void start(std::int32_t length, float strike_height) noexcept {
        counter = length;
        height = strike_height;
    }

    float step(float decay) noexcept {
        if (counter > 0) {
            --counter;
            value = counter == 0 ? height - 1.0f : height;
        } else {
            value *= decay;
        }
        return value;
    }
};

}  // namespace quill::treska
