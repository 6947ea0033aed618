// The --render-wav batch mode: the start project, the command line's edits, an
// offline render at 48000 Hz and a WAV file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_options.hpp"
#include "engine/play_snapshot.hpp"
#include "model/project.hpp"
#include "model/sample_source.hpp"
#include "util/result.hpp"

namespace quill {

inline constexpr std::uint32_t RENDER_RATE = 48000;

// The project a render starts from: the tutorial project of --stage, else the
// empty project of --empty, else the demo song of --demo-song, else the demo
// project.
Project render_start_project(const CliOptions& options);

// The project a render plays, before its samples are loaded: the start project,
// --pattern, the command-line edits, then --hit's single trig.
Result<Project> build_render_project(const CliOptions& options);

// What an offline render plays.
struct RenderJob {
    std::vector<PlaySnapshot> snapshots;  // a pattern render: one; a song: one per row
    bool song = false;
    float seconds = 0.0f;  // pattern render: its length plus the tail
    float tail = 0.0f;     // song render: seconds after the song ends
    bool mono = false;     // --hit: one channel, (left + right) / 2
    std::uint64_t max_frames = 0;  // the most frames the render can produce
    std::vector<std::string> warnings;  // one per sample slot that could not be loaded
};

// Everything up to the render itself for the project `build_render_project` gave:
// its samples through `loader` (a slot that does not load stays silent and gives
// a warning that names its file and the reason), --chain's song, the snapshots
// and the length. Fails with "song {} has no rows" for a song render
// of a song without rows; with "--tail {}: the tail must be a number of
// seconds" for a NaN --tail (one below 0 counts as 0); with "--seconds {}: the
// render needs a length of at least one frame" (or "--loops {}: ...") when a
// pattern render's length gives no frame (0, negative, NaN or shorter than a
// frame; --loops 0 when its tail is, since it renders the tail alone); and
// with "render too long" when the render could make more frames than its WAV
// file can hold (wav_max_frames; huge or infinite --seconds, --tail or
// --loops), so that nothing is rendered for it.
// Thread: the batch run (blocking I/O)
Result<RenderJob> plan_render(Project project, const CliOptions& options, SampleLoader& loader);

// build_render_project, then plan_render.
Result<RenderJob> prepare_render(const CliOptions& options, SampleLoader& loader);

// The whole batch mode: prepare, render, and write the WAV file at `path`
// ("Cannot write {path}: {reason}" on failure). The job's warnings go to standard
// error before the render starts; they do not fail it. The file is started before the render, so
// that a path that cannot be written fails at once, and the render streams into
// it chunk by chunk: its memory does not grow with its length. The file takes
// its name only once complete.
// Thread: the batch run (blocking I/O)
Status render_wav_main(const CliOptions& options, const std::filesystem::path& path, SampleLoader& loader);

}  // namespace quill
