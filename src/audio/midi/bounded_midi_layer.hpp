// The MIDI port layer with a time limit on every call that can wait on the
// system's MIDI service (listing, opening and closing ports).
//
// The MIDI service may sit on a sound server that is stopped or does not
// answer; its client library then waits, for seconds or for good.
// BoundedMidiLayer makes those calls on a thread of its own (a CallRunner) and
// gives up on one that does not return in time: the port lists come back empty
// and openings fail as not answering (MIDI_NOT_ANSWERING), and so does every call made while
// the runner is late (at once). When the late call returns, calls are answered
// again. Sending goes straight to the connection (it queues the bytes and does
// not wait on the server).
//
// Work given to beside() runs on that thread without a limit; its calls on the
// layer it gets are made there at once. Connections are closed there too,
// without their dropper waiting: an input closed late may go on calling its
// handler after its destructor has returned, so a handler must own what it
// uses (open_midi_ports' does).
#pragma once

#include <chrono>
#include <memory>

#include "audio/midi/midi_port_layer.hpp"
#include "util/time_limits.hpp"

namespace quill {

class CallRunner;

inline constexpr const char* MIDI_NOT_ANSWERING = "the MIDI system does not answer";

class BoundedMidiLayer final : public MidiPortLayer {
public:
    // `inner` outlives this layer and every connection it opens (the system's
    // layer lives as long as the process).
    // Thread: UI
    explicit BoundedMidiLayer(MidiPortLayer& inner, std::chrono::milliseconds limit = MIDI_CALL_LIMIT);
    // Lets the wrapped layer go of what it keeps open, on its thread, after
    // the work queued there (the runner waits for that a bounded time);
    // nothing when the layer is late.
    ~BoundedMidiLayer() override;
    BoundedMidiLayer(const BoundedMidiLayer&) = delete;
    BoundedMidiLayer& operator=(const BoundedMidiLayer&) = delete;

    std::vector<std::optional<std::string>> input_ports() override;
    std::optional<Error> unavailable() override;
    std::vector<std::optional<std::string>> output_ports() override;
    Result<std::unique_ptr<MidiOutConnection>> open_output(std::size_t index) override;
    Result<std::unique_ptr<MidiInConnection>> connect_input(std::size_t index, MidiInHandler handler) override;
    void beside(std::function<void(MidiPortLayer& layer)> work) override;
    void release() override;
    void serve_only(std::optional<SoundSystem> only) override;
    std::optional<SoundSystem> system() override;

    // A call was given up and has not returned yet: calls fail at once.
    bool late() const noexcept;

private:
    // The same layer for work beside the caller.
    BoundedMidiLayer(MidiPortLayer* inner, std::shared_ptr<CallRunner> runner, std::chrono::milliseconds limit);

    MidiPortLayer* inner_;
    std::shared_ptr<CallRunner> runner_;
    std::chrono::milliseconds limit_;
    bool owner_ = true;
};

}  // namespace quill
