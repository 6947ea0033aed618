// The note a trig key plays in KEYBOARD mode.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "params/scales.hpp"
#include "util/num.hpp"

namespace quill {

// key 0..15 is trig key 1..16. With fold on, the keys play the scale's degrees
// (keys 9-16 from the root, keys 1-8 continuing above them); with fold off they
// form a piano octave (keys 9-16 white, 2 3 5 6 7 black) whose notes outside the
// scale (relative to the root) are silent. The note is limited to 0..127; empty
// when the key plays nothing. A scale index above the table counts as the last.
// Thread: any (lock-free)
constexpr std::optional<std::uint8_t> kb_key_note(int key, std::int32_t octave, unsigned scale_index,
                                                  std::int16_t root, bool fold) noexcept {
    if (key < 0 || key > 15) return std::nullopt;
    const Scale& scale = SCALES[scale_index < SCALE_COUNT ? scale_index : SCALE_COUNT - 1];
    const int n = scale.count;
    const std::int64_t base = 12 * static_cast<std::int64_t>(octave) + 60;
    std::int64_t note = 0;
    if (fold) {
        const int p = key >= 8 ? key - 8 : key + (n < 8 ? n : 8);
        note = scale.intervals[static_cast<std::size_t>(p % n)] + 12 * (p / n) + root + base;
    } else {
        constexpr std::array<int, 16> semis{-1, 1, 3, -1, 6, 8, 10, -1, 0, 2, 4, 5, 7, 9, 11, 12};
        const int semi = semis[static_cast<std::size_t>(key)];
        if (semi < 0) return std::nullopt;
        const int pc = euclid_mod(semi - static_cast<int>(root), 12);
        bool in_scale = false;
        for (int i = 0; i < n; ++i) in_scale = in_scale || scale.intervals[static_cast<std::size_t>(i)] == pc;
        if (!in_scale) return std::nullopt;
        note = semi + base;
    }
    return static_cast<std::uint8_t>(clamp_int<std::int64_t>(note, 0, 127));
}

}  // namespace quill
