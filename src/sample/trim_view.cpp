/*
 * Moves and zooms a waveform window over a sample it does not hold: callers pass the frame count
 * or the sample each time, and the centre is limited to it.
 */
#include "sample/trim_view.hpp"

#include "sample/view_geometry.hpp"
#include "util/num.hpp"

namespace quill {

void TrimView::scroll(std::int32_t detents, std::uint64_t n) {
    const ViewGeometry g = view_geometry(n, COLUMNS, zoom);
    centre = limit_centre(centre + detents * g.scroll_step(), n, g);
}

void TrimView::change_zoom(std::int32_t detents, std::uint64_t n, double at) {
    // Only the direction counts: 5 detents still zoom by one step.
    const std::int32_t step = (detents > 0) - (detents < 0);
    zoom = clamp_int<std::int64_t>(std::int64_t{zoom} + step, 0, largest_zoom(n, COLUMNS));
    centre = limit_centre(at, n, view_geometry(n, COLUMNS, zoom));
}

std::vector<float> TrimView::column_peaks(const SampleData& sample, int channel) const {
    const std::vector<float>& data = channel == 0 ? sample.left : sample.right;
    const std::uint64_t n = sample.left.size();
    const ViewGeometry g = view_geometry(n, COLUMNS, zoom);
    // The centre is limited again here, as the stored one may come from a sample of another
    // length.
    return quill::column_peaks(data, limit_centre(centre, n, g), g, COLUMNS, amp_zoom, true);
}

}  // namespace quill
