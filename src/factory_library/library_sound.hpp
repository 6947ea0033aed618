// One sample of the factory library as its recipe makes it: mono (no right
// channel) or stereo, at LIBRARY_RATE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quill {

// Every library sample is made and written at this rate.
inline constexpr std::uint32_t LIBRARY_RATE = 48000;

struct LibrarySound {
    std::vector<float> left;
    std::vector<float> right;  // empty for a mono sample

    bool stereo() const noexcept { return !right.empty(); }
    std::size_t frames() const noexcept { return left.size(); }
};

// `seconds` at LIBRARY_RATE in frames, rounded (0 for anything not positive).
std::size_t library_frames(double seconds) noexcept;

// A silent sound `seconds` long, mono or stereo, for a recipe to fill.
LibrarySound blank_sound(double seconds, bool stereo = false);

// The time of frame `i` in seconds.
inline double library_time(std::size_t i) noexcept { return double(i) / double(LIBRARY_RATE); }

}  // namespace quill
