// Editing the points of slice i of a track's slices. With `linked`, a neighbour
// that touches the slice (previous end == start, or end == next start) follows the
// edited point. Points never go below 0; an index past the end changes nothing.
#pragma once

#include "model/sample_ref.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace quill {

// Loop point limited to start..end - 1.
void set_slice_loop(std::span<Slice> slices, std::size_t i, std::int64_t value);

// Start limited to (linked previous slice's start + 1, else 0)..end - 1; the loop
// point moves up with it.
void set_slice_start(std::span<Slice> slices, std::size_t i, std::int64_t value, bool linked);

// End limited to start + 1..(linked next slice's end - 1, else `upper`); the loop
// point moves down with it.
void set_slice_end(std::span<Slice> slices, std::size_t i, std::int64_t value, bool linked,
                   std::uint64_t upper);

// Moves start, end and loop together by `amount`, kept within the same limits.
void move_slice(std::span<Slice> slices, std::size_t i, std::int64_t amount, bool linked,
                std::uint64_t upper);

}  // namespace quill
