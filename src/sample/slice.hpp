// A slice of a sample, in frames.
#pragma once

#include <cstdint>

namespace quill {

// Valid when start < end and start <= loop <= end - 1. A track keeps its slices in
// ascending order; two neighbours are linked when the first ends where the second
// starts.
struct Slice {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t loop = 0;

    friend bool operator==(const Slice&, const Slice&) = default;
};

}  // namespace quill
