// Sample-rate conversion of one channel by four-point cubic (Catmull-Rom)
// interpolation. Samples are converted once when loaded or written, never while
// playing.
#pragma once

#include "util/result.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quill {

// The longest channel, in frames, that resampling produces.
inline constexpr std::uint64_t MAX_RESAMPLED_FRAMES = 2147483647;

// Number of samples that resample_cubic makes of `n` samples converted from
// `rate_in` to `rate_out` (Hz): floor(n / (rate_in / rate_out)), saturated at
// the largest 64-bit value. A rate of 0 or less is an error. Callers check the
// count against their own limits before converting anything.
// Thread: any
Result<std::uint64_t> resampled_length(std::size_t n, std::int64_t rate_in, std::int64_t rate_out);

// The channel `in`, recorded at `rate_in`, converted to `rate_out`. Errors: a
// rate of 0 or less, or a result longer than MAX_RESAMPLED_FRAMES ("sample too
// long after resampling"); nothing is allocated then. Output sample i is interpolated at
// input position i × rate_in / rate_out; the edge samples repeat beyond the ends.
// Thread: any (allocates)
Result<std::vector<float>> resample_cubic(std::span<const float> in, std::int64_t rate_in,
                                          std::int64_t rate_out);

}  // namespace quill
