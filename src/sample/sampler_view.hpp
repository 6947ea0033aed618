// The recorder's take: a finished recording turned into a sample, and its
// 125-column view with the start and end markers of the part to keep.
#pragma once

#include "model/sample_source.hpp"
#include "sample/column_peak_memo.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quill {

// CHAN of the RECORDER screen: how the recorded channels become the take's.
enum class RecordChannels : std::uint8_t { StereoLR = 0, MonoL = 1, MonoR = 2, MonoLR = 3 };

// The block peaks (block_peaks) of both channels of a take, made with it, so
// that the first view of a new take need not read all of it.
struct TakePeaks {
    std::weak_ptr<const SampleData> take;  // the take they were made from
    std::vector<float> left;
    std::vector<float> right;

    // Whether they were made from `of`.
    bool of(const SharedSample& sample) const noexcept {
        return same_sample(take, sample);
    }
};

// The block peaks of both channels of `take` (none: empty).
// Thread: UI
std::shared_ptr<const TakePeaks> take_peaks(const SharedSample& take);

// TRIM's preview modes (SamplerView::preview_mode): ONE SHOT, LOOP, then the
// two again latched.
inline constexpr std::uint8_t PREVIEW_ONE_SHOT = 0, PREVIEW_LOOP = 1, PREVIEW_ONE_SHOT_LATCHED = 2,
                              PREVIEW_LOOP_LATCHED = 3;

struct SamplerView {
    static constexpr int COLUMNS = 125;

    SharedSample take;            // named "RECORDING"
    std::uint64_t start = 0;      // start marker, frames
    std::uint64_t end = 0;        // end marker, exclusive; start < end <= length
    double centre = 0.5;          // frames
    std::uint8_t preview_mode = PREVIEW_ONE_SHOT;  // set by the controller
    std::int32_t sample_rate = 0;   // the recording's rate
    std::int32_t zoom = 0;
    std::int32_t amp_zoom = 0;    // 0-3
    bool stereo = false;          // two lanes (CHAN was STEREO L R)
    std::shared_ptr<const TakePeaks> peaks;  // of `take`, made with it; absent: the screen makes them

    std::uint64_t frames() const noexcept { return take ? take->left.size() : 0; }

    // As TrimView::scroll, over 125 columns.
    // Thread: UI
    void scroll(std::int32_t detents);

    // One zoom step in or out within 0..the largest zoom; the centre stays (kept inside).
    // Thread: UI
    void change_zoom(std::int32_t detents);

    // Centres the view on the start (0) or the end marker (any other value).
    // Thread: UI
    void jump_to_marker(int marker);

    // Moves both markers by round(detents × max(W, 1)) frames, keeping the kept
    // length and staying inside the take.
    // Thread: UI
    void move_range(std::int32_t detents);

    // The 125 column peaks of the left (channel 0) or right channel, every frame examined.
    // Thread: UI
    std::vector<float> column_peaks(int channel) const;
};

// Turns a finished recording into a take: channels chosen by `mode` (mono modes use
// one signal for both; L+R mixes at half level over the shorter length), normalised
// so the loudest point reaches full level (unless the peak is at most 1e-9). The view
// shows the whole take with both markers at its ends.
// Thread: UI
SamplerView convert_channels(std::span<const float> left, std::span<const float> right,
                             RecordChannels mode, std::int32_t sample_rate);

struct TakeChannels {
    std::vector<float> left;
    std::vector<float> right;
};

// The frames from the start marker up to min(end marker, length) of both channels.
// Thread: UI
TakeChannels take_recorded_range(const SamplerView& view);

}  // namespace quill
