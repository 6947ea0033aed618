/*
 * Builds the default song list and resets a row's length, overrides and mutes from a pattern.
 */
#include "model/song.hpp"

#include <algorithm>

#include "model/pattern.hpp"
#include "params/counts.hpp"

namespace quill {

std::vector<Song> default_songs() { return std::vector<Song>(SONG_COUNT); }

void Row::for_pattern(const Pattern& p) {
    // Clamped at 64 bits before narrowing, so 70000 gives 1024 and not 4464.
    len = static_cast<std::uint16_t>(std::clamp<std::uint64_t>(p.length, 2, 1024));
    bpm.reset();
    swing.reset();
    mutes = 0;
    const std::size_t n = std::min<std::size_t>(p.tracks.size(), TRACK_COUNT);
    // Muted tracks 1 and 3 give mutes = 5.
    for (std::size_t i = 0; i < n; ++i)
        if (p.tracks[i].muted) mutes = static_cast<std::uint16_t>(mutes | (1u << i));
}

}  // namespace quill
