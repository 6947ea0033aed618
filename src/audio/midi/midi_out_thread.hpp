// The "midi-out" thread: moves the engine's MIDI messages (clock, transport,
// notes and controls of MIDI tracks) from the engine's MIDI ring to the output
// port, polling every millisecond while the engine may produce them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "audio/midi/midi_ports.hpp"
#include "engine/engine_rings.hpp"
#include "engine/engine_shared.hpp"

namespace quill {

// When the "midi-out" thread may sleep longer than a millisecond. The audio
// thread fills the ring and must never signal anyone, so the thread polls
// every millisecond while the transport runs or recording, and for a while
// after the last message or the last command to the engine. Otherwise nothing
// is due: it waits for the user interface's next command (wake) or, at the
// latest, IDLE_WAIT, for output the engine makes of its own accord while
// stopped (a modulated controller of a MIDI track).
class MidiOutPacing {
public:
    static constexpr std::chrono::milliseconds LINGER{2000};
    static constexpr std::chrono::milliseconds IDLE_WAIT{50};

    explicit MidiOutPacing(std::shared_ptr<const EngineShared> engine, std::chrono::milliseconds linger = LINGER,
                           std::chrono::milliseconds idle_wait = IDLE_WAIT) noexcept
        : linger(linger), idle_wait(idle_wait), engine_(std::move(engine)) {}

    const std::chrono::milliseconds linger;     // polling on after the last message or command
    const std::chrono::milliseconds idle_wait;  // the longest sleep while nothing is due

    // A command went to the engine: poll every millisecond again.
    // Thread: UI (takes a mutex; never the audio thread)
    void wake() noexcept;

    // True while the transport runs or the engine records.
    // Thread: any
    bool engine_running() const noexcept;

    // Waits until woken or `timeout` has passed; true when woken.
    // Thread: "midi-out"
    bool wait(std::chrono::milliseconds timeout);

private:
    std::shared_ptr<const EngineShared> engine_;
    std::mutex mutex_;
    std::condition_variable woken_cv_;
    bool woken_ = false;  // guarded by `mutex_`
};

// The thread's loop. Whenever the ring holds messages it takes the port's
// mutex once and sends them all (dropping them when no connection is open),
// then sleeps 1 ms; with `pacing`, longer while nothing is due (see
// MidiOutPacing). Returns once the producer end is gone and the ring is empty,
// after sending what was left; the consumer end and the port reference are
// released on return.
// Thread: "midi-out"
void midi_out_thread(MidiConsumer midi, std::shared_ptr<MidiOutPort> port,
                     std::shared_ptr<MidiOutPacing> pacing = nullptr);

// Starts midi_out_thread on a detached thread named "midi-out". False when the
// thread could not be started (the messages then stay unsent).
// Thread: UI
bool spawn_midi_out_thread(MidiConsumer midi, std::shared_ptr<MidiOutPort> port,
                           std::shared_ptr<MidiOutPacing> pacing = nullptr);

}  // namespace quill
