// The MIDI port layer on the system's MIDI service, through RtMidi.
//
// With a JACK server answering, ports are JACK MIDI ports; otherwise the ALSA
// sequencer's. The choice is made anew each time the ports are listed, and
// opening uses the service of the last listing. JACK ports are opened with the
// program's own JACK clients (midi_jack.hpp), which pass every event on as it
// came; long SysEx messages go to JACK in pieces that one process cycle can
// always carry, and receivers gather them again.
#pragma once

#include "audio/midi/midi_port_layer.hpp"

namespace quill {

// The name under which the program's ports appear to other programs.
inline constexpr const char* MIDI_CLIENT_NAME = "Quillbeat";

// The system's MIDI port layer, one per process.
// Thread: UI
MidiPortLayer& system_midi_layer();

}  // namespace quill
