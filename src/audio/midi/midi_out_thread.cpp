#include "audio/midi/midi_out_thread.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

#include <pthread.h>

namespace quill {

namespace {

constexpr auto POLL_INTERVAL = std::chrono::milliseconds(1);

void send_packed(MidiOutConnection& connection, PackedMidi message) {
    std::array<std::uint8_t, 3> bytes{};
    const unsigned n = message.length() < 3 ? message.length() : 3;
    for (unsigned i = 0; i < n; ++i) bytes[i] = message.byte(i);
    if (n > 0) connection.send(std::span<const std::uint8_t>(bytes.data(), n));
}

// Sends everything in the ring under one hold of the port's mutex.
void send_batch(MidiConsumer& midi, MidiOutPort& port) {
    std::lock_guard lock(port.mutex);
    while (const auto message = midi.pop()) {
        if (port.connection) send_packed(*port.connection, *message);
    }
}

}  // namespace

void midi_out_thread(MidiConsumer midi, std::shared_ptr<MidiOutPort> port) {
    for (;;) {
        // Read before looking at the ring: everything pushed before the
        // producer went away is visible to the pops that follow.
        const bool closed = midi.is_closed();
        if (midi.size() > 0) {
            send_batch(midi, *port);
        } else if (closed) {
            break;
        }
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
}

bool spawn_midi_out_thread(MidiConsumer midi, std::shared_ptr<MidiOutPort> port) {
    try {
        std::thread thread(midi_out_thread, std::move(midi), std::move(port));
        pthread_setname_np(thread.native_handle(), "midi-out");
        thread.detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace quill
