/*
 * Both ends share one queue through a shared_ptr, and its mutex guards the messages and the flag
 * by which a closed receiver makes later sends fail.
 */
#include "audio/midi/midi_in_channel.hpp"

namespace quill {

bool MidiInSender::send(IncomingMidi message) {
    std::lock_guard lock(q_->mutex);
    if (q_->receiver_gone) return false;
    q_->messages.push_back(std::move(message));
    return true;
}

MidiInReceiver& MidiInReceiver::operator=(MidiInReceiver&& other) noexcept {
    if (this != &other) {
        // Closing first makes the old queue's sender see that its receiver is gone.
        close();
        q_ = std::move(other.q_);
    }
    return *this;
}

MidiInReceiver::~MidiInReceiver() { close(); }

void MidiInReceiver::close() noexcept {
    // A moved-from receiver holds no queue.
    if (!q_) return;
    // Declared outside the locked block, so the leftover messages are freed without holding up the
    // sender.
    std::deque<IncomingMidi> left;
    {
        std::lock_guard lock(q_->mutex);
        q_->receiver_gone = true;
        left.swap(q_->messages);
    }
    q_.reset();
}

std::optional<IncomingMidi> MidiInReceiver::try_recv() {
    std::lock_guard lock(q_->mutex);
    if (q_->messages.empty()) return std::nullopt;
    IncomingMidi m = std::move(q_->messages.front());
    q_->messages.pop_front();
    return m;
}

std::pair<MidiInSender, MidiInReceiver> midi_in_channel() {
    auto q = std::make_shared<detail::MidiInQueue>();
    return {MidiInSender(q), MidiInReceiver(q)};
}

}  // namespace quill
