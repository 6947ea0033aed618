// Where the panel's MIDI messages go: one complete message per send call. The
// application binds it to the MIDI output port; tests record the bytes.
#pragma once

#include <cstdint>
#include <span>

namespace quill {

class MidiSink {
public:
    virtual ~MidiSink() = default;
    // One complete message. Send failures are the sink's own business.
    // Thread: UI
    virtual void send(std::span<const std::uint8_t> message) = 0;
};

}  // namespace quill
