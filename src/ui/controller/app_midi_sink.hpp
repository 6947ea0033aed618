// The panel's MIDI messages (trig notes, mutes, parameter changes) on the
// App's MIDI output port.
#pragma once

#include <cstdint>
#include <span>

#include "ui/midi_ui/midi_sink.hpp"

namespace quill {

struct App;

// Sends each message on the App's output port; a message is dropped while no
// output connection is open.
// Thread: UI
class AppMidiSink final : public MidiSink {
public:
    explicit AppMidiSink(const App& app) : app_(app) {}
    void send(std::span<const std::uint8_t> message) override;

private:
    const App& app_;
};

}  // namespace quill
