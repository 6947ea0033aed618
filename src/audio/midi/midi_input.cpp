#include "audio/midi/midi_input.hpp"

#include <chrono>
#include <utility>

#include "engine/packed_midi.hpp"

namespace quill {

namespace {

constexpr std::uint8_t FIRST_STATUS = 0x80;  // below it: data bytes
constexpr std::uint8_t FIRST_REALTIME = 0xF8;

void deliver(MidiInputState& state, IncomingMidi message) {
    state.sender.send(std::move(message));
    if (state.request_repaint) state.request_repaint();
}

void drop_sysex(MidiInputState& state, SysexFault why, std::chrono::steady_clock::time_point now) {
    std::vector<std::uint8_t>().swap(state.sysex);  // give the memory back
    deliver(state, IncomingMidi{{}, now, why});
}

// Appends a chunk to the SysEx message being gathered and delivers the message
// once the chunk ends it.
void gather(MidiInputState& state, std::span<const std::uint8_t> bytes,
            std::chrono::steady_clock::time_point now) {
    if (bytes.size() > state.sysex_limit - state.sysex.size()) {
        state.skipping = bytes.back() != MIDI_SYSEX_END;
        drop_sysex(state, SysexFault::TooLong, now);
        return;
    }
    state.sysex.insert(state.sysex.end(), bytes.begin(), bytes.end());
    if (state.sysex.back() != MIDI_SYSEX_END) return;
    deliver(state, IncomingMidi{std::exchange(state.sysex, {}), now, SysexFault::None});
}

// A status byte that no SysEx message holds: any but F7 and the real-time bytes.
bool ends_sysex(std::uint8_t byte) {
    return byte >= FIRST_STATUS && byte != MIDI_SYSEX_END && byte < FIRST_REALTIME;
}

}  // namespace

void midi_input_callback(MidiInputState& state, std::span<const std::uint8_t> bytes) {
    const auto now = std::chrono::steady_clock::now();
    if (bytes.empty()) {
        if (state.sysex.empty() && !state.skipping) deliver(state, IncomingMidi{{}, now, SysexFault::None});
        return;
    }
    if (bytes.size() == 1 && bytes[0] >= FIRST_REALTIME) {
        deliver(state, IncomingMidi{{bytes[0]}, now, SysexFault::None});
        return;
    }
    if (ends_sysex(bytes[0])) {
        if (!state.sysex.empty()) drop_sysex(state, SysexFault::Cut, now);
        state.skipping = false;
        state.skipping_unreported = false;
    }
    if (bytes[0] < FIRST_STATUS && state.sysex.empty() && !state.skipping) {
        // Data bytes that no message began: the rest of a SysEx message whose
        // start never arrived. Skipped up to its F7, and said once.
        state.skipping = true;
        state.skipping_unreported = true;
    }
    if (bytes[0] == MIDI_SYSEX || !state.sysex.empty()) {
        gather(state, bytes, now);
    } else if (state.skipping) {
        if (std::exchange(state.skipping_unreported, false)) deliver(state, IncomingMidi{{}, now, SysexFault::Cut});
        if (bytes.back() == MIDI_SYSEX_END) state.skipping = false;
    } else {
        deliver(state, IncomingMidi{{bytes.begin(), bytes.end()}, now, SysexFault::None});
    }
}

void midi_input_lost(MidiInputState& state) {
    if (!state.sysex.empty()) {
        drop_sysex(state, SysexFault::Cut, std::chrono::steady_clock::now());
        state.skipping = true;
    } else if (!state.skipping) {
        state.skipping = true;
        state.skipping_unreported = true;
    }
}

}  // namespace quill
