// The MIDI input callback: passes short messages on as they come, gathers
// SysEx messages from F0 to F7, and hands every message to the user interface
// through the incoming channel with the moment it arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "audio/midi/midi_in_channel.hpp"

namespace quill {

// The longest SysEx message gathered: far above the largest dump the program
// sends. A longer one is thrown away whole so that an F0 without its F7 cannot
// swallow memory or later input.
inline constexpr std::size_t SYSEX_GATHER_LIMIT = std::size_t{256} << 20;

// Asks the window for a new frame at once (the frame drains the channel).
using RepaintRequest = std::function<void()>;

// Owned by the input connection; used only by midi_input_callback.
struct MidiInputState {
    MidiInSender sender;
    RepaintRequest request_repaint;
    // The SysEx message being gathered, from its F0 on; empty when idle.
    std::vector<std::uint8_t> sysex;
    // The rest of an over-long or broken SysEx message is being skipped up to
    // its F7 or the next status byte.
    bool skipping = false;
    std::size_t sysex_limit = SYSEX_GATHER_LIMIT;
    // The bytes being skipped are the rest of a SysEx message whose start was
    // lost, and that has not been reported yet.
    bool skipping_unreported = false;
};

// Handles one delivery of the port layer:
// - a lone real-time byte (F8-FF) is its own message, even inside a SysEx;
// - a delivery that starts with F0 begins a SysEx message; while one is being
//   gathered, deliveries of data bytes are appended, and one whose last byte
//   is F7 completes it;
// - real-time bytes inside the deliveries of a SysEx message (gathered or
//   skipped) are taken out of it, and each is its own message at its place:
//   one that came before the F7 comes before the SysEx message; they do not
//   count as the delivery's last byte or towards the limit;
// - a delivery that starts with any other status byte (but F7 and real time)
//   ends a SysEx message being gathered unfinished: the message is dropped
//   with a `SysexFault::Cut` notice, and the delivery is handled as if none
//   had been gathered (an F0 begins the next one, a note passes on);
// - a delivery that starts with a data byte while none is being gathered is
//   the rest of a SysEx message whose start was lost: it and the deliveries
//   after it are skipped up to an F7 or the next status byte, with one
//   `SysexFault::Cut` notice for the whole run (real-time bytes among them
//   pass on and do not end it);
// - any other delivery is one message as it came; an empty delivery passes on
//   an empty message unless a SysEx is being gathered.
// Each message goes into the channel (dropped when the receiver is gone),
// then a repaint is requested. A SysEx message that would grow past
// `sysex_limit` bytes is dropped with a `SysexFault::TooLong` notice as soon
// as the bytes arrive, and its remaining chunks are skipped.
// The moment of arrival is read from the steady clock.
// Thread: the MIDI input thread
void midi_input_callback(MidiInputState& state, std::span<const std::uint8_t> bytes);

// Handles the layer's notice that input was lost at this point (its reader
// fell behind). A SysEx message being gathered is dropped with a
// `SysexFault::Cut` notice; data bytes that follow, up to an F7 or the next
// status byte, belong to a message broken by the loss and are skipped (with
// one `SysexFault::Cut` notice when the loss came before its F0), so nothing
// is joined across the loss.
// Thread: the MIDI input thread
void midi_input_lost(MidiInputState& state);

}  // namespace quill
