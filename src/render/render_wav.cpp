#include "render/render_wav.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <span>

#include "engine/build_play_snapshot.hpp"
#include "render/offline_render.hpp"
#include "render/project_samples.hpp"
#include "render/song_snapshots.hpp"
#include "series/demo_song.hpp"
#include "series/series_project.hpp"
#include "util/atomic_file.hpp"
#include "util/num.hpp"
#include "wav/wav_writer.hpp"

namespace quill {

namespace {

constexpr const char* TOO_LONG = "render too long";

// Frames of `seconds` at the render rate, as the offline drivers count them.
std::uint64_t frames_of(float seconds) noexcept {
    return sat_cast<std::uint64_t>(seconds * static_cast<float>(RENDER_RATE));
}

std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) noexcept {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// --hit N: only track N sounds, once, from step 1 of a 128-step pattern.
void make_single_hit(Project& project, std::size_t track) {
    for (std::size_t t = 0; t < project.tracks.size(); ++t) {
        if (t != track) {
            project.tracks[t].muted = true;
            continue;
        }
        for (Trig& trig : project.tracks[t].steps) trig = Trig{};
        if (!project.tracks[t].steps.empty()) project.tracks[t].steps[0].on = true;
    }
    project.length = STEP_COUNT;
}

// --chain: the active song becomes one pass of each listed pattern, ending after
// the last.
void make_chain_song(Project& project, const std::vector<std::size_t>& chain) {
    project.store_pattern();
    Song& song = project.songs[project.song];
    song.rows.clear();
    for (std::size_t entry : chain) {
        Row row;
        row.pattern = static_cast<std::uint16_t>(std::min<std::size_t>(entry, PATTERN_COUNT - 1));
        row.for_pattern(project.patterns[row.pattern]);
        row.count = 1;
        row.label = 0;
        song.rows.push_back(row);
    }
    song.bpm.reset();
    song.end_loop = false;
}

// The pattern render's length before the tail: --loops passes of the pattern at
// the tempo the snapshot plays, else --seconds, else 8 seconds.
float pattern_seconds(const CliOptions& options, const PlaySnapshot& snapshot) {
    if (options.loops) {
        return static_cast<float>(*options.loops) * static_cast<float>(snapshot.length) * 60.0f /
               fmax_nan(snapshot.bpm, 1.0f) * 0.25f;
    }
    return options.seconds.value_or(8.0f);
}

// A pattern render's length that gives no frame (zero, negative, NaN or too
// short), refused with the option and the value that set it.
std::string no_frame(const CliOptions& options) {
    const std::string given = options.loops ? fmt::format("--loops {}", *options.loops)
                                            : fmt::format("--seconds {}", options.seconds.value_or(8.0f));
    return given + ": the render needs a length of at least one frame";
}

// The seconds rendered after the end: --tail, none when absent or below 0. A
// NaN tail is refused; an infinite one is left to the length check.
Result<float> tail_seconds(const CliOptions& options) {
    if (!options.tail) return 0.0f;
    if (std::isnan(*options.tail))
        return Error{fmt::format("--tail {}: the tail must be a number of seconds", *options.tail)};
    return std::max(*options.tail, 0.0f);
}

}  // namespace

Project render_start_project(const CliOptions& options) {
    if (options.stage) return build_series_project(*options.stage);
    if (options.empty) return Project::create();
    if (options.demo_song) return build_demo_song(*options.demo_song);
    return Project::demo();
}

Result<Project> build_render_project(const CliOptions& options) {
    Project project = render_start_project(options);

    if (options.pattern) project.switch_pattern(*options.pattern);
    project.apply_cli_edits(options);
    if (options.hit) make_single_hit(project, *options.hit);
    return project;
}

Result<RenderJob> prepare_render(const CliOptions& options, SampleLoader& loader) {
    auto built = build_render_project(options);
    if (!built) return Error{built.error()};
    return plan_render(std::move(*built), options, loader);
}

Result<RenderJob> plan_render(Project project, const CliOptions& options, SampleLoader& loader) {
    const Result<float> tail = tail_seconds(options);
    if (!tail) return Error{tail.error()};
    const ReferencedSamples loaded = load_project_samples(project.samples, RENDER_RATE, loader);
    const DecodedSamples& decoded = loaded.samples;
    RenderJob job;
    for (const SampleLoadFailure& failure : loaded.failures)
        job.warnings.push_back(fmt::format("Warning: sample slot {} stays silent: cannot load {}: {}", failure.slot,
                                           failure.path, failure.reason));
    job.mono = options.hit.has_value();
    job.tail = *tail;

    if (!options.chain.empty()) make_chain_song(project, options.chain);

    if (options.chain.empty() && !options.song) {
        PlaySnapshot snapshot = build_play_snapshot(project, decoded);
        apply_track_filter(snapshot, options.tracks);
        const float length = pattern_seconds(options, snapshot);
        // --loops 0 renders the tail alone; a --seconds that gives no frame is
        // refused whatever the tail.
        if (frames_of(options.loops ? length + job.tail : length) == 0) return Error{no_frame(options)};
        job.seconds = length + job.tail;
        job.max_frames = frames_of(job.seconds);
        job.snapshots.push_back(std::move(snapshot));
    } else {
        const Song& song = project.songs[project.song];
        if (song.rows.empty()) return Error{fmt::format("song {} has no rows", project.song + 1)};
        job.song = true;
        job.snapshots = build_song_snapshots(project, decoded, song, song.rows.size() - 1, options.tracks);
        // The song driver stops at its cap at the latest, finishing the chunk it is
        // in, then renders the tail in whole chunks.
        std::uint64_t frames = frames_of(song_render_cap_seconds(job.snapshots));
        frames = add_sat(frames, frames_of(job.tail));
        job.max_frames = add_sat(frames, 2 * SONG_CHUNK_FRAMES);
    }

    if (job.max_frames > wav_max_frames(job.mono ? 1 : 2)) return Error{TOO_LONG};
    return job;
}

Status render_wav_main(const CliOptions& options, const std::filesystem::path& path, SampleLoader& loader) {
    auto job = prepare_render(options, loader);
    if (!job) return Error{job.error()};
    for (const std::string& warning : job->warnings) fmt::print(stderr, "{}\n", warning);

    Result<WavFileWriter> wav = WavFileWriter::replacing(path, job->mono ? 1 : 2);
    if (!wav) return cannot_write(path, wav.error());

    // Each chunk goes to the file at once: (left + right) / 2 for --hit's mono file.
    std::vector<float> left, right;
    Status written;
    const ChunkSink to_file = [&](std::span<const float> chunk) {
        const std::size_t n = chunk.size() / 2;
        left.resize(n);
        right.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            left[i] = job->mono ? (chunk[2 * i] + chunk[2 * i + 1]) * 0.5f : chunk[2 * i];
            right[i] = chunk[2 * i + 1];
        }
        written = wav->append(left, job->mono ? std::span<const float>() : std::span<const float>(right));
        return written.ok();
    };
    if (job->song) stream_song_offline(job->snapshots, RENDER_RATE, job->tail, to_file);
    else stream_pattern_offline(job->snapshots.front(), RENDER_RATE, job->seconds, to_file);
    if (!written) return cannot_write(path, written.error());
    if (Status committed = wav->commit(); !committed) return cannot_write(path, committed.error());
    return {};
}

}  // namespace quill
