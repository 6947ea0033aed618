// Slice arithmetic: equal and transient slicing, the range a slice number or note
// plays, the grid position of a slice and zero crossings.
#pragma once

#include "model/sample_source.hpp"
#include "model/sample_ref.hpp"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace quill {

// The most slices transient detection makes, and the grid's column limit.
inline constexpr std::int64_t MAX_DETECTED_SLICES = 64;
// Zero crossings are looked for within this many frames.
inline constexpr std::uint64_t ZERO_CROSSING_REACH = 48000;

// The frames of a sample to play: start, end (exclusive) and loop point.
struct SliceRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t loop = 0;

    friend bool operator==(const SliceRange&, const SliceRange&) = default;
};

// `k` slices of n frames, slice i from i × n / k to (i + 1) × n / k, loop at the
// start. Slices that would be empty (n < k) are left out.
std::vector<Slice> equal_slices(std::uint64_t n, std::uint32_t k);

// Up to `requested` slices (limited to 1..64) starting at the sample's strongest
// transients, each moved back to a zero crossing; the first starts at 0. Samples
// under 1024 frames, a request of 1 or less and silence are divided equally.
std::vector<Slice> detect_slices(const SampleData& sample, std::uint32_t requested);

// The range played for a slice number (1-based, wrapping over the slices) or, when
// the number is below 1, for a note (note 12 plays the first slice, wrapping), over
// `span` slices (at least 1, stopping at the last). Without slices: the whole sample.
SliceRange slice_range(std::span<const Slice> slices, std::int32_t slice_number, std::int32_t span,
                       std::int32_t note, std::uint64_t n) noexcept;

// The grid position of a slice as fractions of the sample: (g / c, min(1, (g + span) / c))
// with c = count limited to 1..64, g chosen like slice_range's index and span limited to 1..64.
std::pair<double, double> grid_slice_fraction(std::int32_t slice_number, std::int32_t span,
                                              std::int64_t count, std::int32_t note);

// The first zero crossing of L + R at or after (direction >= 0) or at or before
// (direction < 0) `position`, within ZERO_CROSSING_REACH frames; the position itself
// (limited to the last frame) when there is none.
std::uint64_t nearest_zero_crossing(const SampleData& sample, std::uint64_t position, int direction);

}  // namespace quill
