#include "audio/midi/midi_input.hpp"

#include <algorithm>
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

bool is_realtime(std::uint8_t byte) { return byte >= FIRST_REALTIME; }

// A status byte that no SysEx message holds: any but F7 and the real-time bytes.
bool ends_sysex(std::uint8_t byte) {
    return byte >= FIRST_STATUS && byte != MIDI_SYSEX_END && !is_realtime(byte);
}

// Appends bytes to the SysEx message being gathered; bytes that would grow it
// past the limit drop it, and the rest of it is skipped.
void gather(MidiInputState& state, std::span<const std::uint8_t> bytes,
            std::chrono::steady_clock::time_point now) {
    if (bytes.size() > state.sysex_limit - state.sysex.size()) {
        state.skipping = true;
        drop_sysex(state, SysexFault::TooLong, now);
        return;
    }
    state.sysex.insert(state.sysex.end(), bytes.begin(), bytes.end());
}

void deliver_realtime(MidiInputState& state, std::uint8_t byte, std::chrono::steady_clock::time_point now) {
    deliver(state, IncomingMidi{{byte}, now, SysexFault::None});
}

// Takes a chunk of a SysEx message being gathered or skipped. Real-time bytes
// may stand anywhere in it: each is taken out and passes on as its own
// message at its place, so one before the F7 comes before the SysEx message
// and one after it after. Of the other bytes, the chunk's last decides: an F7
// completes the message, or ends the skipping.
void take_sysex_chunk(MidiInputState& state, std::span<const std::uint8_t> bytes,
                      std::chrono::steady_clock::time_point now) {
    const auto message_end = std::find_if_not(bytes.rbegin(), bytes.rend(), is_realtime).base();
    const bool completes = message_end != bytes.begin() && *(message_end - 1) == MIDI_SYSEX_END;
    auto at = bytes.begin();
    while (at != message_end) {
        const auto run_end = std::find_if(at, message_end, is_realtime);
        if (run_end != at) {
            if (!state.skipping) gather(state, {at, run_end}, now);
            else if (std::exchange(state.skipping_unreported, false)) deliver(state, IncomingMidi{{}, now, SysexFault::Cut});
        }
        for (at = run_end; at != message_end && is_realtime(*at); ++at) deliver_realtime(state, *at, now);
    }
    if (completes) {
        if (state.skipping) state.skipping = false;
        else deliver(state, IncomingMidi{std::exchange(state.sysex, {}), now, SysexFault::None});
    }
    for (; at != bytes.end(); ++at) deliver_realtime(state, *at, now);
}

}  // namespace

void midi_input_callback(MidiInputState& state, std::span<const std::uint8_t> bytes) {
    const auto now = std::chrono::steady_clock::now();
    if (bytes.empty()) {
        if (state.sysex.empty() && !state.skipping) deliver(state, IncomingMidi{{}, now, SysexFault::None});
        return;
    }
    if (bytes.size() == 1 && is_realtime(bytes[0])) {
        deliver_realtime(state, bytes[0], now);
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
    if (bytes[0] == MIDI_SYSEX || !state.sysex.empty() || state.skipping) {
        take_sysex_chunk(state, bytes, now);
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
