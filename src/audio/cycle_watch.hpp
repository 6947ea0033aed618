// A watch on the cycles of a playing stream: a device or sound server that
// stops calling the stream without saying so (a JACK server that made the
// client inactive while it goes on answering, say) leaves the stream silent
// for good while it looks as if it played. The holder asks at each frame; the
// stream counts as stopped once its count has not moved for
// STREAM_CYCLES_LIMIT by the holder's clock.
// Thread: the holder's (UI)
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "engine/audio_stream.hpp"
#include "util/time_limits.hpp"

namespace quill {

// Why a stream whose cycles stopped counts as stopped.
inline constexpr const char* STREAM_CYCLES_STOPPED = "the sound system stopped running it";

class CycleWatch {
public:
    using Time = std::chrono::steady_clock::time_point;

    // Whether `stream`, as its cycles are now, has stopped: true once they
    // have not moved for the limit since the watch first saw them. A stream
    // that does not count its cycles, or another stream than the last one
    // asked about, starts the watch anew.
    bool stopped(const AudioStream& stream, Time now) {
        const std::optional<std::uint64_t> cycles = stream.cycles();
        if (!cycles || &stream != stream_ || *cycles != count_) {
            stream_ = cycles ? &stream : nullptr;
            count_ = cycles.value_or(0);
            since_ = now;
            return false;
        }
        return now - since_ >= STREAM_CYCLES_LIMIT;
    }

    // There is no stream now: the next one is watched anew, also one that
    // the allocator puts where the last one was.
    void forget() noexcept { stream_ = nullptr; }

private:
    const AudioStream* stream_ = nullptr;
    std::uint64_t count_ = 0;
    Time since_{};
};

}  // namespace quill
