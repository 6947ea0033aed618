// The frames of a sample that a slice number (or a note) plays on a track
// with slices.
#pragma once

#include <cstdint>
#include <span>

#include "model/sample_ref.hpp"

namespace quill {

// The frames of a sample to play: start, end (exclusive) and loop point.
struct SliceRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t loop = 0;

    friend bool operator==(const SliceRange&, const SliceRange&) = default;
};

// The range played for a slice number (1-based, wrapping over the slices) or,
// when the number is below 1, for a note (note 12 plays the first slice,
// wrapping), over `span` slices (at least 1, stopping at the last), in a
// sample of `n` frames. Without slices: the whole sample, looping from 0.
// Thread: any (no allocation)
SliceRange slice_range(std::span<const Slice> slices, std::int32_t slice_number, std::int32_t span,
                       std::int32_t note, std::uint64_t n) noexcept;

}  // namespace quill
