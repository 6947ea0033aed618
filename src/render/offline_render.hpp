// Rendering without an audio device.
//
// Each driver builds its own engine on its own rings and shared atomics, plays
// the user interface's part by pushing commands into the command ring, and
// pulls the engine's output on the calling thread in fixed chunks, exactly as
// a device callback would: the commands are drained once per chunk, and a new
// 24-frame block is rendered whenever the previous one is used up. There is no
// MIDI ring, and the retire ring is never read (once it and the engine's spare
// slots are full the engine frees replaced objects itself).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/engine.hpp"
#include "engine/play_snapshot.hpp"
#include "engine/record_buffer.hpp"

namespace quill {

struct StereoRender {
    std::vector<float> left;
    std::vector<float> right;
};

inline constexpr std::size_t SONG_CHUNK_FRAMES = 256;
inline constexpr std::size_t PATTERN_CHUNK_FRAMES = 512;
inline constexpr std::size_t FACTORY_CHUNK_FRAMES = 480;

// Drains the commands once, fills `interleaved` (left, right; an even count)
// with frames from the engine's blocks and appends them to `left` and `right`.
// Thread: the thread that owns the engine
void render_offline_frames(std::span<float> interleaved, Engine& engine, std::vector<float>& left,
                           std::vector<float>& right);

// Takes each chunk of a render as it is made: its frames interleaved (left,
// right). Returning false stops the render there.
using ChunkSink = std::function<bool(std::span<const float> interleaved)>;

// Plays the snapshot from its start for `seconds` (frames = seconds x rate,
// saturating; negative or NaN gives none).
// Thread: any (runs its own engine)
StereoRender render_pattern_offline(const PlaySnapshot& snapshot, std::uint32_t rate,
                                    float seconds);
// The same render handed on chunk by chunk (the last one cut to the length),
// holding no more than one chunk; returns the frames handed on.
std::uint64_t stream_pattern_offline(const PlaySnapshot& snapshot, std::uint32_t rate, float seconds,
                                     const ChunkSink& sink);

// The most a song render of these rows plays before its tail, in seconds: the
// rows' lengths at their tempos, plus a tenth, plus one second.
float song_render_cap_seconds(const std::vector<PlaySnapshot>& rows) noexcept;

// Plays the rows in order, each cued when the previous one has started, until
// the engine stops at the end of a non-looping song or a cap derived from the
// rows' lengths is reached, then `tail_seconds` more.
// Thread: any (runs its own engine)
StereoRender render_song_offline(const std::vector<PlaySnapshot>& rows, std::uint32_t rate,
                                 float tail_seconds);
// The same render handed on chunk by chunk; returns the frames handed on.
std::uint64_t stream_song_offline(const std::vector<PlaySnapshot>& rows, std::uint32_t rate, float tail_seconds,
                                  const ChunkSink& sink);

// Plays the snapshot while recording `frames` frames (at most RECORD_SECONDS_MAX
// at `rate`) from the given record source; returns the finished recording.
// Thread: any (runs its own engine)
std::unique_ptr<RecordBuffer> render_factory_sound(const PlaySnapshot& snapshot, std::uint32_t rate,
                                                   std::uint64_t source_mode,
                                                   std::uint64_t source_index,
                                                   std::uint64_t frames);

}  // namespace quill
