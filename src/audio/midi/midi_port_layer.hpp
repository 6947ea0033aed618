// The MIDI port layer: what the program asks of the system's MIDI service.
//
// Ports are addressed by their position in the layer's current list. Output
// connections send whole messages (a SysEx message of any length in one call);
// input connections call a handler on the layer's own thread for every message
// or SysEx chunk received, with nothing filtered out (SysEx, clock and active
// sensing all arrive). Dropping a connection closes it.
//
// Two layers exist: the system's (midi_rtmidi.hpp) and an in-process double for
// tests (midi_port_double.hpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/sound_system.hpp"
#include "util/result.hpp"

namespace quill {

// The names of the program's own MIDI ports, as other programs list them.
inline constexpr const char* MIDI_OUT_PORT_NAME = "MIDI OUT";
inline constexpr const char* MIDI_IN_PORT_NAME = "MIDI IN";

// How an open connection went away: why, in the program's words, and whether
// the service it lived on went with it (a sound server that stopped, or the
// layer's client there that can no longer run). A service's end ends every
// connection of the layer, and the layer lets go of what it keeps there
// (MidiPortLayer::release). Otherwise this port alone is missing (its peer's
// port went away, or the service took the port off): the layer's other
// connections go on as they are.
struct MidiPortEnd {
    std::string why;
    bool service = false;

    bool operator==(const MidiPortEnd&) const = default;
};

// An open output connection. Closed when dropped.
class MidiOutConnection {
public:
    virtual ~MidiOutConnection() = default;
    // Sends one complete message, or the layer's text of why it could not.
    // Thread: any, one at a time (callers serialise through MidiOutPort's mutex)
    virtual Status send(std::span<const std::uint8_t> bytes) = 0;
    // Turns off every sounding note on the device side (before a close).
    virtual void reset() = 0;
    // How the connection went away, or none while it is there. Never waits.
    // Thread: any
    virtual std::optional<MidiPortEnd> ended() const { return std::nullopt; }
    // The process cycles the connection's client has run so far, for a layer
    // whose service runs its ports in cycles (none for one that does not
    // tell). Cycles that stop while nothing ended are a stall: the service
    // runs the client again when what held it lets go (a paused server, a
    // peer upstream that hangs). Never waits.
    // Thread: any
    virtual std::optional<std::uint64_t> cycles() const { return std::nullopt; }
};

// An open input connection. Dropping it closes the port; the handler is not
// called any more once the destructor has returned, except through a
// BoundedMidiLayer, which closes it later on its own thread (see there).
class MidiInConnection {
public:
    virtual ~MidiInConnection() = default;
    // As MidiOutConnection::ended and cycles.
    virtual std::optional<MidiPortEnd> ended() const { return std::nullopt; }
    virtual std::optional<std::uint64_t> cycles() const { return std::nullopt; }
};

// Called on the layer's thread for every delivery: the layer's own time stamp
// (seconds; its meaning differs between layers), the bytes received, which
// may be empty, and `lost`, 0 for a delivery. A call with `lost` > 0 is no
// delivery but marks the place in the stream where that many events were lost
// because the layer's reader fell behind (its bytes are empty): what came
// before and after it does not join up.
using MidiInHandler =
    std::function<void(double stamp, std::span<const std::uint8_t> bytes, std::uint64_t lost)>;

class MidiPortLayer {
public:
    virtual ~MidiPortLayer() = default;

    // The ports in the layer's order; a port whose name cannot be read holds
    // nothing but keeps its position.
    // Thread: UI
    virtual std::vector<std::optional<std::string>> input_ports() = 0;
    virtual std::vector<std::optional<std::string>> output_ports() = 0;

    // Opens the output port at `index` of output_ports(), or the layer's error text.
    // Thread: UI
    virtual Result<std::unique_ptr<MidiOutConnection>> open_output(std::size_t index) = 0;

    // Connects the input port at `index` of input_ports() to `handler`, or the
    // layer's error text.
    // Thread: UI
    virtual Result<std::unique_ptr<MidiInConnection>> connect_input(std::size_t index,
                                                                    MidiInHandler handler) = 0;

    // Runs `work` where waiting on the MIDI service holds no caller, and
    // returns at once: `work` gets the layer to make its calls on (a whole
    // opening of the ports) and owns what it touches. A layer whose calls never
    // wait runs it at once, on the caller's thread.
    virtual void beside(std::function<void(MidiPortLayer& layer)> work) { work(*this); }

    // Lets go of what the layer keeps open between calls (a sound server's
    // client), once the connections it opened are closed.
    // Thread: UI
    virtual void release() {}

    // Keeps the layer to one system from now on: its ports are listed and
    // opened there alone (none while it is gone). None: the first system
    // that serves, as at the start.
    // Thread: UI
    virtual void serve_only(std::optional<SoundSystem> only) { static_cast<void>(only); }

    // The system the last listing of ports was made on; none when no system
    // served it or the layer cannot tell.
    // Thread: UI
    virtual std::optional<SoundSystem> system() { return std::nullopt; }

    // Why that system listed no port: it did not answer (a sound server that
    // did not start the program's client in time), or, for a layer kept to
    // one system, that system cannot be reached; none when it answered.
    // Thread: UI
    virtual std::optional<Error> unavailable() { return std::nullopt; }
};

}  // namespace quill
