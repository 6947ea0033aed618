// The engine snapshots of a song's rows, for an offline song render.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/play_snapshot.hpp"
#include "model/project.hpp"
#include "model/sample_source.hpp"
#include "model/song.hpp"

namespace quill {

// One snapshot per row of `song` up to `last_row` (both included), in row order:
// the row's pattern built as the engine plays it, with the row's length and play
// count, stop-at-end on the last row only, the tempo of the song, else of the row,
// else of the pattern, the row's swing when it has one, and the row's muted tracks
// muted. With a track filter (`only_tracks` not empty) exactly the listed tracks
// sound, whatever the row mutes.
// Thread: UI or a batch run (allocates)
std::vector<PlaySnapshot> build_song_snapshots(const Project& project, const DecodedSamples& decoded,
                                               const Song& song, std::size_t last_row,
                                               const std::vector<std::size_t>& only_tracks);

// Mutes every track of the snapshot that is not listed and unmutes every listed
// one. An empty list changes nothing.
void apply_track_filter(PlaySnapshot& snapshot, const std::vector<std::size_t>& only_tracks);

}  // namespace quill
