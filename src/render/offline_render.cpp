/*
 * Runs an engine on the calling thread and collects what it plays. The streaming renders connect
 * an engine, queue a start command and let a ChunkPuller drain commands, interleave frames and
 * feed the sink until a length is reached or the sink refuses. The variants that return audio are
 * the same renders with a sink that stores everything. The factory render instead discards its
 * output and waits for a finished recording. A command sent between chunks waits in the ring until
 * the next pull.
 */
#include "render/offline_render.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "dsp/flush_denormals.hpp"
#include "engine/audio_handle.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

// A queue serial that no cued row ever carries.
constexpr std::uint32_t NEVER = 0;

// Takes the next frame from the engine's block, rendering one when needed.
std::pair<float, float> next_frame(Engine& engine) noexcept {
    // frame_index outlives the chunk, so a partly used block carries over: a 256-frame chunk uses
    // ten 24-frame blocks and 16 frames of an eleventh, and the next chunk starts with the other
    // 8.
    if (engine.frame_index >= BLOCK_FRAMES) engine.process_block();
    const auto i = engine.frame_index++;
    return {engine.out_left[i], engine.out_right[i]};
}

// Drains the commands once and fills `interleaved` from the engine's blocks.
void pull_frames(std::span<float> interleaved, Engine& engine) {
    engine.drain_commands();
    const std::size_t frames = interleaved.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        const auto [l, r] = next_frame(engine);
        interleaved[2 * i] = l;
        interleaved[2 * i + 1] = r;
    }
}

// Pulls chunks of a fixed size and hands them on, counting the frames.
class ChunkPuller {
public:
    // The engine and the sink are held by reference and must outlive the puller.
    ChunkPuller(Engine& engine, std::size_t frames, const ChunkSink& sink)
        : engine_(engine), buffer_(frames * 2), sink_(sink) {}

    // One chunk, cut to `limit` frames; false once the sink wants no more.
    bool pull(std::uint64_t limit = std::numeric_limits<std::uint64_t>::max()) {
        pull_frames(buffer_, engine_);
        // The engine has already rendered the full chunk; the limit only shortens what the sink
        // sees. The frames count even if the sink then refuses more.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() / 2, limit));
        frames_ += n;
        go_on_ = sink_(std::span<const float>(buffer_).first(2 * n));
        return go_on_;
    }
    std::uint64_t frames() const noexcept { return frames_; }
    bool going() const noexcept { return go_on_; }

private:
    Engine& engine_;
    std::vector<float> buffer_;
    const ChunkSink& sink_;
    std::uint64_t frames_ = 0;
    bool go_on_ = true;
};

// A sink that keeps everything, for the renders that return their audio.
ChunkSink keep_in(StereoRender& out) {
    // The returned sink refers to `out`, which must outlive it.
    return [&out](std::span<const float> chunk) {
        for (std::size_t i = 0; i + 1 < chunk.size(); i += 2) {
            out.left.push_back(chunk[i]);
            out.right.push_back(chunk[i + 1]);
        }
        return true;
    };
}

std::unique_ptr<PlaySnapshot> boxed(const PlaySnapshot& s) {
    return std::make_unique<PlaySnapshot>(s);
}

// A step is a quarter of a beat: at 120 bpm it lasts 0.125 s, so 64 steps take 8 s.
float row_seconds(const PlaySnapshot& s) noexcept {
    const std::uint64_t steps = s.stop_at_end ? s.row_len * s.row_count : s.length;
    return 60.0f / fmax_nan(s.bpm, 1.0f) * 0.25f * static_cast<float>(steps);
}

}  // namespace

void render_offline_frames(std::span<float> interleaved, Engine& engine, std::vector<float>& left,
                           std::vector<float>& right) {
    pull_frames(interleaved, engine);
    const std::size_t frames = interleaved.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        left.push_back(interleaved[2 * i]);
        right.push_back(interleaved[2 * i + 1]);
    }
}

StereoRender render_pattern_offline(const PlaySnapshot& snapshot, std::uint32_t rate,
                                    float seconds) {
    StereoRender out;
    // Room for every frame up front, when the length is one a vector can hold.
    const auto wanted = sat_cast<std::uint64_t>(seconds * static_cast<float>(rate));
    if (wanted < out.left.max_size()) {
        out.left.reserve(wanted);
        out.right.reserve(wanted);
    }
    stream_pattern_offline(snapshot, rate, seconds, keep_in(out));
    return out;
}

std::uint64_t stream_pattern_offline(const PlaySnapshot& snapshot, std::uint32_t rate, float seconds,
                                     const ChunkSink& sink) {
    ScopedFlushDenormals ftz;
    auto link = connect_engine(boxed(snapshot), rate, OFFLINE_COMMAND_RING_CAPACITY, false);
    (void)link.handle.send_command(cmd::StartOrPause{});
    const auto wanted = sat_cast<std::uint64_t>(seconds * static_cast<float>(rate));
    ChunkPuller chunks(*link.engine, PATTERN_CHUNK_FRAMES, sink);
    // The remaining count is the limit: for 48000 frames, 93 chunks of 512 give 47616 and the last
    // is cut to 384. A length of zero pulls nothing.
    while (chunks.frames() < wanted && chunks.pull(wanted - chunks.frames())) {
    }
    return chunks.frames();
}

