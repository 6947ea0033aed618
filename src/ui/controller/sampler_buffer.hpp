// The buffer a recording is made into: sized on the user-interface thread for
// the longest take, with the frame limit R.LEN asks for.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/engine_command.hpp"
#include "engine/record_buffer.hpp"
#include "sample/recorder_setup.hpp"

namespace quill {

struct RecordSpan {
    std::uint64_t capacity = 0;  // frames per channel: rate x RECORD_SECONDS_MAX
    std::uint64_t limit = 0;     // frames to record, at most the capacity
};

// R.LEN sixteenths (1-128; MAX and above: the whole buffer) at `tempo` BPM
// (below 1 counts as 1), at most RECORD_SECONDS_MAX.
RecordSpan record_span(std::int16_t length, std::uint32_t rate, float tempo);

// The buffer for the recorder's source and length, zero at full size (pages
// from the system, not written here); with `threshold_start` it waits for the
// input to reach THRES / 127.
// Thread: UI (maps rate x RECORD_SECONDS_MAX frames per channel)
std::unique_ptr<RecordBuffer> make_record_buffer(const RecorderSetup& setup, std::uint32_t rate, float tempo,
                                                 bool threshold_start);

// The settings of make_record_buffer for a buffer the engine already holds.
cmd::RearmRecording rearm_settings(const RecorderSetup& setup, std::uint32_t rate, float tempo);

}  // namespace quill
