/*
 * Picks a first and last slice by index, then clamps their frames so that start <= loop <= end <=
 * n.
 */
#include "engine/slice_range.hpp"

#include <algorithm>

#include "util/num.hpp"

namespace quill {

SliceRange slice_range(std::span<const Slice> slices, std::int32_t slice_number, std::int32_t span,
                       std::int32_t note, std::uint64_t n) noexcept {
    // Returning here also keeps the wrapping below from dividing by zero.
    if (slices.empty()) return {0, n, 0};
    const auto count = static_cast<std::int64_t>(slices.size());
    // With 8 slices, number 9 wraps to index 0 and note 11 to index 7.
    const std::int64_t first = slice_number >= 1 ? (std::int64_t{slice_number} - 1) % count
                                                 : euclid_mod(std::int64_t{note} - 12, count);
    const std::int64_t last = std::min(count - 1, first + std::max<std::int64_t>(span, 1) - 1);
    const Slice& from = slices[static_cast<std::size_t>(first)];
    const Slice& to = slices[static_cast<std::size_t>(last)];
    SliceRange r;
    r.start = std::min<std::uint64_t>(from.start, n);
    // A slice starting past n yields an empty range at n.
    r.end = std::max(std::min<std::uint64_t>(to.end, n), r.start);
    r.loop = clamp_int<std::uint64_t>(from.loop, r.start, r.end);
    return r;
}

}  // namespace quill
