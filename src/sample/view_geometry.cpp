#include "sample/view_geometry.hpp"

#include "util/num.hpp"

#include <algorithm>
#include <cmath>

namespace quill {

namespace {

constexpr std::uint64_t THIN_FROM = 256;  // frames per column from which a column is thinned

float peak_of(std::span<const float> channel, std::uint64_t from, std::uint64_t to, std::uint64_t stride) {
    float peak = 0.0f;
    for (std::uint64_t j = from; j < to; j += stride) peak = fmax_nan(peak, std::fabs(channel[j]));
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

std::vector<float> column_peaks(std::span<const float> channel, double centre, const ViewGeometry& g,
                                int columns, std::int32_t amp_zoom, bool thin) {
    const std::uint64_t n = channel.size();
    const double start = centre - g.half;
    std::vector<float> peaks(static_cast<std::size_t>(columns), 0.0f);
    for (int i = 0; i < columns; ++i) {
        const auto from = sat_cast<std::uint64_t>(std::floor(start + i * g.column));
        std::uint64_t to = sat_cast<std::uint64_t>(std::floor(start + (i + 1) * g.column));
        to = std::min(std::max(to, from + 1), n);
        if (from >= to) continue;
        const std::uint64_t m = to - from;
        const std::uint64_t stride = thin && m >= THIN_FROM ? m / THIN_FROM : 1;
        peaks[static_cast<std::size_t>(i)] = std::ldexp(peak_of(channel, from, to, stride), amp_zoom);
    }
    return peaks;
}

std::vector<float> block_peaks(std::span<const float> channel) {
    const std::uint64_t n = channel.size();
    std::vector<float> blocks(static_cast<std::size_t>((n + PEAK_BLOCK - 1) / PEAK_BLOCK), 0.0f);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        blocks[b] = peak_of(channel, b * PEAK_BLOCK, std::min<std::uint64_t>((b + 1) * PEAK_BLOCK, n), 1);
    }
    return blocks;
}

std::vector<float> column_peaks(std::span<const float> channel, std::span<const float> blocks, double centre,
                                const ViewGeometry& g, int columns, std::int32_t amp_zoom) {
    const std::uint64_t n = channel.size();
    const double start = centre - g.half;
    std::vector<float> peaks(static_cast<std::size_t>(columns), 0.0f);
    for (int i = 0; i < columns; ++i) {
        const auto from = sat_cast<std::uint64_t>(std::floor(start + i * g.column));
        std::uint64_t to = sat_cast<std::uint64_t>(std::floor(start + (i + 1) * g.column));
        to = std::min(std::max(to, from + 1), n);
        if (from >= to) continue;
        // Whole blocks in the middle, single frames at the two ends.
        const std::uint64_t first_block = (from + PEAK_BLOCK - 1) / PEAK_BLOCK;
        const std::uint64_t end_block = to / PEAK_BLOCK;
        float peak = 0.0f;
        if (first_block < end_block && end_block <= blocks.size()) {
            peak = peak_of(channel, from, first_block * PEAK_BLOCK, 1);
            for (std::uint64_t b = first_block; b < end_block; ++b) peak = fmax_nan(peak, blocks[b]);
            peak = fmax_nan(peak, peak_of(channel, end_block * PEAK_BLOCK, to, 1));
        } else {
            peak = peak_of(channel, from, to, 1);
        }
        peaks[static_cast<std::size_t>(i)] = std::ldexp(peak, amp_zoom);
    }
    return peaks;
}

}  // namespace quill
