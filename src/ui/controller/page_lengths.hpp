// Lengths and pages as the PAGE key and PAGE SETUP step them. Lengths are in
// steps, 1..128.
#pragma once

#include <algorithm>
#include <cstdint>

#include "params/counts.hpp"

namespace quill {

inline constexpr std::uint64_t MAX_PATTERN_STEPS = 128;

// The number of 16-step pages of a length: 1..8 (0 counts as 1 step).
constexpr std::uint64_t pages_of_length(std::uint64_t length) noexcept {
    const std::uint64_t l = std::clamp<std::uint64_t>(length, 1, MAX_PATTERN_STEPS);
    return (l + STEPS_PER_PAGE - 1) / STEPS_PER_PAGE;
}

// PAGE on PAGE SETUP: the next multiple of 16 above the length rounded up to
// 16, and from 113..128 back to 16 (16 -> 32 ... 128 -> 16; 20 -> 48).
constexpr std::uint64_t page_setup_next_length(std::uint64_t length) noexcept {
    const std::uint64_t l = std::clamp<std::uint64_t>(length, 1, MAX_PATTERN_STEPS);
    return ((l + 15) & 112) + 16;
}

// FUNC + UP on PAGE SETUP: the smallest power of two above the length, at
// most 128.
constexpr std::uint64_t power_of_two_above(std::uint64_t length) noexcept {
    std::uint64_t p = 1;
    while (p <= length && p < MAX_PATTERN_STEPS) p *= 2;
    return std::min(p, MAX_PATTERN_STEPS);
}

// FUNC + DOWN on PAGE SETUP: the largest power of two below the length; a
// length of 2 or less stays.
constexpr std::uint64_t power_of_two_below(std::uint64_t length) noexcept {
    if (length <= 2) return length;
    std::uint64_t p = 1;
    while (p * 2 < length) p *= 2;
    return p;
}

}  // namespace quill
