// Pieces of the samples browser's screen that tests and other screens reuse.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/sample_source.hpp"
#include "ui/screens/draw.hpp"

namespace quill {

// The PROJECT RAM list's rows: OFF and the 1016 sample slots.
inline constexpr std::uint64_t RAM_ROWS = 1017;

// A sample slot's label by its index (0-based): A001 .. H127.
ShortText slot_label(std::uint64_t s);

// Whether the two channels are equal at every probe (about 1024 frames spread
// over the sample); a NaN or a missing right channel of another length reads
// as stereo.
bool sample_is_mono(const SampleData& sample) noexcept;

}  // namespace quill
