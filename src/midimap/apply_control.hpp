// Received controls applied to the project being edited, and the tracks that
// listen on a MIDI channel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "midimap/midi_target.hpp"
#include "model/small_vec.hpp"
#include "params/counts.hpp"

namespace quill {

struct Project;
struct Settings;

// Applies a received 7-bit value to working track `track`:
// - a parameter takes the value scaled to its range;
// - a SRC or FLTR knob sets the parameter under that knob (first sub-page, for the
//   track's machine and values) the same way; a knob without one changes nothing;
// - the level becomes the value (0-127);
// - the mute is on for any value but 0.
// Returns whether the project must be marked dirty: true for every existing track,
// even when the knob had nothing to set; false only for a track that does not exist.
// Thread: UI
bool apply_midi_control(Project& project, std::size_t track, MidiTarget target, std::uint8_t value);

using ChannelTracks = SmallVec<std::uint8_t, TRACK_COUNT>;

// The tracks that listen on MIDI channel `channel` (1-16), each at most once: the
// active track first when the channel is the auto channel, then every track whose
// own channel it is, in track order. Nothing for a channel outside 1-16.
// Thread: UI
ChannelTracks midi_channel_tracks(const Settings& settings, std::size_t active_track, int channel);

}  // namespace quill
