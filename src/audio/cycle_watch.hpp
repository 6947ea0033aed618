// A watch on the cycles of a playing stream (or of the MIDI ports' client): a
// sound server that stops running its clients for a while (a driver that
// stalls, a machine that suspends, a debugger, a client upstream that hangs)
// leaves the stream silent while nothing says that it ended. The holder
// asks at each frame; the stream counts as stalled once its count has not
// moved for STREAM_CYCLES_LIMIT by the holder's clock, and as running again
// as soon as it moves. A stall is said, never acted on: what ends a stream is what its
// server or device says (AudioStream::ended), and a stream kept through a
// stall keeps its connections.
// Thread: the holder's (UI)
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "engine/audio_stream.hpp"
#include "util/time_limits.hpp"

namespace quill {

// Why a stream whose cycles stopped is silent.
inline constexpr const char* STREAM_CYCLES_STOPPED = "the sound system stopped running it";

class CycleWatch {
public:
    using Time = std::chrono::steady_clock::time_point;

    // What changed at this look.
    enum class Change : std::uint8_t {
        None,
        Stalled,  // the cycles have not moved for the limit
        Resumed,  // they move again after a stall
    };

    // Looks at `stream`'s cycles as they are now. A stream that does not
    // count its cycles, or another stream than the last one looked at,
    // starts the watch anew (a stall of the last one is forgotten).
    Change follow(const AudioStream& stream, Time now) { return follow(&stream, stream.cycles(), now); }
    // The same for anything else that runs in a sound server's cycles (the
    // MIDI ports' client): `cycles` of `source`, as it counts them now.
    Change follow(const void* source, std::optional<std::uint64_t> cycles, Time now) {
        if (!cycles || source != stream_ || *cycles != count_) {
            const bool resumed = stalled_ && cycles && source == stream_;
            stream_ = cycles ? source : nullptr;
            count_ = cycles.value_or(0);
            since_ = now;
            stalled_ = false;
            return resumed ? Change::Resumed : Change::None;
        }
        if (stalled_ || now - since_ < STREAM_CYCLES_LIMIT) return Change::None;
        stalled_ = true;
        return Change::Stalled;
    }

    // Whether the stream last looked at is stalled now.
    bool stalled() const noexcept { return stalled_; }

    // There is no stream now: the next one is watched anew, also one that
    // the allocator puts where the last one was.
    void forget() noexcept {
        stream_ = nullptr;
        stalled_ = false;
    }

private:
    const void* stream_ = nullptr;
    std::uint64_t count_ = 0;
    Time since_{};
    bool stalled_ = false;
};

}  // namespace quill
