// The small pictures of the main and TEMPO screens as pixel lists: points,
// boxes of pixels and polylines, drawn with the helpers of draw.hpp. Lists
// marked "relative" are drawn moved to their place.
#pragma once

#include <array>

#include "ui/screens/draw.hpp"

namespace quill {

// ---- TEMPO screen

// The metronome beside the BPM number: a base, two sides (the lines from
// (53, 31) to (56, 21) and from (58, 21) to (60, 31)), a top and the pendulum.
inline constexpr std::array<ScreenSpan, 2> TEMPO_METRONOME_BARS{{{52, 31, 61, 31}, {56, 21, 58, 21}}};
inline constexpr std::array<ScreenPoint, 11> TEMPO_METRONOME_LEFT{
    {{53, 31}, {53, 30}, {54, 29}, {54, 28}, {54, 27}, {55, 26}, {55, 25}, {55, 24}, {55, 23}, {56, 22}, {56, 21}}};
inline constexpr std::array<ScreenPoint, 11> TEMPO_METRONOME_RIGHT{
    {{58, 21}, {58, 22}, {58, 23}, {59, 24}, {59, 25}, {59, 26}, {59, 27}, {59, 28}, {60, 29}, {60, 30}, {60, 31}}};
inline constexpr std::array<ScreenPoint, 7> TEMPO_METRONOME_PENDULUM{
    {{57, 29}, {58, 28}, {58, 27}, {59, 26}, {60, 25}, {60, 24}, {61, 23}}};

// Three beamed notes over the swing value: stems, heads and the beam.
inline constexpr std::array<ScreenSpan, 7> TEMPO_NOTES{{
    {80, 18, 80, 29}, {93, 18, 93, 29}, {106, 18, 106, 29},  // stems
    {76, 28, 79, 30}, {89, 28, 92, 30}, {102, 28, 105, 30},  // heads
    {80, 18, 106, 19},                                      // beam
}};

// ---- Main screen header

// The metronome left of the tempo box's number, relative: drawn moved left by
// the number's width. Foot, top and right side, then two lines (left side,
// pendulum) as point pairs.
inline constexpr std::array<ScreenSpan, 3> BOX_METRONOME_BARS{{{116, 8, 121, 8}, {118, 2, 120, 2}, {120, 2, 120, 8}}};
inline constexpr std::array<ScreenPoint, 2> BOX_METRONOME_SIDE{{{117, 8}, {118, 2}}};
inline constexpr std::array<ScreenPoint, 2> BOX_METRONOME_PENDULUM{{{119, 6}, {121, 4}}};

// ---- Knob grid, relative to the cell's centre column x and value top row y

// The amplitude envelope's mode: AHD (attack, hold, decay) and ADSR.
inline constexpr std::array<ScreenPoint, 4> ENV_ICON_AHD{{{-6, 13}, {-3, 3}, {1, 3}, {6, 13}}};
inline constexpr std::array<ScreenPoint, 5> ENV_ICON_ADSR{{{-6, 13}, {-4, 3}, {-1, 8}, {3, 8}, {6, 13}}};

// The switch's knob: dark at the right of a lit body when on, lit at the left
// of an outline when off.
inline constexpr std::array<ScreenSpan, 3> SWITCH_KNOB_ON{{{2, 5, 5, 5}, {2, 10, 5, 10}, {1, 6, 6, 9}}};
inline constexpr std::array<ScreenSpan, 3> SWITCH_KNOB_OFF{{{-6, 5, -3, 5}, {-6, 10, -3, 10}, {-7, 6, -2, 9}}};

// ---- MICRO TIMING pop-up

// The scale of +-24 units, two columns a unit, centred on column 74: the
// line, the end ticks, the centre tick and a tick every 6 units.
inline constexpr std::array<ScreenSpan, 10> MICRO_SCALE{{
    {26, 40, 122, 40},
    {26, 36, 26, 44}, {122, 36, 122, 44},
    {74, 34, 74, 46},
    {38, 38, 38, 42}, {50, 38, 50, 42}, {62, 38, 62, 42}, {86, 38, 86, 42}, {98, 38, 98, 42}, {110, 38, 110, 42},
}};

// The marker over unit 0, its tip at (74, 34); moved right by 2 x micro.
inline constexpr std::array<ScreenSpan, 3> MICRO_MARKER{{{72, 30, 76, 32}, {73, 33, 75, 33}, {74, 34, 74, 34}}};

}  // namespace quill
