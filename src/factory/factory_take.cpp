/*
 * Trims a recording after its last sample above FACTORY_SILENCE and fades its end; a silent one
 * keeps one frame.
 */
#include "factory/factory_take.hpp"

#include <algorithm>
#include <cmath>

#include "util/num.hpp"

namespace quill {

std::vector<float> trim_factory_sound(std::span<const float> mono) {
    if (mono.empty()) return {0.0f};
    std::size_t end = 1;
    for (std::size_t i = mono.size(); i-- > 0;) {
        if (std::fabs(mono[i]) > FACTORY_SILENCE) {
            end = i + 1;
            break;
        }
    }
    std::vector<float> sound(mono.begin(), mono.begin() + static_cast<std::ptrdiff_t>(end));
    const std::size_t n = std::min(end, FACTORY_FADE_FRAMES);
    const float count = static_cast<float>(n);
    // With n = 4 the last frames are scaled by 1, 0.75, 0.5 and 0.25.
    for (std::size_t j = 0; j < n; ++j)
        sound[end - n + j] *= 1.0f - static_cast<float>(j) / count;
    return sound;
}

float factory_peak_db(std::span<const float> samples) {
    if (samples.empty()) return -180.0f;
    float peak = 0.0f;
    for (float x : samples) peak = fmax_nan(peak, std::fabs(x));
    // The 1e-9 floor keeps the logarithm finite: silence gives -180 dB, like empty input.
    return 20.0f * std::log10(std::max(peak, 1e-9f));
}

}  // namespace quill
