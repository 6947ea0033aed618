// A recording: made by the user interface, filled by the engine's block render
// and handed back through the record ring.
#pragma once

#include <cstdint>
#include <vector>

namespace quill {

// Record source modes, as in SetRecordSource; -1 = no source.
inline constexpr std::int64_t RECORD_NONE = -1;
inline constexpr std::int64_t RECORD_MAIN = 0;
inline constexpr std::int64_t RECORD_TRACK = 1;
inline constexpr std::int64_t RECORD_INPUT = 2;
inline constexpr std::int64_t RECORD_USB_IN = 3;

struct RecordBuffer {
    // -1: the buffer names no source and the engine's record source applies.
    std::int64_t source_mode = RECORD_NONE;
    std::int64_t source_index = 0;  // the track for mode 1
    std::vector<float> left;        // zero-filled at full size
    std::vector<float> right;       // the same size
    bool armed = false;             // waits for the input to reach the threshold
    float threshold = 0.0f;         // linear level 0..1
    std::uint64_t written = 0;      // frames written so far
    std::uint64_t length = 0;       // frames to record; never above left.size()
    std::uint64_t rate = 0;         // the sample rate the buffer was sized for
};

}  // namespace quill
