// Geometry shared by the waveform views: how many frames a view shows at a zoom,
// where its centre may lie, and the peak of each column.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quill {

struct ViewGeometry {
    double visible = 1.0;  // frames shown: max(n / 2^zoom, columns), then at most n, at least 1
    double column = 1.0;   // frames per column (a fraction)
    double half = 0.5;     // half the visible frames

    // One detent of scrolling moves by four columns, never less than four frames.
    double scroll_step() const noexcept;
};

ViewGeometry view_geometry(std::uint64_t n, int columns, std::int32_t zoom) noexcept;

// The centre limited to [half, max(n - half, half)]; NaN gives half.
double limit_centre(double centre, std::uint64_t n, const ViewGeometry& g) noexcept;

// The largest zoom at which n / 2^zoom still reaches `columns` frames (0 when even
// zoom 1 falls short).
std::int32_t largest_zoom(std::uint64_t n, int columns) noexcept;

// One value per column of the view centred at `centre`: the largest absolute sample
// in the column's frames (NaN ignored, 0 for no frames) times 2^amp_zoom. Column i
// covers floor(start + i × W) up to floor(start + (i + 1) × W), at least one frame,
// cut at the channel's end. With `thin`, a column of m >= 256 frames examines only
// every floor(m / 256)-th frame from its first.
std::vector<float> column_peaks(std::span<const float> channel, double centre, const ViewGeometry& g,
                                int columns, std::int32_t amp_zoom, bool thin);

// The frames [from, to) of one column of a view as column_peaks measures it;
// from == to when the column lies past the channel's end.
struct ColumnSpan {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    bool operator==(const ColumnSpan&) const = default;
};

// The span of each column of the view centred at `centre` over n frames.
std::vector<ColumnSpan> column_spans(std::uint64_t n, double centre, const ViewGeometry& g, int columns);

// The largest absolute sample of a span (NaN ignored, 0 for none), thinned as
// column_peaks does with `thin`. Unthinned, `blocks` (the channel's block_peaks,
// or empty) stand for the whole blocks inside the span: the same value, read
// from at most two partial blocks of frames.
float span_peak(std::span<const float> channel, std::span<const float> blocks, ColumnSpan s, bool thin);

// The largest absolute sample of each block of PEAK_BLOCK frames of a channel
// (NaN ignored, the last block possibly shorter): read once per take, it lets
// a view's columns be measured without reading every frame again.
inline constexpr std::uint64_t PEAK_BLOCK = 256;
std::vector<float> block_peaks(std::span<const float> channel);

// column_peaks without thinning, from the channel and its block_peaks: the
// same values, reading at most two partial blocks of frames per column.
std::vector<float> column_peaks(std::span<const float> channel, std::span<const float> blocks, double centre,
                                const ViewGeometry& g, int columns, std::int32_t amp_zoom);

}  // namespace quill
