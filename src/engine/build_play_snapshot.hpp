// Building the engine's copy of the project's working pattern.
#pragma once

#include "engine/play_snapshot.hpp"
#include "model/project.hpp"
#include "model/sample_source.hpp"

namespace quill {

// The snapshot of the project's working pattern: tracks with their Euclid
// generators and preset trigs applied, samples resolved against the decoded
// sample slots (`decoded`, slot n at index n - 1), the tempo of the tempo mode
// limited to what the engine plays, and the fx values limited to their rows'
// ranges (the project keeps its own values).
// Thread: UI (allocates)
PlaySnapshot build_play_snapshot(const Project& project, const DecodedSamples& decoded);

}  // namespace quill
