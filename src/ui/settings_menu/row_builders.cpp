/*
 * Turns names, track values and pattern chains into rows, each function returning a new list and
 * leaving its inputs unchanged.
 */
#include "ui/settings_menu/row_builders.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "params/counts.hpp"
#include "params/value_text.hpp"
#include "ui/app/app.hpp"

namespace quill {

std::vector<std::string> check_rows(TextList names, TextList chosen) {
    std::vector<std::string> rows;
    rows.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        bool on = false;
        // Stops at the first match. A chosen name that is not among the names gets no row.
        for (std::size_t j = 0; j < chosen.size() && !on; ++j) on = chosen[j] == names[i];
        rows.push_back(fmt::format("[{}] {}", on ? 'X' : ' ', names[i]));
    }
    return rows;
}

std::vector<MenuRow> track_param_rows(std::span<const std::uint8_t> ids, TextList labels, const Track& track,
                                      std::uint64_t active_track) {
    // Ids and labels pair up by position; the longer list's surplus is dropped.
    const std::size_t n = std::min(ids.size(), labels.size());
    std::vector<MenuRow> rows;
    rows.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // An id beyond the track's values shows as 0.
        const std::int16_t value = ids[i] < track.values.size() ? track.values[ids[i]] : 0;
        rows.push_back(MenuRow{fmt::format("TRACK {}", active_track + 1), std::string(labels[i]),
                               MenuValue::of_text(param_value_text(ids[i], value, {}))});
    }
    return rows;
}

std::vector<Row> chain_song_rows(std::span<const std::uint64_t> chain, const App& app) {
    std::vector<Row> rows;
    // A chain longer than a song may be is cut at MAX_SONG_ROWS.
    const std::size_t n = std::min(chain.size(), MAX_SONG_ROWS);
    rows.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Numbers past the last pattern become the last one, so the copy below stays in range.
        const std::uint64_t p = std::min<std::uint64_t>(chain[i], PATTERN_COUNT - 1);
        Row row;
        row.for_pattern(app.pattern_copy(p));
        row.pattern = static_cast<std::uint16_t>(p);
        row.label = 0;
        row.count = 1;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace quill
