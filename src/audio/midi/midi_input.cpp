#include "audio/midi/midi_input.hpp"

#include <chrono>
#include <utility>

namespace quill {

namespace {

constexpr std::uint8_t SYSEX_START = 0xF0;
constexpr std::uint8_t SYSEX_END = 0xF7;
constexpr std::uint8_t FIRST_REALTIME = 0xF8;

void deliver(MidiInputState& state, IncomingMidi message) {
    state.sender.send(std::move(message));
    if (state.request_repaint) state.request_repaint();
}

// Appends a chunk to the SysEx message being gathered and delivers the message
// once the chunk ends it.
void gather(MidiInputState& state, std::span<const std::uint8_t> bytes,
            std::chrono::steady_clock::time_point now) {
    if (bytes.size() > state.sysex_limit - state.sysex.size()) {
        std::vector<std::uint8_t>().swap(state.sysex);  // give the memory back
        state.skipping = bytes.back() != SYSEX_END;
        deliver(state, IncomingMidi{{}, now, true});
        return;
    }
    state.sysex.insert(state.sysex.end(), bytes.begin(), bytes.end());
    if (state.sysex.back() != SYSEX_END) return;
    deliver(state, IncomingMidi{std::exchange(state.sysex, {}), now, false});
}

}  // namespace

void midi_input_callback(MidiInputState& state, double /*stamp*/,
                         std::span<const std::uint8_t> bytes) {
    const auto now = std::chrono::steady_clock::now();
    const bool gathering = !state.sysex.empty();
    if (bytes.empty()) {
        if (!gathering && !state.skipping) deliver(state, IncomingMidi{{}, now, false});
        return;
    }
    if (bytes.size() == 1 && bytes[0] >= FIRST_REALTIME) {
        deliver(state, IncomingMidi{{bytes[0]}, now, false});
        return;
    }
    if (bytes[0] == SYSEX_START) {
        state.sysex.clear();
        state.skipping = false;
        gather(state, bytes, now);
    } else if (gathering) {
        gather(state, bytes, now);
    } else if (state.skipping) {
        if (bytes.back() == SYSEX_END) state.skipping = false;
    } else {
        deliver(state, IncomingMidi{{bytes.begin(), bytes.end()}, now, false});
    }
}

}  // namespace quill
