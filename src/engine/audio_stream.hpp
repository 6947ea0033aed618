// A running device stream, as the holder of an audio output or input sees it.
//
// The stream owns its data callback and whatever state that callback uses (for
// the main output: the Engine). Dropping the stream stops the device's
// callbacks first and then drops that state, on the dropping thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "util/result.hpp"

namespace quill {

// What a stream that stopped on its own lost.
enum class StreamLoss : std::uint8_t {
    Stream,  // the stream alone: the device layer stopped it (or cannot tell more)
    Server,  // its sound server
    Device,  // its device, while its sound server answers on
};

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

    // Why the stream stopped on its own after it played: its device or sound
    // server went away, or the device layer stopped it after a failure. None
    // while it runs (an error it reports and goes on from changes nothing).
    // An ended stream plays no more; all there is left to do is drop it.
    // Thread: UI (never waits)
    virtual std::optional<std::string> ended() const { return std::nullopt; }

    // The device's calls of the data callback (its cycles) since the stream
    // played, for a watch on cycles that stop coming while nothing says the
    // stream ended; none when the stream does not count them or has not
    // played.
    // Thread: any (lock-free)
    virtual std::optional<std::uint64_t> cycles() const noexcept { return std::nullopt; }

    // What the stream that ended() lost, as far as the device layer tells:
    // its sound server (it went away, or dropped the stream's connection), or
    // its device while the server stays. ended() then tells the device
    // layer's own words for it.
    // Thread: UI (never waits)
    virtual StreamLoss loss() const { return StreamLoss::Stream; }
};

}  // namespace quill
