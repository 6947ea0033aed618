/*
 * Computes a view's column peaks by matching its frame spans against those of the previous call
 * and reading the sample only for spans that have no match. Peaks are stored before amplitude
 * zoom, so a change of zoom alone rescales them without touching the sample. The spans and raw
 * peaks of one call are the lookup table of the next.
 */
#include "sample/column_peak_memo.hpp"

#include <cmath>

namespace quill {

std::span<const float> ColumnPeakMemo::peaks(const SharedSample& sample, int channel, std::span<const float> blocks,
                                             double centre, const ViewGeometry& g, int columns,
                                             std::int32_t amp_zoom, bool thin) {
    const std::span<const float> data = !sample ? std::span<const float>{}
                                        : channel == 0 ? std::span<const float>(sample->left)
                                                       : std::span<const float>(sample->right);
    const bool same = same_sample(sample_, sample) && channel_ == channel && thin_ == thin;
    std::vector<ColumnSpan> spans = column_spans(data.size(), centre, g, columns);
    // Reset before the early return, so that a still view reports 0 columns read.
    read_ = 0;
    if (same && amp_zoom == amp_zoom_ && spans == spans_) return out_;  // a still view
    std::vector<float> raw(spans.size(), 0.0f);
    // Both lists run left to right (empty spans only at their ends).
    std::size_t j = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const ColumnSpan s = spans[i];
        if (s.from >= s.to) continue;
        bool kept = false;
        if (same) {
            while (j < spans_.size() && spans_[j].from < s.from) ++j;
            // Several columns may start at the same frame, so k scans that group while j stays at
            // its start for the next column. With old spans 0-4, 4-8, 8-12 and new ones 4-8, 8-12,
            // 12-16, two peaks are copied and one is read.
            for (std::size_t k = j; k < spans_.size() && spans_[k].from == s.from; ++k) {
                if (spans_[k].to == s.to) {
                    raw[i] = raw_[k];
                    kept = true;
                    break;
                }
            }
        }
        if (!kept) {
            raw[i] = span_peak(data, blocks, s, thin);
            ++read_;
        }
    }
    out_.resize(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) out_[i] = std::ldexp(raw[i], amp_zoom);
    // Replaced only now, because the loop above still looks up the old spans_ and raw_, which
    // share their indices.
    spans_ = std::move(spans);
    raw_ = std::move(raw);
    sample_ = sample;
    channel_ = channel;
    thin_ = thin;
    amp_zoom_ = amp_zoom;
    return out_;
}

}  // namespace quill
