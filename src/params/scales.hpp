// Keyboard scales, track speeds, song-row labels.
#pragma once

#include <array>
#include <cstdint>

namespace quill {

// A scale within one octave. Every row of SCALES starts at the root, interval 0.
struct Scale {
    const char* name;
    // Readers must stop here: the unused tail of intervals is zero-filled, and a zero there looks
    // just like the root. PENTATONIC MINOR uses 5 entries and leaves 7 zeros.
    std::uint8_t count;                    // number of intervals in use
    std::array<std::uint8_t, 12> intervals;  // semitones above the root, ascending from 0
};

// Sets the array size, so a row too many fails to compile, while a row too few leaves an empty
// scale with a null name.
inline constexpr std::size_t SCALE_COUNT = 36;
// Follows the count, now 35; being a u8, it can address at most 256 scales.
inline constexpr std::uint8_t LAST_SCALE = SCALE_COUNT - 1;  // a keyboard setup's largest scale index

// The position is the scale index, so new scales belong at the end; reordering would give an index
// already in use another scale.
inline constexpr std::array<Scale, SCALE_COUNT> SCALES{{
    Scale{"CHROMATIC", 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},  // 0
    Scale{"IONIAN (MAJOR)", 7, {0, 2, 4, 5, 7, 9, 11}},  // 1
    Scale{"DORIAN", 7, {0, 2, 3, 5, 7, 9, 10}},  // 2
    Scale{"PHRYGIAN", 7, {0, 1, 3, 5, 7, 8, 10}},  // 3
    Scale{"LYDIAN", 7, {0, 2, 4, 6, 7, 9, 11}},  // 4
    Scale{"MIXOLYDIAN", 7, {0, 2, 4, 5, 7, 9, 10}},  // 5
    Scale{"AEOLIAN (MINOR)", 7, {0, 2, 3, 5, 7, 8, 10}},  // 6
    Scale{"LOCRIAN", 7, {0, 1, 3, 5, 6, 8, 10}},  // 7
    Scale{"PENTATONIC MINOR", 5, {0, 3, 5, 7, 10}},  // 8
    Scale{"PENTATONIC MAJOR", 5, {0, 2, 4, 7, 9}},  // 9
    Scale{"MELODIC MINOR", 7, {0, 2, 3, 5, 7, 9, 11}},  // 10
    Scale{"HARMONIC MINOR", 7, {0, 2, 3, 5, 7, 8, 11}},  // 11
    Scale{"WHOLE TONE", 6, {0, 2, 4, 6, 8, 10}},  // 12
    Scale{"BLUES", 6, {0, 3, 5, 6, 7, 10}},  // 13
    Scale{"COMBO MINOR", 9, {0, 2, 3, 5, 7, 8, 9, 10, 11}},  // 14
    Scale{"PERSIAN", 7, {0, 1, 4, 5, 6, 8, 11}},  // 15
    Scale{"IWATO", 5, {0, 1, 5, 6, 10}},  // 16
    Scale{"IN-SEN", 5, {0, 1, 5, 7, 10}},  // 17
    Scale{"HIRAJOSHI", 5, {0, 2, 3, 7, 8}},  // 18
    Scale{"PELOG", 5, {0, 1, 3, 7, 8}},  // 19
    Scale{"PHRYGIAN DOMINANT", 7, {0, 1, 4, 5, 7, 8, 10}},  // 20
    Scale{"WHOLE-HALF DIMINISHED", 8, {0, 2, 3, 5, 6, 8, 9, 11}},  // 21
    Scale{"HALF-WHOLE DIMINISHED", 8, {0, 1, 3, 4, 6, 7, 9, 10}},  // 22
    Scale{"SPANISH", 8, {0, 1, 3, 4, 5, 6, 8, 10}},  // 23
    Scale{"MAJOR LOCRIAN", 7, {0, 2, 4, 5, 6, 8, 10}},  // 24
    Scale{"SUPER LOCRIAN", 7, {0, 1, 3, 4, 6, 8, 10}},  // 25
    Scale{"DORIAN b2", 7, {0, 1, 3, 5, 7, 9, 10}},  // 26
    Scale{"LYDIAN AUGMENTED", 7, {0, 2, 4, 6, 8, 9, 11}},  // 27
    Scale{"LYDIAN DOMINANT", 7, {0, 2, 4, 6, 7, 9, 10}},  // 28
    Scale{"DOUBLE HARMONIC MAJOR", 7, {0, 1, 4, 5, 7, 8, 11}},  // 29
    Scale{"LYDIAN #2 #6", 7, {0, 3, 4, 6, 7, 10, 11}},  // 30
    Scale{"ULTRAPHRYGIAN", 7, {0, 1, 3, 4, 7, 8, 9}},  // 31
    Scale{"HUNGARIAN MINOR", 7, {0, 2, 3, 6, 7, 8, 11}},  // 32
    Scale{"ORIENTAL", 7, {0, 1, 4, 5, 6, 9, 10}},  // 33
    Scale{"IONIAN #2 #5", 7, {0, 3, 4, 5, 8, 9, 11}},  // 34
    Scale{"LOCRIAN bb3 bb7", 7, {0, 1, 2, 5, 6, 8, 9}},  // 35
}};

struct TrackSpeed {
    const char* label;
    // At 2.0 a step lasts half as long, at 0.125 eight times as long. It must never be zero, and
    // all seven factors are exact in binary.
    double factor;  // the step clock divides the step length by this
};

// Ordered from slow to fast, so normal speed is index 4, not 0.
inline constexpr std::array<TrackSpeed, 7> TRACK_SPEEDS{{
    {"1/8X", 0.125}, {"1/4X", 0.25}, {"1/2X", 0.5}, {"3/4X", 0.75},
    {"1X", 1.0},     {"3/2X", 1.5},  {"2X", 2.0},
}};

// Indexed by position, from INTRO at 1 to OUTRO at 11.
inline constexpr std::array<const char*, 12> ROW_LABELS{
    "", "INTRO", "VERSE", "CHORUS", "BRIDGE", "BREAK", "BUILD", "DROP", "FILL", "SOLO", "JAM", "OUTRO",
};

}  // namespace quill
