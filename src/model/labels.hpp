// Display labels of patterns, song rows and songs.
#pragma once

#include <cstdint>
#include <string>

#include "model/song.hpp"

namespace quill {

// "A01".."H16"; indexes from 112 up all take bank H.
std::string pattern_label(std::uint64_t index);

// The row's ROW_LABELS keyword (above 11 reads as 11), or its pattern's label.
std::string row_label_text(const Row& row);

// The song's name, or "SONG n" (n = index + 1) when it has none.
std::string song_display_name(const Song& song, std::uint64_t index);

}  // namespace quill