// Two rows of 8 s give 16 x 1.1 + 1 = 18.6 s.
float song_render_cap_seconds(const std::vector<PlaySnapshot>& rows) noexcept {
    float total = 0.0f;
    for (const auto& s : rows) total += row_seconds(s);
    return total * 1.1f + 1.0f;
}

StereoRender render_song_offline(const std::vector<PlaySnapshot>& rows, std::uint32_t rate,
                                 float tail_seconds) {
    StereoRender out;
    stream_song_offline(rows, rate, tail_seconds, keep_in(out));
    return out;
}

std::uint64_t stream_song_offline(const std::vector<PlaySnapshot>& rows, std::uint32_t rate, float tail_seconds,
                                  const ChunkSink& sink) {
    if (rows.empty()) return 0;
    ScopedFlushDenormals ftz;

    const float cap = song_render_cap_seconds(rows);
    const auto cap_frames = sat_cast<std::uint64_t>(cap * static_cast<float>(rate));

    auto link = connect_engine(boxed(rows.front()), rate, OFFLINE_COMMAND_RING_CAPACITY, false);
    Engine& engine = *link.engine;
    AudioHandle& ui = link.handle;
    (void)ui.send_command(cmd::StartOrPause{});
    ChunkPuller chunks(engine, SONG_CHUNK_FRAMES, sink);
    // The start command is drained only by a pull, so one chunk must run before the loop tests the
    // playing flag.
    chunks.pull();

    // Row 0 is already in the engine, so cueing begins at index 1. An `awaited` of 0 means that
    // nothing has been cued yet.
    std::size_t pending = 1;
    std::uint32_t next_tag = 2;
    std::uint32_t awaited = 0;
    bool awaiting_none = false;
    while (chunks.going() && chunks.frames() < cap_frames && load(ui.shared->playing) != 0) {
        // One row is cued at a time. With three rows, the second goes out with tag 2; once
        // playing_tag reads 2, the third goes out with tag 3; once that plays, awaiting_none ends
        // the cueing and the loop only pulls.
        if (!awaiting_none && (awaited == 0 || awaited == load(ui.shared->playing_tag))) {
            if (pending < rows.size()) {
                auto row = boxed(rows[pending]);
                // The tag is set on the boxed copy, so the caller's rows stay unchanged.
                row->queue_id = next_tag;
                (void)ui.send_command(cmd::QueuePattern{std::move(row)});
                awaited = next_tag;
                ++next_tag;
                // After the counter wraps, 0 is skipped because `awaited` uses it for no row.
                if (next_tag == NEVER) next_tag = 1;
                ++pending;
            } else {
                awaiting_none = true;
            }
        }
        chunks.pull();
    }

    // The tail counts from the frames already handed on, not from the cap. It is pulled in whole
    // chunks, so 48000 frames become 188 chunks, or 48128 frames.
    const std::uint64_t end =
        chunks.frames() + sat_cast<std::uint64_t>(tail_seconds * static_cast<float>(rate));
    while (chunks.going() && chunks.frames() < end) chunks.pull();
    return chunks.frames();
}

std::unique_ptr<RecordBuffer> render_factory_sound(const PlaySnapshot& snapshot, std::uint32_t rate,
                                                   std::uint64_t source_mode,
                                                   std::uint64_t source_index,
                                                   std::uint64_t frames) {
    ScopedFlushDenormals ftz;
    // Both commands below are queued before the first drain, recording ahead of playback, so the
    // recorder is requested before the pattern starts.
    auto link = connect_engine(boxed(snapshot), rate, OFFLINE_COMMAND_RING_CAPACITY, false);

    const std::uint64_t capacity = RECORD_SECONDS_MAX * rate;
    auto buffer = std::make_unique<RecordBuffer>();
    buffer->source_mode = narrow_clamp<std::int64_t>(source_mode);
    buffer->source_index = narrow_clamp<std::int64_t>(source_index);
    buffer->left.assign(capacity, 0.0f);
    buffer->right.assign(capacity, 0.0f);
    buffer->armed = false;
    buffer->written = 0;
    // The storage covers the full capacity; this length is what limits the take.
    buffer->length = std::min(capacity, frames);
    buffer->rate = rate;

    (void)link.handle.send_command(cmd::StartRecording{std::move(buffer)});
    (void)link.handle.send_command(cmd::StartOrPause{});

    // Clearing these after each chunk keeps memory from growing. The loop ends when the finished
    // buffer, moved into the command above, comes back through the records queue.
    StereoRender discard;
    std::vector<float> chunk(FACTORY_CHUNK_FRAMES * 2);
    for (;;) {
        render_offline_frames(chunk, *link.engine, discard.left, discard.right);
        discard.left.clear();
        discard.right.clear();
        if (auto done = link.handle.records.pop()) return std::move(*done);
    }
}

}  // namespace quill
