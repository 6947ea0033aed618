// The channel that carries received MIDI messages from the input callback to
// the user interface: unbounded, one sender, one receiver.
//
//   auto [tx, rx] = midi_in_channel();
//   tx.send(message);                 // input thread; false once rx is gone
//   while (auto m = rx.try_recv()) {} // UI thread, once per frame
//
// The input callback runs on the MIDI service's thread, never on the audio
// thread, so a short mutex guards the queue.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace quill {

// Why a SysEx message was thrown away before it reached the user interface.
enum class SysexFault : std::uint8_t {
    None,
    Cut,      // it broke off: another message began before its F7, or its start or its end was lost
    TooLong,  // it grew past the gathering limit
};

// One received message: a short message as the port delivered it (1 to 3
// bytes, or empty), or one whole SysEx message from F0 to F7, with the moment
// it arrived. A `sysex_fault` other than None marks the notice that a SysEx
// message was thrown away; its bytes are empty.
struct IncomingMidi {
    std::vector<std::uint8_t> bytes;
    std::chrono::steady_clock::time_point time{};
    SysexFault sysex_fault = SysexFault::None;
};

namespace detail {
struct MidiInQueue {
    std::mutex mutex;
    std::deque<IncomingMidi> messages;
    bool receiver_gone = false;
};
}  // namespace detail

class MidiInSender {
public:
    // Queues the message; false (the message is dropped) when the receiver is gone.
    // Thread: the MIDI input thread
    bool send(IncomingMidi message);

private:
    friend std::pair<MidiInSender, class MidiInReceiver> midi_in_channel();
    explicit MidiInSender(std::shared_ptr<detail::MidiInQueue> q) : q_(std::move(q)) {}
    std::shared_ptr<detail::MidiInQueue> q_;
};

class MidiInReceiver {
public:
    MidiInReceiver(MidiInReceiver&&) noexcept = default;
    MidiInReceiver& operator=(MidiInReceiver&& other) noexcept;
    MidiInReceiver(const MidiInReceiver&) = delete;
    MidiInReceiver& operator=(const MidiInReceiver&) = delete;
    ~MidiInReceiver();

    // The oldest message, or nothing when none is waiting.
    // Thread: UI
    std::optional<IncomingMidi> try_recv();

private:
    friend std::pair<MidiInSender, MidiInReceiver> midi_in_channel();
    explicit MidiInReceiver(std::shared_ptr<detail::MidiInQueue> q) : q_(std::move(q)) {}
    void close() noexcept;
    std::shared_ptr<detail::MidiInQueue> q_;
};

// A new, empty channel.
std::pair<MidiInSender, MidiInReceiver> midi_in_channel();

}  // namespace quill
