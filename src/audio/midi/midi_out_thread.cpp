/*
 * Drains a ring of packed MIDI messages into an output port's connection from a detached thread.
 * The loop sends what is queued, then sleeps: briefly while more output is likely, or on a
 * condition variable that a command can cut short once things are quiet. Closing the producer end
 * of the ring ends the loop after the remaining messages are popped.
 */
#include "audio/midi/midi_out_thread.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

#include <pthread.h>

#include "util/counted_threads.hpp"

namespace quill {

namespace {

constexpr auto POLL_INTERVAL = std::chrono::milliseconds(1);

void send_packed(MidiOutConnection& connection, PackedMidi message) {
    std::array<std::uint8_t, 3> bytes{};
    const unsigned n = message.length() < 3 ? message.length() : 3;
    for (unsigned i = 0; i < n; ++i) bytes[i] = message.byte(i);
    // A message the port refuses is lost; the clock goes on with the next one.
    if (n > 0) (void)connection.send(std::span<const std::uint8_t>(bytes.data(), n));
}

// Sends everything in the ring under one hold of the port's mutex.
void send_batch(MidiConsumer& midi, MidiOutPort& port) {
    std::lock_guard lock(port.mutex);
    while (const auto message = midi.pop()) {
        if (port.connection) send_packed(*port.connection, *message);
    }
}

}  // namespace

void MidiOutPacing::wake() noexcept {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so that a wake cannot fall between the waiter's look at the flag
        // and its sleep and be lost.
        woken_ = true;
    }
    woken_cv_.notify_one();
}

bool MidiOutPacing::engine_running() const noexcept {
    return engine_ && (engine_->playing.load(std::memory_order_relaxed) != 0 ||
                       engine_->recording.load(std::memory_order_relaxed) != 0);
}

bool MidiOutPacing::wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    woken_cv_.wait_for(lock, timeout, [this] { return woken_; });
    // Reading clears the flag: several wakes before one wait count as one, and a wake that came
    // while nobody waited makes the next wait return at once.
    return std::exchange(woken_, false);
}

void midi_out_thread(MidiConsumer midi, std::shared_ptr<MidiOutPort> port, std::shared_ptr<MidiOutPacing> pacing) {
    using Clock = std::chrono::steady_clock;
    auto last_busy = Clock::now();
    for (;;) {
        // Read before looking at the ring: everything pushed before the
        // producer went away is visible to the pops that follow.
        const bool closed = midi.is_closed();
        if (midi.size() > 0) {
            send_batch(midi, *port);
            last_busy = Clock::now();
        } else if (closed) {
            break;
        }
        // With a linger of 2000 ms and a stopped engine, a batch sent at 0 ms keeps the 1 ms
        // polling up to 2000 ms; after that each round waits up to idle_wait. Without pacing the
        // short sleep is used throughout.
        const bool due = !pacing || pacing->engine_running() || Clock::now() - last_busy < pacing->linger;
        if (due) std::this_thread::sleep_for(POLL_INTERVAL);
        else if (pacing->wait(pacing->idle_wait)) last_busy = Clock::now();
    }
}

bool spawn_midi_out_thread(MidiConsumer midi, std::shared_ptr<MidiOutPort> port,
                           std::shared_ptr<MidiOutPacing> pacing) {
    try {
        std::thread thread([midi = std::move(midi), port = std::move(port), pacing = std::move(pacing),
                            counted = CountedThread()]() mutable {
            midi_out_thread(std::move(midi), std::move(port), std::move(pacing));
        });
        // The handle is needed before detach(), after which the thread object no longer refers to
        // the thread.
        pthread_setname_np(thread.native_handle(), "midi-out");
        thread.detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace quill
