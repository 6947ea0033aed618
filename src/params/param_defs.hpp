// The 196 track parameters: display kind, name, range and default of each id.
// The id is at once the index into a track's values, the lock id of a trig lock
// and the index of every per-parameter array of the engine.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "params/counts.hpp"
#include "params/param_ids.hpp"

namespace quill {

// Display kind of a parameter; the texts are made by param_value_text.
enum class ParamFmt : std::uint8_t {
    // Prints the bare decimal without clamping, so a value outside the row's range still shows as
    // it is.
    Number,
    // The sign is forced, so zero reads +0 and the LFO speed default of 32 reads +32.
    Signed,
    // Note name followed by the value divided by 12, so the default 60 reads C5.
    Note,
    // Index into NOTE_LENGTHS, not a length in itself: 6 reads 1/16 and 21 reads INF.
    NoteLength,
    // The value is already 0..100; the text only appends the percent sign.
    Percent,
    // Index into PLAY_MODE_NAMES, used by both PLAY (id 5) and WERP_MODE (id 94).
    PlayMode,
    // One-based slot in the caller's list of sample names; 0 reads OFF and a slot past the list
    // reads ---.
    Sample,
    // Index into the 24 SYNTH_MODEL_NAMES, so the default 8 of MODL reads VA.
    Model,
    // A number up to 126; the top value 127 reads NOTE instead.
    Hold,
    // Centre is 0 and reads C; the ends -64 and 63 read L64 and R63.
    Pan,
    // Zero reads PRE and every other value POST.
    PrePost,
    // Power-of-two exponent in two halves: 0..11 read 1 to 2K, 12..23 read .1 to .2K.
    LfoMult,
    // Index into LFO_DESTS; a negative value shows entry 0, one past the end shows a question
    // mark.
    LfoDest,
    // Index into the seven LFO_WAVE_NAMES, limited to the ends of that table.
    LfoWave,
    // Index into the five LFO_MODE_NAMES, limited in the same way.
    LfoMode,
    // Shown with two decimals although the stored value is whole: -64 reads -64.00.
    Depth,
    // Zero reads OFF and every other value ON.
    OnOff,
    // Zero reads AHD and every other value ADSR; the sustain and release ids belong to the latter.
    EnvMode,
    // Index into the six FILTER_MACHINE_NAMES: 0 reads MULTI-MODE, 5 reads LEGACY.
    FilterMachine,
    // Zero reads LP and every other value HP.
    FilterType,
    // Three states, so unlike OnOff the text OFF belongs to 2, while 0 reads --- and 1 reads ON.
    FillMode,
    // Packed value unpacked by decode_trig_condition: 1 reads PRE, 2 reads !PRE, 9 reads 1:2 and
    // 78 reads !8:8.
    Condition,
    // Index into RETRIG_RATES, shown as a fraction: the default 9 picks 16 and reads 1/16.
    RetrigRate,
    // Zero reads NOTE instead of a number; 1..64 print as they are.
    SliceNote,
    // Index into the seven SEGMENT_NAMES; the default 2 reads 1/16.
    Segment,
    // The one kind whose texts come from the row itself, through its choices; an index past them
    // reads as a question mark.
    Choice,
    // Reads OFF at or below the row's own min, so that min is a marker rather than a value to
    // send: -1 in most rows, -65 for PB, where -64 is already a real bend.
    MidiValue,
    // Zero reads OFF; 1..16 print as they are.
    Channel,
};

// Kept in step with the enum by hand: Number is 0 and Channel is 27, which makes 28. A new kind
// needs this count raised and a case in param_value_text.
inline constexpr std::size_t PARAM_FMT_COUNT = 28;

// One row of PARAM_DEFS. The rows are filled by position, and min, max and def share a type, so
// swapping two of them still compiles.
struct ParamDef {
    ParamFmt fmt;
    // Short label for display, not a key: LEN names ids 2, 8, 84 and 91. Tell rows apart by id.
    const char* name;
    // Lowest value of the row. For the MidiValue kind it doubles as the off state, so changing it
    // there also moves what reads OFF.
    std::int16_t min;
    // Inclusive. For a kind that indexes a name table it is the table's size less one, such as 23
    // for the 24 synth models, so the two must change together.
    std::int16_t max;
    // Lies within min..max in each row; in the MidiValue rows it equals min, so those start out as
    // OFF.
    std::int16_t def;
    // Names of the choices, for the Choice kind only.
    std::span<const char* const> choices;
};

// The position in the list is the stored value. These arrays need static storage because ParamDef
// holds only a span over them, which owns nothing.
inline constexpr std::array<const char*, 3> kNotePriority{"LAST", "LOW", "HIGH"};
// Row 97 allows 0..4 and defaults to 2, which reads LIN; inserting a name before it would change
// the default's meaning.
inline constexpr std::array<const char*, 5> kVelocityToVol{"OFF", "LOG", "LIN", "EXP", "EXP 2"};
// Row 100 defaults to 1, so an untouched track reads CONST TIME.
inline constexpr std::array<const char*, 2> kSlope{"CONST RATE", "CONST TIME"};
// Row 102 defaults to 0, which reads GLIDE.
inline constexpr std::array<const char*, 2> kStyle{"GLIDE", "GLISSANDO"};

// A row's position is its id, and the pid constants are separate literals, so inserting or moving
// a row breaks that match without a compile error; the trailing numbers are only comments. Too
// many rows fail to compile, but a missing one leaves a zeroed last row with a null name. Blocks
// repeat at a fixed stride: LFO 2's SPD is 33 + 8 = 41, and modulation source 1's depth 2 is 109 +
// 8 * 1 + 2 = 119.
inline constexpr std::array<ParamDef, PARAM_COUNT> PARAM_DEFS{{
    ParamDef{ParamFmt::Note, "NOTE", 0, 127, 60, {}},  // 0
    ParamDef{ParamFmt::Number, "VEL", 1, 127, 100, {}},  // 1
    ParamDef{ParamFmt::NoteLength, "LEN", 0, 21, 6, {}},  // 2
    ParamDef{ParamFmt::Percent, "PROB", 0, 100, 100, {}},  // 3
    ParamDef{ParamFmt::Signed, "TUNE", -60, 60, 0, {}},  // 4
    ParamDef{ParamFmt::PlayMode, "PLAY", 0, 3, 0, {}},  // 5
    ParamDef{ParamFmt::Sample, "SAMP", 0, 1016, 0, {}},  // 6
    ParamDef{ParamFmt::Number, "STRT", 0, 127, 0, {}},  // 7
    ParamDef{ParamFmt::Number, "LEN", 0, 127, 127, {}},  // 8
    ParamDef{ParamFmt::Number, "LEV", 0, 127, 100, {}},  // 9
    ParamDef{ParamFmt::Model, "MODL", 0, 23, 8, {}},  // 10
    ParamDef{ParamFmt::Number, "HARM", 0, 127, 64, {}},  // 11
    ParamDef{ParamFmt::Number, "TIMB", 0, 127, 64, {}},  // 12
    ParamDef{ParamFmt::Number, "MORP", 0, 127, 64, {}},  // 13
    ParamDef{ParamFmt::Number, "DEC", 0, 127, 64, {}},  // 14
    ParamDef{ParamFmt::Number, "LPG", 0, 127, 64, {}},  // 15
    ParamDef{ParamFmt::Number, "AUX", 0, 127, 0, {}},  // 16
    ParamDef{ParamFmt::Number, "FREQ", 0, 127, 127, {}},  // 17
    ParamDef{ParamFmt::Number, "RESO", 0, 127, 0, {}},  // 18
    ParamDef{ParamFmt::Number, "TYPE", 0, 127, 0, {}},  // 19
    ParamDef{ParamFmt::Number, "ATK", 0, 127, 0, {}},  // 20
    ParamDef{ParamFmt::Hold, "HOLD", 0, 127, 127, {}},  // 21
    ParamDef{ParamFmt::Number, "DEC", 0, 127, 80, {}},  // 22
    ParamDef{ParamFmt::Pan, "PAN", -64, 63, 0, {}},  // 23
    ParamDef{ParamFmt::Number, "VOL", 0, 127, 100, {}},  // 24
    ParamDef{ParamFmt::Number, "BR", 0, 127, 0, {}},  // 25
    ParamDef{ParamFmt::Number, "OVER", 0, 127, 0, {}},  // 26
    ParamDef{ParamFmt::Number, "SRR", 0, 127, 0, {}},  // 27
    ParamDef{ParamFmt::PrePost, "ROUT", 0, 1, 0, {}},  // 28
    ParamDef{ParamFmt::Number, "DEL", 0, 127, 0, {}},  // 29
    ParamDef{ParamFmt::Number, "REV", 0, 127, 0, {}},  // 30
    ParamDef{ParamFmt::Number, "CHR", 0, 127, 0, {}},  // 31
    ParamDef{ParamFmt::PrePost, "OD.RT", 0, 1, 0, {}},  // 32
    ParamDef{ParamFmt::Signed, "SPD", -64, 63, 32, {}},  // 33
    ParamDef{ParamFmt::LfoMult, "MULT", 0, 23, 0, {}},  // 34
    ParamDef{ParamFmt::Signed, "FADE", -64, 63, 0, {}},  // 35
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 36
    ParamDef{ParamFmt::LfoWave, "WAVE", 0, 6, 0, {}},  // 37
    ParamDef{ParamFmt::Number, "SPH", 0, 127, 0, {}},  // 38
    ParamDef{ParamFmt::LfoMode, "MODE", 0, 4, 0, {}},  // 39
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 40
    ParamDef{ParamFmt::Signed, "SPD", -64, 63, 32, {}},  // 41
    ParamDef{ParamFmt::LfoMult, "MULT", 0, 23, 0, {}},  // 42
    ParamDef{ParamFmt::Signed, "FADE", -64, 63, 0, {}},  // 43
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 44
    ParamDef{ParamFmt::LfoWave, "WAVE", 0, 6, 0, {}},  // 45
    ParamDef{ParamFmt::Number, "SPH", 0, 127, 0, {}},  // 46
    ParamDef{ParamFmt::LfoMode, "MODE", 0, 4, 0, {}},  // 47
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 48
    ParamDef{ParamFmt::Signed, "SPD", -64, 63, 32, {}},  // 49
    ParamDef{ParamFmt::LfoMult, "MULT", 0, 23, 0, {}},  // 50
    ParamDef{ParamFmt::Signed, "FADE", -64, 63, 0, {}},  // 51
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 52
    ParamDef{ParamFmt::LfoWave, "WAVE", 0, 6, 0, {}},  // 53
    ParamDef{ParamFmt::Number, "SPH", 0, 127, 0, {}},  // 54
    ParamDef{ParamFmt::LfoMode, "MODE", 0, 4, 0, {}},  // 55
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 56
    ParamDef{ParamFmt::Number, "SUS", 0, 127, 64, {}},  // 57
    ParamDef{ParamFmt::Number, "REL", 0, 127, 40, {}},  // 58
    ParamDef{ParamFmt::OnOff, "RSET", 0, 1, 1, {}},  // 59
    ParamDef{ParamFmt::EnvMode, "MODE", 0, 1, 0, {}},  // 60
    ParamDef{ParamFmt::Number, "ATK", 0, 127, 0, {}},  // 61
    ParamDef{ParamFmt::Number, "DEC", 0, 127, 64, {}},  // 62
    ParamDef{ParamFmt::Number, "SUS", 0, 127, 0, {}},  // 63
    ParamDef{ParamFmt::Number, "REL", 0, 127, 64, {}},  // 64
    ParamDef{ParamFmt::Signed, "ENV", -64, 63, 0, {}},  // 65
    ParamDef{ParamFmt::Number, "DEL", 0, 127, 0, {}},  // 66
    ParamDef{ParamFmt::Number, "KEY.T", 0, 127, 0, {}},  // 67
    ParamDef{ParamFmt::Number, "BASE", 0, 127, 0, {}},  // 68
    ParamDef{ParamFmt::Number, "WIDTH", 0, 127, 127, {}},  // 69
    ParamDef{ParamFmt::PrePost, "BW.RT", 0, 1, 0, {}},  // 70
    ParamDef{ParamFmt::OnOff, "RSET", 0, 1, 1, {}},  // 71
    ParamDef{ParamFmt::FilterMachine, "MACH", 0, 5, 0, {}},  // 72
    ParamDef{ParamFmt::Signed, "GAIN", -64, 63, 0, {}},  // 73
    ParamDef{ParamFmt::Number, "Q", 0, 127, 64, {}},  // 74
    ParamDef{ParamFmt::Number, "FDBK", 0, 127, 64, {}},  // 75
    ParamDef{ParamFmt::Number, "LPF", 0, 127, 127, {}},  // 76
    ParamDef{ParamFmt::FilterType, "TYPE", 0, 1, 0, {}},  // 77
    ParamDef{ParamFmt::OnOff, "LFO.T", 0, 1, 1, {}},  // 78
    ParamDef{ParamFmt::OnOff, "FLT.T", 0, 1, 1, {}},  // 79
    ParamDef{ParamFmt::FillMode, "FILL", 0, 2, 0, {}},  // 80
    ParamDef{ParamFmt::Condition, "COND", 0, 78, 0, {}},  // 81
    ParamDef{ParamFmt::OnOff, "RTRG", 0, 1, 0, {}},  // 82
    ParamDef{ParamFmt::Signed, "VFAD", -64, 64, 0, {}},  // 83
    ParamDef{ParamFmt::NoteLength, "LEN", 0, 21, 6, {}},  // 84
    ParamDef{ParamFmt::RetrigRate, "RATE", 0, 16, 9, {}},  // 85
    ParamDef{ParamFmt::Number, "PTIM", 0, 127, 64, {}},  // 86
    ParamDef{ParamFmt::OnOff, "PORT", 0, 1, 0, {}},  // 87
    ParamDef{ParamFmt::Number, "LOOP", 0, 127, 0, {}},  // 88
    ParamDef{ParamFmt::Number, "BARS", 1, 16, 1, {}},  // 89
    ParamDef{ParamFmt::SliceNote, "SLICE", 0, 64, 1, {}},  // 90
    ParamDef{ParamFmt::Number, "LEN", 1, 64, 1, {}},  // 91
    ParamDef{ParamFmt::Number, "GRID", 1, 64, 16, {}},  // 92
    ParamDef{ParamFmt::Segment, "SEG", 0, 6, 2, {}},  // 93
    ParamDef{ParamFmt::PlayMode, "MODE", 0, 3, 0, {}},  // 94
    ParamDef{ParamFmt::OnOff, "LEGATO", 0, 1, 0, {}},  // 95
    ParamDef{ParamFmt::Choice, "NOTE PRIORITY", 0, 2, 0, kNotePriority},  // 96
    ParamDef{ParamFmt::Choice, "VELOCITY TO VOL", 0, 4, 2, kVelocityToVol},  // 97
    ParamDef{ParamFmt::Signed, "OCTAVE", -5, 5, 0, {}},  // 98
    ParamDef{ParamFmt::Number, "PITCH BEND DEPTH", 0, 24, 2, {}},  // 99
    ParamDef{ParamFmt::Choice, "SLOPE", 0, 1, 1, kSlope},  // 100
    ParamDef{ParamFmt::Number, "AMOUNT", 0, 100, 100, {}},  // 101
    ParamDef{ParamFmt::Choice, "STYLE", 0, 1, 0, kStyle},  // 102
    ParamDef{ParamFmt::OnOff, "LEGATO ONLY", 0, 1, 0, {}},  // 103
    ParamDef{ParamFmt::OnOff, "GATING", 0, 1, 0, {}},  // 104
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 105
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 106
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 107
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 108
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 109
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 110
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 111
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 112
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 113
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 114
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 115
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 116
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 117
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 118
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 119
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 120
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 121
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 122
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 123
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 124
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 125
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 126
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 127
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 128
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 129
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 130
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 131
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 132
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 133
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 134
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 135
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 136
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 137
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 138
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 139
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 140
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 141
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 142
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 143
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 144
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 145
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 146
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 147
    ParamDef{ParamFmt::LfoDest, "DEST", 0, 68, 0, {}},  // 148
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 149
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 150
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 151
    ParamDef{ParamFmt::Depth, "DEP", -64, 63, 0, {}},  // 152
    ParamDef{ParamFmt::Channel, "CHAN", 0, 16, 0, {}},  // 153
    ParamDef{ParamFmt::MidiValue, "BANK", -1, 127, -1, {}},  // 154
    ParamDef{ParamFmt::MidiValue, "SBNK", -1, 127, -1, {}},  // 155
    ParamDef{ParamFmt::MidiValue, "PROG", -1, 127, -1, {}},  // 156
    ParamDef{ParamFmt::MidiValue, "PB", -65, 63, -65, {}},  // 157
    ParamDef{ParamFmt::MidiValue, "AT", -1, 127, -1, {}},  // 158
    ParamDef{ParamFmt::MidiValue, "MW", -1, 127, -1, {}},  // 159
    ParamDef{ParamFmt::MidiValue, "BC", -1, 127, -1, {}},  // 160
    ParamDef{ParamFmt::Signed, "NOT2", -24, 24, 0, {}},  // 161
    ParamDef{ParamFmt::Signed, "NOT3", -24, 24, 0, {}},  // 162
    ParamDef{ParamFmt::Signed, "NOT4", -24, 24, 0, {}},  // 163
    ParamDef{ParamFmt::MidiValue, "VAL1", -1, 127, -1, {}},  // 164
    ParamDef{ParamFmt::MidiValue, "VAL2", -1, 127, -1, {}},  // 165
    ParamDef{ParamFmt::MidiValue, "VAL3", -1, 127, -1, {}},  // 166
    ParamDef{ParamFmt::MidiValue, "VAL4", -1, 127, -1, {}},  // 167
    ParamDef{ParamFmt::MidiValue, "VAL5", -1, 127, -1, {}},  // 168
    ParamDef{ParamFmt::MidiValue, "VAL6", -1, 127, -1, {}},  // 169
    ParamDef{ParamFmt::MidiValue, "VAL7", -1, 127, -1, {}},  // 170
    ParamDef{ParamFmt::MidiValue, "VAL8", -1, 127, -1, {}},  // 171
    ParamDef{ParamFmt::MidiValue, "VAL9", -1, 127, -1, {}},  // 172
    ParamDef{ParamFmt::MidiValue, "VAL10", -1, 127, -1, {}},  // 173
    ParamDef{ParamFmt::MidiValue, "VAL11", -1, 127, -1, {}},  // 174
    ParamDef{ParamFmt::MidiValue, "VAL12", -1, 127, -1, {}},  // 175
    ParamDef{ParamFmt::MidiValue, "VAL13", -1, 127, -1, {}},  // 176
    ParamDef{ParamFmt::MidiValue, "VAL14", -1, 127, -1, {}},  // 177
    ParamDef{ParamFmt::MidiValue, "VAL15", -1, 127, -1, {}},  // 178
    ParamDef{ParamFmt::MidiValue, "VAL16", -1, 127, -1, {}},  // 179
    ParamDef{ParamFmt::Number, "SEL1", 0, 127, 70, {}},  // 180
    ParamDef{ParamFmt::Number, "SEL2", 0, 127, 71, {}},  // 181
    ParamDef{ParamFmt::Number, "SEL3", 0, 127, 72, {}},  // 182
    ParamDef{ParamFmt::Number, "SEL4", 0, 127, 73, {}},  // 183
    ParamDef{ParamFmt::Number, "SEL5", 0, 127, 74, {}},  // 184
    ParamDef{ParamFmt::Number, "SEL6", 0, 127, 75, {}},  // 185
    ParamDef{ParamFmt::Number, "SEL7", 0, 127, 76, {}},  // 186
    ParamDef{ParamFmt::Number, "SEL8", 0, 127, 77, {}},  // 187
    ParamDef{ParamFmt::Number, "SEL9", 0, 127, 78, {}},  // 188
    ParamDef{ParamFmt::Number, "SEL10", 0, 127, 79, {}},  // 189
    ParamDef{ParamFmt::Number, "SEL11", 0, 127, 80, {}},  // 190
    ParamDef{ParamFmt::Number, "SEL12", 0, 127, 81, {}},  // 191
    ParamDef{ParamFmt::Number, "SEL13", 0, 127, 82, {}},  // 192
    ParamDef{ParamFmt::Number, "SEL14", 0, 127, 83, {}},  // 193
    ParamDef{ParamFmt::Number, "SEL15", 0, 127, 84, {}},  // 194
    ParamDef{ParamFmt::Number, "SEL16", 0, 127, 85, {}},  // 195
}};

// The row of a parameter id, or nullptr for an id outside the table. Every reader
// outside the engine's hot path looks ids up through this, since locks may hold
// any u8 id.
constexpr const ParamDef* param_def(int id) noexcept {
    // The sign is tested before the cast, since a negative id would become a huge index. The
    // pointer goes into the constant table, so it stays valid and nobody frees it. For example 195
    // gives the SEL16 row, while -1, 196 and 255 give nullptr.
    return (id >= 0 && id < static_cast<int>(PARAM_COUNT)) ? &PARAM_DEFS[static_cast<std::size_t>(id)]
                                                           : nullptr;
}

// Trig parameters are set per trig as locks rather than as track sound.
constexpr bool is_trig_param(int id) noexcept {
    // Two separate runs of ids, 0..3 and 78..87, tested by their ends only. A trig parameter
    // placed outside them is not recognised, and whatever lies between the ends counts as one: 87
    // is true, 88 is false. An id outside the table is simply false.
    return (id >= pid::NOTE && id <= pid::PROB) || (id >= pid::LFO_T && id <= pid::PORT);
}

// The sound parameters of a preset: ids 4..195 except the trig parameters.
constexpr bool is_sound_param(int id) noexcept {
    // Starting at TUNE already leaves out the first trig run, so the last test removes just
    // 78..87. What remains is 4..77 and 88..195, which is 74 + 108 = 182 ids. Negative ids and
    // those from PARAM_COUNT up are false, so a true result is also a valid index into PARAM_DEFS.
    return id >= pid::TUNE && id < static_cast<int>(PARAM_COUNT) && !is_trig_param(id);
}

}  // namespace quill
