/*
 * Makes display texts from indexes and stored names, clamping numbers that are too large instead
 * of refusing them.
 */
#include "model/labels.hpp"

#include <algorithm>

#include "params/scales.hpp"

namespace quill {

std::string pattern_label(std::uint64_t index) {
    // Index 37 is bank 2, position 5, and gives "C06".
    const auto bank = static_cast<char>('A' + std::min<std::uint64_t>(index / 16, 7));
    const std::uint64_t n = index % 16 + 1;
    return std::string(1, bank) + (n < 10 ? "0" : "") + std::to_string(n);
}

std::string row_label_text(const Row& row) {
    if (row.label == 0) return pattern_label(row.pattern);
    // Label 0 has returned above, so entry 0 is never used.
    return ROW_LABELS[std::min<std::size_t>(row.label, ROW_LABELS.size() - 1)];
}

std::string song_display_name(const Song& song, std::uint64_t index) {
    if (!song.name.empty()) return song.name;
    return "SONG " + std::to_string(index + 1);
}

}  // namespace quill
