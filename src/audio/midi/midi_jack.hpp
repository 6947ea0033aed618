// MIDI connections straight on the JACK server: one JACK client of the
// program carries every MIDI port it opens, and lists the server's ports.
//
// Every JACK MIDI event reaches the input handler as the peer sent it: a short
// message, a real-time byte or one piece of a SysEx message. Nothing is gathered
// or joined below the program's own input callback, so an F0 that never ends
// cannot hold later input back or grow a buffer here.
//
// The output sends long SysEx messages in pieces that one process cycle can
// always carry, and waits (a bounded time) for the process cycle to take what
// is queued instead of dropping it.
//
// The client is opened by the first call that needs it and kept while the
// server lives and the client can run (a server that went away, or a client
// left waiting on another client's signal, is asked again by the next call);
// release() lets go of it once the last port is closed. A connection counts
// as ended (MidiOutConnection::ended) with its client, and alone when its
// port is no longer on the server or the peer's port went away: the client
// and its other port stay as they are then. A client that a peer upstream
// holds (it hangs) is in a stall: its cycles stop, and nothing ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/midi/midi_port_layer.hpp"
#include "util/time_limits.hpp"

namespace quill {

// The longest piece of a SysEx message put into one JACK event.
inline constexpr std::size_t JACK_MIDI_PIECE = 4096;

// The program's JACK client for MIDI.
// Thread: one caller at a time (the MIDI layer's)
class JackMidi {
public:
    // `client_name`: the name the program's ports appear under.
    explicit JackMidi(std::string client_name);
    ~JackMidi();
    JackMidi(const JackMidi&) = delete;
    JackMidi& operator=(const JackMidi&) = delete;

    // True when a JACK server takes the program's client (connecting it when
    // it is not connected), or has it but did not start it in time.
    bool serves();
    // Why the program has no client: the last opening's failure (a server
    // that did not start it in time, not answering, or none that takes it);
    // none while the client is open.
    std::optional<Error> unavailable() const { return client_ ? std::nullopt : failure_; }

    // The MIDI ports of the server that take input (destinations for an
    // output) or give output (sources for an input), by full name, in the
    // server's order; empty without a server.
    std::vector<std::optional<std::string>> destinations();
    std::vector<std::optional<std::string>> sources();

    // A MIDI output port of the client, connected to the JACK input port
    // `destination` (a full "client:port" name).
    Result<std::unique_ptr<MidiOutConnection>> open_output(const std::string& destination);

    // A MIDI input port of the client, connected from the JACK output port
    // `source`; `handler` gets every event on the connection's reader thread,
    // and a mark where events were lost because that thread fell behind by
    // more than the input's ring holds.
    Result<std::unique_ptr<MidiInConnection>> connect_input(const std::string& source, MidiInHandler handler);

    // Lets go of the client: it closes once its last port is closed.
    void release();

    struct Client;

private:
    std::shared_ptr<Client> client();

    std::string name_;
    std::shared_ptr<Client> client_;
    std::optional<Error> failure_;  // why the last opening got no client
};

}  // namespace quill
