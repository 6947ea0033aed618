// Songs: ordered rows of patterns with play counts, lengths and overrides.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quill {

struct Pattern;

// The ranges of a row's label, play count and length.
inline constexpr std::uint8_t LAST_ROW_LABEL = 11;
inline constexpr std::uint8_t MAX_ROW_COUNT = 99;
inline constexpr std::uint16_t MIN_ROW_LEN = 2, MAX_ROW_LEN = 1024;

struct Row {
    std::uint8_t label = 0;              // 0 = none, 1..11 = ROW_LABELS keyword
    std::uint16_t pattern = 0;           // 0..127
    std::uint8_t count = 1;              // play count, 1..99
    std::uint16_t len = 16;              // length in steps, 2..1024
    std::optional<float> bpm;            // 30..300; absent = the pattern's tempo
    std::uint16_t mutes = 0;             // bit n = track n + 1 muted
    std::optional<std::int16_t> swing;   // 50..80; absent = the pattern's swing

    bool operator==(const Row&) const = default;

    // Resets the row to its pattern: len = the pattern's length (2..1024), no tempo
    // or swing, mutes = the pattern's muted tracks. Label, pattern and count stay.
    void for_pattern(const Pattern& pattern);
};

struct Song {
    std::string name;          // empty: shown as "SONG n"
    std::vector<Row> rows;     // at most 99
    bool end_loop = true;      // true = LOOP, false = STOP at the end
    std::optional<float> bpm;  // SONG tempo; absent = ROW tempo

    bool operator==(const Song&) const = default;
};

// SONG_COUNT default songs.
std::vector<Song> default_songs();

}  // namespace quill
