// The "midi-out" thread: moves the engine's MIDI messages (clock, transport,
// notes and controls of MIDI tracks) from the engine's MIDI ring to the output
// port, polling every millisecond.
#pragma once

#include <memory>

#include "audio/midi/midi_ports.hpp"
#include "engine/engine_rings.hpp"

namespace quill {

// The thread's loop. Whenever the ring holds messages it takes the port's
// mutex once and sends them all (dropping them when no connection is open),
// then sleeps 1 ms. Returns once the producer end is gone and the ring is
// empty, after sending what was left; the consumer end and the port reference
// are released on return.
// Thread: "midi-out"
void midi_out_thread(MidiConsumer midi, std::shared_ptr<MidiOutPort> port);

// Starts midi_out_thread on a detached thread named "midi-out". False when the
// thread could not be started (the messages then stay unsent).
// Thread: UI
bool spawn_midi_out_thread(MidiConsumer midi, std::shared_ptr<MidiOutPort> port);

}  // namespace quill
