// The fixed counts of the project model.
#pragma once

#include <cstddef>

namespace quill {

inline constexpr std::size_t TRACK_COUNT = 16;      // tracks of a pattern and of a kit
inline constexpr std::size_t PARAM_COUNT = 196;     // parameter values of a track
inline constexpr std::size_t STEP_COUNT = 128;      // trigs of a track
inline constexpr std::size_t PATTERN_COUNT = 128;   // stored patterns, A01..H16
inline constexpr std::size_t PATTERNS_PER_BANK = 16;  // banks A..H
inline constexpr std::size_t PATTERN_BANK_COUNT = PATTERN_COUNT / PATTERNS_PER_BANK;
inline constexpr std::size_t STEPS_PER_PAGE = 16;   // steps of a page, one a trig key
inline constexpr std::size_t STEP_PAGE_COUNT = STEP_COUNT / STEPS_PER_PAGE;
inline constexpr std::size_t SONG_COUNT = 16;       // songs of a project
inline constexpr std::size_t MAX_SONG_ROWS = 99;    // rows of a song
inline constexpr std::size_t POOL_SIZE = 128;       // slots of the preset pool
inline constexpr std::size_t MAX_SAMPLE_SLOT = 1016;  // sample slots are 1..1016
inline constexpr std::size_t FX_COUNT = 56;         // send-effect values, then mixer values

}  // namespace quill
