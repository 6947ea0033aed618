// MIDI connections straight on the JACK server, one JACK client each.
//
// Every JACK MIDI event reaches the input handler as the peer sent it: a short
// message, a real-time byte or one piece of a SysEx message. Nothing is gathered
// or joined below the program's own input callback, so an F0 that never ends
// cannot hold later input back or grow a buffer here.
//
// The output sends long SysEx messages in pieces that one process cycle can
// always carry, and waits (a bounded time) for the process cycle to take what
// is queued instead of dropping it.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "audio/midi/midi_port_layer.hpp"

namespace quill {

// The longest piece of a SysEx message put into one JACK event.
inline constexpr std::size_t JACK_MIDI_PIECE = 4096;

// How long a send waits for the process cycle to make room before it fails.
inline constexpr std::chrono::milliseconds JACK_MIDI_SEND_WAIT{2000};

// Opens a JACK client named `client_name` with one MIDI output port and
// connects it to the JACK input port `destination` (a full "client:port" name).
// Thread: UI
Result<std::unique_ptr<MidiOutConnection>> open_jack_midi_output(const std::string& client_name,
                                                                 const std::string& destination);

// Opens a JACK client with one MIDI input port, connected from the JACK output
// port `source`; `handler` gets every event on the connection's reader thread,
// and a mark where events were lost because that thread fell behind by more
// than the input's ring holds.
// Thread: UI
Result<std::unique_ptr<MidiInConnection>> connect_jack_midi_input(const std::string& client_name,
                                                                 const std::string& source,
                                                                 MidiInHandler handler);

}  // namespace quill
