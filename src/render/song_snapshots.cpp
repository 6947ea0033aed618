/*
 * Turns song rows into snapshots by loading each row's pattern into one working copy of the
 * project and building from that copy. The row's own settings are then laid over what the pattern
 * gave. The track filter runs last, so it has the final word on which tracks sound.
 */
#include "render/song_snapshots.hpp"

#include <algorithm>

#include "engine/build_play_snapshot.hpp"

namespace quill {

void apply_track_filter(PlaySnapshot& snapshot, const std::vector<std::size_t>& only_tracks) {
    if (only_tracks.empty()) return;
    for (std::size_t t = 0; t < snapshot.tracks.size(); ++t)
        snapshot.tracks[t].muted = std::find(only_tracks.begin(), only_tracks.end(), t) == only_tracks.end();
}

std::vector<PlaySnapshot> build_song_snapshots(const Project& project, const DecodedSamples& decoded,
                                               const Song& song, std::size_t last_row,
                                               const std::vector<std::size_t>& only_tracks) {
    std::vector<PlaySnapshot> out;
    if (song.rows.empty()) return out;
    // The empty check above keeps size() - 1 from wrapping. A last_row past the end is clamped: 9
    // in a song of 4 rows gives 3, so row 3 still gets stop_at_end.
    const std::size_t last = std::min(last_row, song.rows.size() - 1);
    out.reserve(last + 1);

    // One copy serves every row: switching stores the (unchanged) working pattern
    // back before loading the next one, so each row sees the project as it was.
    Project copy = project;
    for (std::size_t k = 0; k <= last; ++k) {
        const Row& row = song.rows[k];
        copy.switch_pattern(row.pattern);
        PlaySnapshot s = build_play_snapshot(copy, decoded);

        s.row_len = row.len;
        s.row_count = row.count;
        s.stop_at_end = (k == last);

        if (song.bpm) s.bpm = playable_tempo(*song.bpm);
        else if (row.bpm) s.bpm = playable_tempo(*row.bpm);
        if (row.swing) s.swing = *row.swing;

        for (std::size_t t = 0; t < s.tracks.size(); ++t)
            if ((row.mutes >> t) & 1u) s.tracks[t].muted = true;
        // Must follow the row's mutes, since it assigns muted both ways: a listed track that the
        // row muted sounds again.
        apply_track_filter(s, only_tracks);

        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace quill
