#include "sample/view_geometry.hpp"

#include "util/num.hpp"

#include <algorithm>
#include <cmath>

namespace quill {

namespace {

constexpr std::uint64_t THIN_FROM = 256;  // frames per column from which a column is thinned

// Thinned reads are scattered over a long sample and each one misses the
// caches, so the frame PREFETCH reads ahead is asked for early (the next
// column's first frames too: they follow at about the same stride).
constexpr std::uint64_t PREFETCH = 32;

float peak_of(std::span<const float> channel, std::uint64_t from, std::uint64_t to, std::uint64_t stride) {
    const float* x = channel.data();
    const std::uint64_t last = channel.size() - 1;  // the span holds a frame: not empty
    float peak = 0.0f;
    for (std::uint64_t j = from; j < to; j += stride) {
        __builtin_prefetch(x + std::min(j + PREFETCH * stride, last));
        peak = fmax_nan(peak, std::fabs(x[j]));
    }
    return peak;
}

// peak_of every frame: eight running peaks, so the loop vectorises. The largest
// of a set of absolute values with NaN passed over does not depend on the order
// it is taken in, so the result is the same.
float dense_peak(const float* x, std::uint64_t from, std::uint64_t to) {
    constexpr std::uint64_t LANES = 8;
    float lane[LANES] = {};
    std::uint64_t j = from;
    for (; j + LANES <= to; j += LANES) {
        for (std::uint64_t k = 0; k < LANES; ++k) {
            const float v = std::fabs(x[j + k]);
            lane[k] = v > lane[k] ? v : lane[k];  // false for NaN: passed over
        }
    }
    float peak = 0.0f;
    for (; j < to; ++j) {
        const float v = std::fabs(x[j]);
        peak = v > peak ? v : peak;
    }
    for (const float v : lane) peak = v > peak ? v : peak;
    return peak;
}

}  // namespace

double ViewGeometry::scroll_step() const noexcept { return 4.0 * std::max(column, 1.0); }

ViewGeometry view_geometry(std::uint64_t n, int columns, std::int32_t zoom) noexcept {
    const auto frames = static_cast<double>(n);
    const std::int32_t z = clamp_int<std::int32_t>(zoom, 0, 2048);  // beyond that n / 2^z is 0
    double v = std::max(std::ldexp(frames, -z), static_cast<double>(columns));
    v = std::max(std::min(v, frames), 1.0);
    return {v, v / columns, v / 2.0};
}

double limit_centre(double centre, std::uint64_t n, const ViewGeometry& g) noexcept {
    const double hi = std::max(static_cast<double>(n) - g.half, g.half);
    return clamp_nan(centre, g.half, hi);
}

std::int32_t largest_zoom(std::uint64_t n, int columns) noexcept {
    std::int32_t z = 0;
    while (z < 64 && std::ldexp(static_cast<double>(n), -(z + 1)) >= columns) ++z;
    return z;
}

std::vector<ColumnSpan> column_spans(std::uint64_t n, double centre, const ViewGeometry& g, int columns) {
    const double start = centre - g.half;
    std::vector<ColumnSpan> spans(static_cast<std::size_t>(std::max(columns, 0)));
    for (int i = 0; i < columns; ++i) {
        const auto from = sat_cast<std::uint64_t>(std::floor(start + i * g.column));
        std::uint64_t to = sat_cast<std::uint64_t>(std::floor(start + (i + 1) * g.column));
        to = std::min(std::max(to, from + 1), n);
        if (from < to) spans[static_cast<std::size_t>(i)] = {from, to};
    }
    return spans;
}

float span_peak(std::span<const float> channel, std::span<const float> blocks, ColumnSpan s, bool thin) {
    const std::uint64_t to = std::min<std::uint64_t>(s.to, channel.size());
    if (s.from >= to) return 0.0f;
    const std::uint64_t m = to - s.from;
    if (thin && m >= THIN_FROM) return peak_of(channel, s.from, to, m / THIN_FROM);
    // Whole blocks in the middle, single frames at the two ends.
    const std::uint64_t first_block = (s.from + PEAK_BLOCK - 1) / PEAK_BLOCK;
    const std::uint64_t end_block = to / PEAK_BLOCK;
    if (first_block >= end_block || end_block > blocks.size()) return dense_peak(channel.data(), s.from, to);
    float peak = dense_peak(channel.data(), s.from, first_block * PEAK_BLOCK);
    for (std::uint64_t b = first_block; b < end_block; ++b) peak = fmax_nan(peak, blocks[b]);
    return fmax_nan(peak, dense_peak(channel.data(), end_block * PEAK_BLOCK, to));
}

std::vector<float> column_peaks(std::span<const float> channel, double centre, const ViewGeometry& g,
                                int columns, std::int32_t amp_zoom, bool thin) {
    std::vector<float> peaks;
    peaks.reserve(static_cast<std::size_t>(std::max(columns, 0)));
    for (const ColumnSpan& s : column_spans(channel.size(), centre, g, columns))
        peaks.push_back(std::ldexp(span_peak(channel, {}, s, thin), amp_zoom));
    return peaks;
}

std::vector<float> block_peaks(std::span<const float> channel) {
    const std::uint64_t n = channel.size();
    std::vector<float> blocks(static_cast<std::size_t>((n + PEAK_BLOCK - 1) / PEAK_BLOCK), 0.0f);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        blocks[b] = dense_peak(channel.data(), b * PEAK_BLOCK, std::min<std::uint64_t>((b + 1) * PEAK_BLOCK, n));
    }
    return blocks;
}

std::vector<float> column_peaks(std::span<const float> channel, std::span<const float> blocks, double centre,
                                const ViewGeometry& g, int columns, std::int32_t amp_zoom) {
    std::vector<float> peaks;
    peaks.reserve(static_cast<std::size_t>(std::max(columns, 0)));
    for (const ColumnSpan& s : column_spans(channel.size(), centre, g, columns))
        peaks.push_back(std::ldexp(span_peak(channel, blocks, s, false), amp_zoom));
    return peaks;
}

}  // namespace quill
