// Between a parameter's range and a 7-bit MIDI value, in both directions. A range
// of 128 steps or more is scaled; a smaller one sends and receives the offset from
// its minimum directly (VEL 1-127 as 0-126, TUNE -60..60 as 0-120).
#pragma once

#include <cstdint>

#include "util/num.hpp"

namespace quill {

// A received 7-bit value v as a value of the range [minimum, maximum], never above
// the maximum.
// Thread: any (lock-free)
constexpr std::int16_t scale_cc_value(std::int16_t minimum, std::int16_t maximum, std::uint8_t v) noexcept {
    const std::int32_t lo = minimum;
    const std::int32_t hi = maximum;
    const std::int32_t range = hi - lo;
    const std::int32_t x = v > 127 ? 127 : v;
    std::int32_t out = range > 127 ? lo + x * range / 127 : lo + x;
    if (out > hi) out = hi;
    return static_cast<std::int16_t>(out);  // between lo and hi, or hi: both i16
}

// A value of the range [minimum, maximum] as the 7-bit value to send.
// Thread: any (lock-free)
constexpr std::uint8_t scale_to_cc_value(std::int16_t minimum, std::int16_t maximum, std::int16_t value) noexcept {
    const std::int32_t range = std::int32_t{maximum} - minimum;
    std::int32_t d = std::int32_t{value} - minimum;
    if (range >= 128) d = d * 127 / range;
    return static_cast<std::uint8_t>(clamp_int<std::int32_t>(d, 0, 127));
}

}  // namespace quill
