// The MIDI port layer on the system's MIDI service, through RtMidi.
//
// With a JACK server answering, ports are JACK MIDI ports; otherwise the ALSA
// sequencer's. The choice is made anew each time the ports are listed, and
// opening uses the service of the last listing. On JACK one client of the
// program (midi_jack.hpp) lists the ports and carries every port it opens,
// passing every event on as it came; long SysEx messages go to JACK in pieces
// that one process cycle can always carry, and receivers gather them again.
#pragma once

#include "audio/midi/midi_port_layer.hpp"

namespace quill {

// The name under which the program's ports appear to other programs.
inline constexpr const char* MIDI_CLIENT_NAME = "Quillbeat";
// On JACK, where the audio streams' client is "Quillbeat": one name each,
// whichever opens first.
inline constexpr const char* JACK_MIDI_CLIENT_NAME = "Quillbeat MIDI";

// The system's MIDI port layer, one per process.
// Thread: UI
MidiPortLayer& system_midi_layer();

}  // namespace quill
