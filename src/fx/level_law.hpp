// The laws the send effects, the mixer and the tracks turn values into gains
// by.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numbers>

namespace quill {

// The level of an fx value that sets one (an effect's VOL, the input mixer's
// levels and sends): (v / 127)^2, nothing below zero.
inline float fx_level(std::int16_t v) noexcept {
    const float x = float(std::max<std::int16_t>(v, 0)) / 127.0f;
    return x * x;
}

// The equal-power pan law's cos and sin of the pan angle times this give
// unity at the centre.
inline constexpr float PAN_CENTRE_GAIN = std::numbers::sqrt2_v<float>;

}  // namespace quill
