// Panel edits echoed to the MIDI output as the MIDI settings ask: knob turns on
// track parameters and fx values (CC or NRPN), trig-key notes and mutes (CC 94).
// Each message goes to the sink as one complete three-byte message; an NRPN change
// is four control changes in the order 99, 98, 6, 38.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "ui/midi_ui/midi_sink.hpp"

namespace quill {

struct Project;
struct Settings;

// The note a trig key has sent and still holds, for the note off at its release.
struct MidiTrigNote {
    bool active = false;
    std::uint8_t channel = 0;  // 0-15
    std::uint8_t note = 0;     // 0-127

    friend constexpr bool operator==(const MidiTrigNote&, const MidiTrigNote&) = default;
};

inline constexpr std::size_t TRIG_KEY_COUNT = 16;

// One record per trig key.
using MidiTrigNotes = std::array<MidiTrigNote, TRIG_KEY_COUNT>;

// The 0-based channel of a track's panel messages: its own track_ch in TRACK CH
// mode, else auto_ch; none when that is not a channel 1-16 or the track does not
// exist.
// Thread: UI
std::optional<std::uint8_t> panel_track_channel(const Settings& settings, std::size_t track);

// After a knob turn changed parameter `param` of working track `track`: with
// encoder_dest INT+EXT and a channel for the track, sends its current value as a CC
// or an NRPN (param_output).
// Thread: UI
void send_track_param_midi(MidiSink& sink, const Settings& settings, const Project& project, std::size_t track,
                           int param);

// After a knob turn changed fx value `fx` (0-55) of the working pattern: with
// encoder_dest INT+EXT and fx_ch 1-16, sends it on that channel as a CC or an NRPN
// (MSB 2) when it has MIDI numbers.
// Thread: UI
void send_fx_param_midi(MidiSink& sink, const Settings& settings, const Project& project, std::size_t fx);

// A trig-key press that plays `note` at `velocity` on `track`: with trig_dest INT+EXT
// or EXT and a channel for the track, sends a note on (note 0-127, velocity 1-127)
// and remembers it for the key. Returns whether the note also plays internally:
// false only for EXT (also when nothing could be sent).
// Thread: UI
bool send_trig_note_on(MidiSink& sink, const Settings& settings, MidiTrigNotes& held, std::size_t key,
                       std::size_t track, int note, int velocity);

// The release of trig key `key`: when it holds a sent note, sends its note off and
// forgets it.
// Thread: UI
void send_trig_note_off(MidiSink& sink, MidiTrigNotes& held, std::size_t key);

// A mute change of `track`: with mute_dest INT+EXT or EXT and a channel for the
// track, sends CC 94 (127 muted, 0 unmuted). Returns whether the mute also applies
// internally: false only for EXT.
// Thread: UI
bool send_mute_cc(MidiSink& sink, const Settings& settings, std::size_t track, bool muted);

}  // namespace quill
