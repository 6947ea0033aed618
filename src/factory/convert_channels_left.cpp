/*
 * Finds the peak of a copy in one pass and scales it in a second: a peak of 0.25 gives gain 4.
 */
#include "factory/convert_channels_left.hpp"

#include <cmath>

#include "util/num.hpp"

namespace quill {

std::vector<float> convert_channels_left(std::span<const float> left) {
    std::vector<float> take(left.begin(), left.end());
    float peak = 0.0f;
    for (float x : take) peak = fmax_nan(peak, std::fabs(x));
    if (peak > 1e-9f) {
        const float gain = 1.0f / peak;
        for (float& x : take) x *= gain;
    }
    return take;
}

}  // namespace quill
