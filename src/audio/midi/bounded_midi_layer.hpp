// The MIDI port layer with a time limit on every call that can wait on the
// system's MIDI service (listing, opening and closing ports).
//
// The MIDI service may sit on a sound server that does not answer; its client
// library then waits for good. BoundedMidiLayer makes those calls on a thread
// of its own (a CallRunner) and gives up on one that does not return in time:
// the port lists come back empty and openings fail with MIDI_NOT_ANSWERING,
// from then on at once. Sending goes straight to the connection (it queues the
// bytes and does not wait on the server).
//
// Connections are closed on that thread too. An input whose close is given up
// stays open there and may go on calling its handler after its destructor
// has returned, so a handler must own what it uses (open_midi_ports' does).
#pragma once

#include <chrono>
#include <memory>

#include "audio/midi/midi_port_layer.hpp"

namespace quill {

class CallRunner;

inline constexpr const char* MIDI_NOT_ANSWERING = "the MIDI system does not answer";

// How long one call may take.
inline constexpr std::chrono::milliseconds MIDI_CALL_LIMIT{2000};

class BoundedMidiLayer final : public MidiPortLayer {
public:
    // `inner` outlives this layer and every connection it opens (the system's
    // layer lives as long as the process).
    // Thread: UI
    explicit BoundedMidiLayer(MidiPortLayer& inner, std::chrono::milliseconds limit = MIDI_CALL_LIMIT);

    std::vector<std::optional<std::string>> input_ports() override;
    std::vector<std::optional<std::string>> output_ports() override;
    Result<std::unique_ptr<MidiOutConnection>> open_output(std::size_t index) override;
    Result<std::unique_ptr<MidiInConnection>> connect_input(std::size_t index, MidiInHandler handler) override;

    // A call did not answer in time: every call fails from now on.
    bool stuck() const noexcept;

private:
    MidiPortLayer* inner_;
    std::shared_ptr<CallRunner> runner_;
    std::chrono::milliseconds limit_;
};

}  // namespace quill
