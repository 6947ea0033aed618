/*
 * Builds a normalised take from recorded channels, lets the user move a zoomable view and two
 * markers over it, and copies out the marked part. convert_channels fills the samples, then the
 * view and its block peaks. View changes derive their geometry from the take's length and the
 * zoom, and limit the centre so that the window stays inside the take.
 */
#include "sample/sampler_view.hpp"

#include "sample/view_geometry.hpp"
#include "util/num.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace quill {

namespace {

constexpr float SILENCE_PEAK = 1e-9f;  // quieter takes are not normalised

// One gain serves both channels, which keeps their balance: with peaks 0.5 left and 0.25 right
// both are doubled, to 1 and 0.5.
void normalise(std::vector<float>& left, std::vector<float>& right) {
    float peak = 0.0f;
    for (const auto* channel : {&left, &right})
        for (const float x : *channel) peak = fmax_nan(peak, std::fabs(x));
    if (!(peak > SILENCE_PEAK)) return;
    const float gain = 1.0f / peak;
    for (auto* channel : {&left, &right})
        for (float& x : *channel) x *= gain;
}

}  // namespace

void SamplerView::scroll(std::int32_t detents) {
    const ViewGeometry g = view_geometry(frames(), COLUMNS, zoom);
    // At zoom 0 the window spans the whole take, so the limit holds the centre in the middle and
    // scrolling has no effect.
    centre = limit_centre(centre + detents * g.scroll_step(), frames(), g);
}

void SamplerView::change_zoom(std::int32_t detents) {
    const std::int32_t step = (detents > 0) - (detents < 0);
    zoom = static_cast<std::int32_t>(
        clamp_int<std::int64_t>(std::int64_t{zoom} + step, 0, largest_zoom(frames(), COLUMNS)));
    // Limited again with the new zoom: zooming out widens the window, which could otherwise reach
    // past an end of the take.
    centre = limit_centre(centre, frames(), view_geometry(frames(), COLUMNS, zoom));
}

void SamplerView::jump_to_marker(int marker) {
    const double at = static_cast<double>(marker == 0 ? start : end);
    // A marker nearer to an end than half the window is shown off centre.
    centre = limit_centre(at, frames(), view_geometry(frames(), COLUMNS, zoom));
}

void SamplerView::move_range(std::int32_t detents) {
    const std::uint64_t n = frames();
    // Capped at `n`, so that n - kept below cannot wrap.
    const std::uint64_t kept = std::min(end > start ? end - start : 0, n);
    const ViewGeometry g = view_geometry(n, COLUMNS, zoom);
    const double moved = std::round(static_cast<double>(start) + detents * std::max(g.column, 1.0));
    // Stopping the start at n - kept preserves the length at the far end: with 1000 frames,
    // markers 100 and 300 moved by 800 become 800 and 1000, not 900 and 1000.
    start = std::min(sat_cast<std::uint64_t>(moved), n - kept);
    end = start + kept;
}

std::vector<float> SamplerView::column_peaks(int channel) const {
    static const std::vector<float> none;
    const std::vector<float>& data = !take ? none : channel == 0 ? take->left : take->right;
    const ViewGeometry g = view_geometry(frames(), COLUMNS, zoom);
    return quill::column_peaks(data, limit_centre(centre, frames(), g), g, COLUMNS, amp_zoom, false);
}

std::shared_ptr<const TakePeaks> take_peaks(const SharedSample& take) {
    auto peaks = std::make_shared<TakePeaks>();
    // Without a take the result is an empty object, not a null pointer.
    if (!take) return peaks;
    peaks->take = take;
    peaks->left = block_peaks(take->left);
    peaks->right = block_peaks(take->right);
    return peaks;
}

SamplerView convert_channels(std::span<const float> left, std::span<const float> right,
                             RecordChannels mode, std::int32_t sample_rate) {
    // Both channels of a sample have the same length: a longer channel is cut.
    const std::size_t n = mode == RecordChannels::MonoL   ? left.size()
                          : mode == RecordChannels::MonoR ? right.size()
                                                          : std::min(left.size(), right.size());
    auto take = std::make_shared<SampleData>();
    take->name = "RECORDING";
    switch (mode) {
    case RecordChannels::MonoL:
        take->left.assign(left.begin(), left.begin() + n);
        // Mono takes still fill both channels, as a sample's two channels must have equal length.
        take->right = take->left;
        break;
    case RecordChannels::MonoR:
        take->left.assign(right.begin(), right.begin() + n);
        take->right = take->left;
        break;
    case RecordChannels::MonoLR:
        take->left.resize(n);
        for (std::size_t i = 0; i < n; ++i) take->left[i] = (left[i] + right[i]) * 0.5f;
        take->right = take->left;
        break;
    case RecordChannels::StereoLR:
    default:
        take->left.assign(left.begin(), left.begin() + n);
        take->right.assign(right.begin(), right.begin() + n);
        break;
    }
    // Must precede the block peaks below, which would otherwise describe the levels before the
    // gain.
    normalise(take->left, take->right);

    SamplerView view;
    view.end = n;
    view.centre = limit_centre(static_cast<double>(n) * 0.5, n, view_geometry(n, SamplerView::COLUMNS, 0));
    view.sample_rate = sample_rate;
    view.stereo = mode == RecordChannels::StereoLR;
    view.take = std::move(take);
    // Made from view.take, since the local pointer was emptied by the move above.
    view.peaks = take_peaks(view.take);
    return view;
}

TakeChannels take_recorded_range(const SamplerView& view) {
    TakeChannels out;
    if (!view.take) return out;
    // An end marker past the take is cut to its length; a start at or beyond that yields empty
    // channels.
    const std::uint64_t to = std::min<std::uint64_t>(view.end, view.frames());
    if (view.start >= to) return out;
    const auto from = static_cast<std::ptrdiff_t>(view.start);
    const auto until = static_cast<std::ptrdiff_t>(to);
    out.left.assign(view.take->left.begin() + from, view.take->left.begin() + until);
    out.right.assign(view.take->right.begin() + from, view.take->right.begin() + until);
    return out;
}

}  // namespace quill
