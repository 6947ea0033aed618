// The trim and slice screens' waveform view of a track's sample: 126 columns.
#pragma once

#include "model/sample_source.hpp"

#include <cstdint>
#include <vector>

namespace quill {

struct TrimView {
    static constexpr int COLUMNS = 126;

    std::uint64_t cursor = 0;    // the selected slice
    double centre = 0.0;         // frames
    std::int32_t zoom = 0;       // 0 or more; the view shows n / 2^zoom frames (at least 126)
    std::int32_t amp_zoom = 0;   // 0-3; peaks are multiplied by 2^amp_zoom
    std::uint32_t position = 0;  // the point edited last, shown by the screen
    bool linked = false;         // slice edits move the touching neighbours too

    // Moves the centre by `detents` × 4 columns (at least 4 frames each), kept inside.
    // Thread: UI
    void scroll(std::int32_t detents, std::uint64_t n);

    // One zoom step in (detents > 0) or out (< 0), within 0..the largest zoom; the
    // centre becomes `position` (kept inside).
    // Thread: UI
    void change_zoom(std::int32_t detents, std::uint64_t n, double position);

    // The 126 column peaks of the left (channel 0) or right channel; wide columns are
    // thinned to about 256 frames each.
    // Thread: UI
    std::vector<float> column_peaks(const SampleData& sample, int channel) const;
};

// The slice editor's name for the same view.
using SliceView = TrimView;

}  // namespace quill
