// The program's MIDI ports: one output and one input port chosen by name.
//
// The output port (MidiOutPort) is shared by the user interface and the
// "midi-out" thread; its mutex serialises every send, so a SysEx message sent
// by the user interface is never interleaved with the engine's messages.
// Having no connection is normal: sends then do nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/midi/midi_in_channel.hpp"
#include "audio/midi/midi_input.hpp"
#include "audio/midi/midi_port_layer.hpp"

namespace quill {

struct MidiOutPort {
    std::mutex mutex;
    // Guarded by `mutex`; only the user-interface thread changes it, so that
    // thread may read it without the mutex (midi_ports_ended).
    std::unique_ptr<MidiOutConnection> connection;
};

// What a send reports when no output connection is open.
inline constexpr const char* NO_MIDI_OUTPUT = "no MIDI output";

// Sends one complete message when a connection is open: the port's result, or
// NO_MIDI_OUTPUT when there is no connection.
// Thread: UI or "midi-out" (takes the port's mutex)
Status midi_port_send(MidiOutPort& port, std::span<const std::uint8_t> bytes);

// Resets (all notes off) and closes the open connection, if any, and keeps
// `next` (which may be none) in its place.
// Thread: UI (takes the port's mutex)
void replace_midi_out(MidiOutPort& port, std::unique_ptr<MidiOutConnection> next);

// Why a port that the names ask for is not open. Two causes differ as the
// reasons a user is told differ: a port not listed, a system that cannot be
// reached, one that does not answer, and each refusal in the layer's words.
struct MidiPortMissing {
    enum class Cause : std::uint8_t { NotListed, Unreachable, NotAnswering, Refused };
    Cause cause = Cause::NotListed;
    std::string line;  // its status line

    // Whether `other` gives the user another reason than this one.
    bool same_reason(const MidiPortMissing& other) const noexcept {
        return cause == other.cause && (cause != Cause::Refused || line == other.line);
    }
};

// What open_midi_ports returns; the App keeps one while ports are wanted.
// Dropping it closes the input port (the output stays with the MidiOutPort).
struct MidiPorts {
    std::optional<MidiInReceiver> receiver;  // present when the input port opened
    std::string input_name;                  // as asked for
    std::string output_name;                 // as asked for
    std::shared_ptr<MidiOutPort> out;
    std::unique_ptr<MidiInConnection> input;
    // One line per port that failed to open: output first, then input.
    std::vector<std::string> status;
    // Why each direction asked for did not open (its line among `status`).
    std::optional<MidiPortMissing> output_missing;
    std::optional<MidiPortMissing> input_missing;
    // The system the ports were looked for on, when the layer tells.
    std::optional<SoundSystem> system;
};

// Names of the ports in the layer's order, leaving out those whose name
// cannot be read.
// Thread: UI
std::vector<std::string> midi_input_names(MidiPortLayer& layer);
std::vector<std::string> midi_output_names(MidiPortLayer& layer);
// The same on the system's MIDI service.
std::vector<std::string> midi_input_names();
std::vector<std::string> midi_output_names();

// The ports opened, before the output connection takes its place in the
// MidiOutPort: what an opening beside the interface hands over. `ports.out`
// is empty.
struct OpenedMidiPorts {
    MidiPorts ports;
    std::unique_ptr<MidiOutConnection> output;
};

// Opens the ports as open_midi_ports does (steps and texts below), without
// touching any MidiOutPort.
// Thread: any (the layer's calls are made on it)
OpenedMidiPorts open_midi_connections(MidiPortLayer& layer, std::string_view input_name,
                                      std::string_view output_name, RepaintRequest request_repaint,
                                      std::size_t sysex_limit = SYSEX_GATHER_LIMIT);

// Puts the opened output connection (which may be none) in the port's place,
// the old one reset and closed first, and returns the ports with `port`.
// Thread: UI (takes the port's mutex)
MidiPorts install_midi_ports(OpenedMidiPorts opened, std::shared_ptr<MidiOutPort> port);

// Takes an opening of some directions of `ports` over: each direction that
// `opened` asked for (a name) gets its connection, or why it is missing; the
// other keeps what it has, untouched. A direction asked for has no
// connection in `ports` (its output port's place is empty): only the output
// connection that opened takes that place. `status` becomes the lines of
// the directions missing now, output first.
// Thread: UI (takes the output port's mutex)
void take_opened_midi_ports(MidiPorts& ports, OpenedMidiPorts opened);

// Closes the output (`output`) or the input of `ports`, which is missing now
// for `why`: the output connection is reset and closed under the port's lock,
// the input's connection closes before its receiver goes. `status` becomes
// the lines of the directions missing now.
// Thread: UI (takes the output port's mutex)
void close_missing_midi_port(MidiPorts& ports, bool output, MidiPortMissing why);

// Opens the output port and the input port with these exact names (an empty
// name: no port of that direction). The new output connection replaces the
// port's old one, which is reset and closed first. The input, when it opens,
// feeds midi_input_callback, whose messages come out of the receiver, and
// `request_repaint` is called after each. A name that matches no port adds
// "MIDI OUT {}: not found" (or "MIDI IN ..."); a port that does not open adds
// "MIDI OUT {}: {}" with the layer's error text. One failing direction leaves
// the other open. `sysex_limit` bounds a SysEx message being gathered (tests
// lower it).
// Thread: UI
MidiPorts open_midi_ports(MidiPortLayer& layer, std::string_view input_name,
                          std::string_view output_name, std::shared_ptr<MidiOutPort> port,
                          RepaintRequest request_repaint,
                          std::size_t sysex_limit = SYSEX_GATHER_LIMIT);

// Sends one complete message (1 to 3 bytes, or a whole SysEx message) on the
// output port of these ports; nothing when no connection is open. Errors are
// ignored: a lost note or controller is not worth a message.
// Thread: UI
void midi_send(const MidiPorts& ports, std::span<const std::uint8_t> bytes);
// The same for senders that report the outcome (the SysEx dumps): the port's
// error text, or NO_MIDI_OUTPUT when no connection is open.
// Thread: UI
Status midi_send_checked(const MidiPorts& ports, std::span<const std::uint8_t> bytes);

// True when an output connection is open.
// Thread: UI
bool midi_out_connected(const MidiPorts& ports);

// How each open connection of these ports went away; none for one that is
// there (or not open). Never waits: not for the output port's mutex, which a
// send may hold for long while its service does not answer.
// Thread: UI
struct MidiPortsEnded {
    std::optional<MidiPortEnd> output;
    std::optional<MidiPortEnd> input;
};
MidiPortsEnded midi_ports_ended(const MidiPorts& ports);

// The process cycles that the client of these ports' open connections has
// run, when their layer tells; none without an open connection. Never waits.
// Thread: UI
std::optional<std::uint64_t> midi_ports_cycles(const MidiPorts& ports);

}  // namespace quill
