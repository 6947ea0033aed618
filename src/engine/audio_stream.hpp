// A running device stream, as the holder of an audio output or input sees it.
//
// The stream owns its data callback and whatever state that callback uses (for
// the main output: the Engine). Dropping the stream stops the device's
// callbacks first and then drops that state, on the dropping thread.
#pragma once

#include <cstdint>

#include "util/result.hpp"

namespace quill {

class AudioStream {
public:
    AudioStream() = default;
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // Thread: UI (stops the device, then frees the callback state)
    virtual ~AudioStream() = default;

    // Starts the device's callbacks; the device layer's text on failure.
    // Thread: UI
    virtual Status play() = 0;

    // Output buffers the device layer reported as underflowed since the stream
    // was built.
    // Thread: any (lock-free)
    virtual std::uint64_t underflows() const noexcept = 0;
};

}  // namespace quill
