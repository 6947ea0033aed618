// The rows of the SETUP list and the names of the modulation sources, shared
// by the SETUP keys and the SETUP screen.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quill {

inline constexpr std::array<std::string_view, 6> MOD_SOURCES{
    "KEY TRACKING", "VELOCITY MOD", "AFTERTOUCH", "PITCH BEND", "MODULATION WHEEL", "BREATH CTRL"};

// One row of the list: its label, and the track parameter whose value it shows
// and steps (-1: the row opens a page or names the track instead).
struct SetupRowDef {
    std::string_view label;
    int param = -1;
};

inline constexpr std::size_t SETUP_ROW_COUNT = 16;

// Rows 0..2 belong to the kit, the others to the active track; the labels of
// rows 3..7 are their parameters' names. App::setup_row builds the MenuRow.
inline constexpr std::array<SetupRowDef, SETUP_ROW_COUNT> SETUP_ROWS{{
    {"CONTROL ALL CONFIG"}, {"COMPRESSOR ROUTING"}, {"TRACK SWAP"},
    {"LEGATO", 95}, {"NOTE PRIORITY", 96}, {"VELOCITY TO VOL", 97}, {"OCTAVE", 98}, {"PITCH BEND DEPTH", 99},
    {"PORTAMENTO"},
    {MOD_SOURCES[0]}, {MOD_SOURCES[1]}, {MOD_SOURCES[2]}, {MOD_SOURCES[3]}, {MOD_SOURCES[4]}, {MOD_SOURCES[5]},
    {"RENAME"},
}};

}  // namespace quill
