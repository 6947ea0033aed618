// The pitched sounds of the factory library. A sample machine plays a sample
// at its own pitch for NOTE 60 with TUNE 0 (every semitone away scales the
// rate by 2^(1/12)), so each of these sounds at a C: the demo kit's notes
// then land on the notes of the scale.
#pragma once

#include "factory_library/library_sound.hpp"

namespace quill {

// The MIDI notes the tonal samples are tuned to.
inline constexpr double SUB_BASS_NOTE = 36.0;  // C2, 65.41 Hz
inline constexpr double SAW_LEAD_NOTE = 60.0;  // C4, 261.63 Hz
// C minor from C4: C4, Eb4, G4.
inline constexpr double MINOR_CHORD_NOTES[3] = {60.0, 63.0, 67.0};

LibrarySound sub_bass();
LibrarySound saw_lead();
LibrarySound minor_chord();

}  // namespace quill
