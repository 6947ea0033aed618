// The factory sounds: one synthesised sound per row, recorded by
// --make-factory. The names also serve as "factory:" sample names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quill {

// The table's rows fill these fields by position, so a new field or a changed order means editing
// every row. The note length and the recording length are independent: a one-step note can sit in
// a 1.5 second recording, which leaves room for the sound to ring out. The name points to a string
// literal, so copies of a row stay valid.
struct FactorySound {
    const char* name;
    std::int8_t model;  // Treska model 0..23; -1 = a name only, never rendered
    float note;         // MIDI note number
    float steps;        // note length in sequencer steps
    float seconds;      // length of the recording
    std::array<std::int16_t, 5> values;  // HARM, TIMB, MORP, DEC, LPG
};

// The model value of a row that only carries a name.
inline constexpr std::int8_t FACTORY_NAME_ONLY = -1;

// Must match the number of rows below. Too many rows do not compile, but too few do: the rest
// would be zero-filled, with a null name and model 0, which counts as a sound to render and not as
// a name only.
inline constexpr std::size_t FACTORY_SOUND_COUNT = 43;

// The number after each row counts from 1, so KICK, number 1, has index 0. Rows 17 to 40 go
// through the models in order, which puts model m at index 16 + m: P24 HH, model 23, has index 39.
// Models repeat across rows, so a model does not identify a sound, while a full name does; FM and
// P11 FM both use model 10. The two hats share model and note and differ in MORP, 20 against 80,
// and in recording length. The last three rows have no steps or seconds, so check for
// FACTORY_NAME_ONLY before using their model.
inline constexpr std::array<FactorySound, FACTORY_SOUND_COUNT> FACTORY_SOUNDS{{
    {"KICK", 21, 60.0f, 1.0f, 1.5f, {40, 50, 60, 64, 64}},  // 1
    {"SNARE", 22, 72.0f, 1.0f, 1.5f, {60, 70, 60, 64, 64}},  // 2
    {"CL HAT", 23, 84.0f, 1.0f, 1.0f, {60, 80, 20, 64, 64}},  // 3
    {"OP HAT", 23, 84.0f, 1.0f, 1.5f, {60, 80, 80, 64, 64}},  // 4
    {"NOISE", 17, 84.0f, 1.0f, 1.5f, {80, 70, 60, 35, 64}},  // 5
    {"TOM", 21, 72.0f, 1.0f, 1.5f, {30, 40, 50, 64, 64}},  // 6
    {"RIM", 20, 96.0f, 1.0f, 1.0f, {80, 90, 30, 64, 64}},  // 7
    {"BASS", 0, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 8
    {"CHORD MAJ", 14, 72.0f, 4.0f, 2.5f, {127, 64, 64, 80, 64}},  // 9
    {"FM", 10, 72.0f, 1.0f, 2.0f, {64, 64, 64, 60, 64}},  // 10
    {"STRING", 19, 72.0f, 1.0f, 2.5f, {64, 64, 64, 64, 64}},  // 11
    {"WTABLE", 13, 72.0f, 1.0f, 2.0f, {64, 64, 64, 60, 64}},  // 12
    {"SPEECH", 15, 72.0f, 1.0f, 2.0f, {64, 64, 64, 64, 64}},  // 13
    {"STR MCH", 6, 72.0f, 4.0f, 2.5f, {64, 64, 64, 90, 64}},  // 14
    {"CHORD MIN", 14, 72.0f, 4.0f, 2.5f, {37, 64, 64, 80, 64}},  // 15
    {"CHORD M7", 14, 72.0f, 4.0f, 2.5f, {112, 64, 64, 80, 64}},  // 16
    {"P01 VA VCF", 0, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 17
    {"P02 PHS DST", 1, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 18
    {"P03 6OP A", 2, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 19
    {"P04 6OP B", 3, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 20
    {"P05 6OP C", 4, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 21
    {"P06 TERRAIN", 5, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 22
    {"P07 STR MCH", 6, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 23
    {"P08 CHIP", 7, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 24
    {"P09 VA", 8, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 25
    {"P10 WSHAPE", 9, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 26
    {"P11 FM", 10, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 27
    {"P12 GRAIN", 11, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 28
    {"P13 ADDITV", 12, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 29
    {"P14 WTABLE", 13, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 30
    {"P15 CHORD", 14, 60.0f, 4.0f, 2.0f, {127, 64, 64, 64, 64}},  // 31
    {"P16 SPEECH", 15, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 32
    {"P17 SWARM", 16, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 33
    {"P18 NOISE", 17, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 34
    {"P19 PARTCL", 18, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 35
    {"P20 STRING", 19, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 36
    {"P21 MODAL", 20, 60.0f, 4.0f, 2.0f, {64, 64, 64, 64, 64}},  // 37
    {"P22 BD", 21, 48.0f, 1.0f, 1.5f, {64, 64, 64, 64, 64}},  // 38
    {"P23 SD", 22, 60.0f, 1.0f, 1.5f, {64, 64, 64, 64, 64}},  // 39
    {"P24 HH", 23, 72.0f, 1.0f, 1.0f, {64, 64, 64, 64, 64}},  // 40
    {"CAJON", -1, 60.0f, 0.0f, 0.0f, {0, 0, 0, 0, 0}},  // 41
    {"EP CHORD MIN", -1, 60.0f, 0.0f, 0.0f, {0, 0, 0, 0, 0}},  // 42
    {"EP CHORD MAJ", -1, 60.0f, 0.0f, 0.0f, {0, 0, 0, 0, 0}},  // 43
}};

}  // namespace quill
