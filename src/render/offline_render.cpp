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
    if (engine.frame_index >= BLOCK_FRAMES) engine.process_block();
    const auto i = engine.frame_index++;
    return {engine.out_left[i], engine.out_right[i]};
}

// A sink that appends to the vectors of `out`.
RenderSink appending_to(StereoRender& out) {
    return [&out](std::span<const float> l, std::span<const float> r) {
        out.left.insert(out.left.end(), l.begin(), l.end());
        out.right.insert(out.right.end(), r.begin(), r.end());
    };
}

// One chunk pulled from the engine as render_offline_frames pulls it, handed
// to the sink; returns the frames it holds.
class Chunks {
public:
    Chunks(Engine& engine, const RenderSink& sink) : engine_(engine), sink_(sink) {}

    // Pulls `frames` frames (at most CHUNK_MAX) and hands over the first
    // `keep` of them.
    std::size_t pull(std::size_t frames, std::size_t keep) {
        engine_.drain_commands();
        for (std::size_t i = 0; i < frames; ++i) {
            const auto [l, r] = next_frame(engine_);
            left_[i] = l;
            right_[i] = r;
        }
        keep = std::min(keep, frames);
        if (keep > 0) sink_(std::span<const float>(left_.data(), keep), std::span<const float>(right_.data(), keep));
        return keep;
    }

private:
    static constexpr std::size_t CHUNK_MAX = std::max(PATTERN_CHUNK_FRAMES, SONG_CHUNK_FRAMES);
    Engine& engine_;
    const RenderSink& sink_;
    std::array<float, CHUNK_MAX> left_{}, right_{};
};

std::unique_ptr<PlaySnapshot> boxed(const PlaySnapshot& s) {
    return std::make_unique<PlaySnapshot>(s);
}

float row_seconds(const PlaySnapshot& s) noexcept {
    const std::uint64_t steps = s.stop_at_end ? s.row_len * s.row_count : s.length;
    return 60.0f / fmax_nan(s.bpm, 1.0f) * 0.25f * static_cast<float>(steps);
}

}  // namespace

void render_offline_frames(std::span<float> interleaved, Engine& engine, std::vector<float>& left,
                           std::vector<float>& right) {
    engine.drain_commands();
    const std::size_t frames = interleaved.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        const auto [l, r] = next_frame(engine);
        interleaved[2 * i] = l;
        interleaved[2 * i + 1] = r;
    }
    const std::size_t at = left.size();
    left.resize(at + frames);
    right.resize(at + frames);
    for (std::size_t i = 0; i < frames; ++i) {
        left[at + i] = interleaved[2 * i];
        right[at + i] = interleaved[2 * i + 1];
    }
}

void render_pattern_offline(const PlaySnapshot& snapshot, std::uint32_t rate, float seconds,
                            const RenderSink& sink) {
    ScopedFlushDenormals ftz;
    auto link = connect_engine(boxed(snapshot), rate, OFFLINE_COMMAND_RING_CAPACITY, false);
    (void)link.handle.send_command(cmd::StartOrPause{});
    const auto wanted = sat_cast<std::uint64_t>(seconds * static_cast<float>(rate));
    Chunks chunks(*link.engine, sink);
    // Whole chunks are rendered; of the last one only what is wanted counts.
    for (std::uint64_t done = 0; done < wanted;)
        done += chunks.pull(PATTERN_CHUNK_FRAMES, static_cast<std::size_t>(std::min<std::uint64_t>(
                                                       wanted - done, PATTERN_CHUNK_FRAMES)));
}

StereoRender render_pattern_offline(const PlaySnapshot& snapshot, std::uint32_t rate,
                                    float seconds) {
    const auto wanted = sat_cast<std::uint64_t>(seconds * static_cast<float>(rate));
    StereoRender out;
    // Room for every frame up front, when the length is one a vector can hold.
    if (wanted < out.left.max_size()) {
        out.left.reserve(wanted);
        out.right.reserve(wanted);
    }
    render_pattern_offline(snapshot, rate, seconds, appending_to(out));
    return out;
}

float song_render_cap_seconds(const std::vector<PlaySnapshot>& rows) noexcept {
    float total = 0.0f;
    for (const auto& s : rows) total += row_seconds(s);
    return total * 1.1f + 1.0f;
}

void render_song_offline(const std::vector<PlaySnapshot>& rows, std::uint32_t rate, float tail_seconds,
                         const RenderSink& sink) {
    if (rows.empty()) return;
    ScopedFlushDenormals ftz;

    const float cap = song_render_cap_seconds(rows);
    const auto cap_frames = sat_cast<std::uint64_t>(cap * static_cast<float>(rate));

    auto link = connect_engine(boxed(rows.front()), rate, OFFLINE_COMMAND_RING_CAPACITY, false);
    Engine& engine = *link.engine;
    AudioHandle& ui = link.handle;
    (void)ui.send_command(cmd::StartOrPause{});
    Chunks chunks(engine, sink);
    std::uint64_t done = chunks.pull(SONG_CHUNK_FRAMES, SONG_CHUNK_FRAMES);

    std::size_t pending = 1;
    std::uint32_t next_tag = 2;
    std::uint32_t awaited = 0;
    bool awaiting_none = false;
    while (done < cap_frames && load(ui.shared->playing) != 0) {
        if (!awaiting_none && (awaited == 0 || awaited == load(ui.shared->playing_tag))) {
            if (pending < rows.size()) {
                auto row = boxed(rows[pending]);
                row->queue_id = next_tag;
                (void)ui.send_command(cmd::QueuePattern{std::move(row)});
                awaited = next_tag;
                ++next_tag;
                if (next_tag == NEVER) next_tag = 1;
                ++pending;
            } else {
                awaiting_none = true;
            }
        }
        done += chunks.pull(SONG_CHUNK_FRAMES, SONG_CHUNK_FRAMES);
    }

    const std::uint64_t end = done + sat_cast<std::uint64_t>(tail_seconds * static_cast<float>(rate));
    while (done < end) done += chunks.pull(SONG_CHUNK_FRAMES, SONG_CHUNK_FRAMES);
}

StereoRender render_song_offline(const std::vector<PlaySnapshot>& rows, std::uint32_t rate,
                                 float tail_seconds) {
    StereoRender out;
    render_song_offline(rows, rate, tail_seconds, appending_to(out));
    return out;
}

std::unique_ptr<RecordBuffer> render_factory_sound(const PlaySnapshot& snapshot, std::uint32_t rate,
                                                   std::uint64_t source_mode,
                                                   std::uint64_t source_index,
                                                   std::uint64_t frames) {
    ScopedFlushDenormals ftz;
    auto link = connect_engine(boxed(snapshot), rate, OFFLINE_COMMAND_RING_CAPACITY, false);

    const std::uint64_t capacity = FACTORY_MAX_SECONDS * rate;
    auto buffer = std::make_unique<RecordBuffer>();
    buffer->source_mode = narrow_clamp<std::int64_t>(source_mode);
    buffer->source_index = narrow_clamp<std::int64_t>(source_index);
    buffer->left.assign(capacity, 0.0f);
    buffer->right.assign(capacity, 0.0f);
    buffer->armed = false;
    buffer->written = 0;
    buffer->length = std::min(capacity, frames);
    buffer->rate = rate;

    (void)link.handle.send_command(cmd::StartRecording{std::move(buffer)});
    (void)link.handle.send_command(cmd::StartOrPause{});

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
