// The column peaks of the last view drawn of one channel of a sample. A view
// that moves keeps the peak of every column whose frames it still covers and
// reads only the others (a scroll of four columns reads four); a new sample,
// channel or reading reads them all. The values are always column_peaks'.
#pragma once

#include "model/sample_source.hpp"
#include "sample/view_geometry.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quill {

// Whether `kept` still refers to the living sample `s`. A weak pointer holds the
// sample's control block, so no sample made later can pass for it, even at the
// same address.
inline bool same_sample(const std::weak_ptr<const SampleData>& kept, const SharedSample& s) noexcept {
    return s && !kept.expired() && !kept.owner_before(s) && !s.owner_before(kept);
}

class ColumnPeakMemo {
public:
    // The peaks of channel 0 (left) or 1 (right) of `sample` (none: all 0) in the
    // view centred at `centre` (already limited), each times 2^amp_zoom, as
    // column_peaks gives them. `blocks` are that channel's block_peaks, or empty;
    // they speed up unthinned columns only. The span lives until the next call.
    // Thread: UI
    std::span<const float> peaks(const SharedSample& sample, int channel, std::span<const float> blocks,
                                 double centre, const ViewGeometry& g, int columns, std::int32_t amp_zoom,
                                 bool thin);

    // How many columns the last call read from the sample.
    int columns_read() const noexcept { return read_; }

private:
    std::weak_ptr<const SampleData> sample_;
    int channel_ = -1;
    bool thin_ = false;
    std::int32_t amp_zoom_ = 0;
    std::vector<ColumnSpan> spans_;  // of the last view
    std::vector<float> raw_;         // their peaks before the amplitude zoom
    std::vector<float> out_;
    int read_ = 0;
};

}  // namespace quill
