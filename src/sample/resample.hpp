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

// The longest sample, in frames, that resampling makes (sample files load
// shorter ones, MAX_LOADED_FRAMES in load_sample.hpp): what the program's own WAV file of a
// stereo sample (16 bits at 48000 Hz) can store, its data chunk's byte count
// being a 32-bit field that also counts the 36 header bytes after it:
// (2^32 - 1 - 36) / 4 = 1073741814 frames, 6 h 12 min at 48000 Hz. Longer audio
// could be neither written back nor sliced (slice points are 32-bit) safely.
inline constexpr std::uint64_t MAX_SAMPLE_FRAMES = (std::uint64_t{0xFFFFFFFF} - 36) / 4;

// Number of samples that resample_cubic makes of `n` samples converted from
// `rate_in` to `rate_out` (Hz): floor(n / (rate_in / rate_out)), saturated at
// the largest 64-bit value. A rate of 0 or less is an error. Callers check the
// count against their own limits before converting anything.
// Thread: any
Result<std::uint64_t> resampled_length(std::size_t n, std::int64_t rate_in, std::int64_t rate_out);

// The channel `in`, recorded at `rate_in`, converted to `rate_out`. Errors: a
// rate of 0 or less, or a result longer than MAX_SAMPLE_FRAMES ("sample too
// long after resampling"); nothing is allocated then. Output sample i is interpolated at
// input position i × rate_in / rate_out; the edge samples repeat beyond the ends.
// Thread: any (allocates)
Result<std::vector<float>> resample_cubic(std::span<const float> in, std::int64_t rate_in,
                                          std::int64_t rate_out);

}  // namespace quill
