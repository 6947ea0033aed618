// Rows of the menu and device screens made from plain lists: the check texts
// of a tag list, the parameter rows of a SETUP page and the song rows made
// from a chain.
// Thread: UI
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/song.hpp"
#include "model/track.hpp"
#include "ui/menu/menu_row.hpp"
#include "ui/menu/text_list.hpp"

namespace quill {

struct App;

// "[X] NAME" for each name among `chosen` (exact, case-sensitive), "[ ] NAME"
// for the others, in the order of the names.
std::vector<std::string> check_rows(TextList names, TextList chosen);

// One row per position both lists have: group "TRACK {n}" (the active track
// 0-15 as 1-16), the label, and the text of the track's value of the id.
std::vector<MenuRow> track_param_rows(std::span<const std::uint8_t> ids, TextList labels, const Track& track,
                                      std::uint64_t active_track);

// One song row per entry of the chain, the first 99: the pattern's length
// (2..1024) and muted tracks, no tempo or swing, count 1, no label.
std::vector<Row> chain_song_rows(std::span<const std::uint64_t> chain, const App& app);

}  // namespace quill
