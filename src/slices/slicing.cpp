/*
 * Cuts a sample into slices and works out which frames a slice number or note plays. Detection
 * turns blocks of frames into levels in dB, ranks the sudden rises, moves them back to zero
 * crossings, drops those too close to a point already taken and cuts between the rest. Samples
 * that detection cannot use are divided equally instead. Playback range and grid position share
 * one index rule, so both pick the same slice for the same count.
 */
#include "slices/slicing.hpp"

#include "util/num.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quill {

namespace {

constexpr std::uint64_t ENERGY_BLOCK = 256;
constexpr std::uint64_t MIN_DETECT_FRAMES = 1024;
constexpr float MIN_RISE_DB = 6.0f;
constexpr float FLOOR_BELOW_LOUDEST = 0.0001f;  // 40 dB
constexpr std::uint64_t MIN_SLICE_GAP = 2047;   // frames; closer points are skipped

std::uint32_t frame_u32(std::uint64_t v) { return narrow_clamp<std::uint32_t>(v); }

// Frames present in both channels, so that indexing left and right together stays in bounds.
std::size_t frame_count(const SampleData& s) { return std::min(s.left.size(), s.right.size()); }

// Mean energy of each whole block of 256 frames (a partial last block is ignored).
std::vector<float> block_energies(const SampleData& s) {
    std::vector<float> energy(frame_count(s) / ENERGY_BLOCK);
    for (std::size_t b = 0; b < energy.size(); ++b) {
        double sum = 0.0;
        for (std::size_t j = b * ENERGY_BLOCK; j < (b + 1) * ENERGY_BLOCK; ++j)
            sum += static_cast<double>(s.left[j]) * s.left[j] + static_cast<double>(s.right[j]) * s.right[j];
        energy[b] = static_cast<float>(sum / static_cast<double>(ENERGY_BLOCK));
    }
    return energy;
}

struct Rise {
    float db;
    std::size_t block;
};

// Blocks whose level rises by at least 6 dB over the previous block, more than the
// rise before and no less than the rise after: the strongest first, equal rises in
// block order.
std::vector<Rise> transient_blocks(const std::vector<float>& level) {
    constexpr float LOWEST = std::numeric_limits<float>::lowest();
    const auto rise = [&](std::size_t b) { return level[b] - level[b - 1]; };
    std::vector<Rise> found;
    for (std::size_t b = 1; b < level.size(); ++b) {
        const float u = rise(b);
        const float before = b >= 2 ? rise(b - 1) : LOWEST;
        const float after = b + 1 < level.size() ? rise(b + 1) : LOWEST;
        // The uneven comparisons take a run of equal rises once, at its first block: rises of 10
        // and 10 dB report the first.
        if (u >= MIN_RISE_DB && u > before && u >= after) found.push_back({u, b});
    }
    // Detection stops when it has enough points, so this order decides which transients survive;
    // stability lets the earlier of two equal rises win.
    std::stable_sort(found.begin(), found.end(), [](const Rise& a, const Rise& b) { return a.db > b.db; });
    return found;
}

// Needs j >= 1, as it reads the frame before. A change from -0.2 to 0.1 counts at the later frame.
bool is_zero_crossing(const SampleData& s, std::size_t j) {
    const float here = s.left[j] + s.right[j];
    const float before = s.left[j - 1] + s.right[j - 1];
    return here == 0.0f || (here < 0.0f) != (before < 0.0f);
}

// Needs ascending, distinct points; the last slice runs to n.
std::vector<Slice> slices_between(const std::vector<std::uint64_t>& points, std::uint64_t n) {
    std::vector<Slice> out;
    for (std::size_t m = 0; m < points.size(); ++m) {
        const std::uint64_t end = m + 1 < points.size() ? points[m + 1] : n;
        out.push_back({frame_u32(points[m]), frame_u32(end), frame_u32(points[m])});
    }
    return out;
}

// Slice index from a 1-based slice number, or from the note when the number is below 1.
std::int64_t slice_index(std::int32_t slice_number, std::int32_t note, std::int64_t count) {
    // With 8 slices, number 9 wraps to index 0, and note 11 gives -1, which wraps to index 7. The
    // count must be at least 1.
    if (slice_number >= 1) return (std::int64_t{slice_number} - 1) % count;
    return euclid_mod(std::int64_t{note} - 12, count);
}

}  // namespace

std::vector<Slice> equal_slices(std::uint64_t n, std::uint32_t k) {
    std::vector<Slice> out;
    for (std::uint64_t i = 0; i < k; ++i) {
        // Multiplying before dividing spreads the remainder and makes neighbours meet exactly: 10
        // frames in 4 slices start at 0, 2, 5 and 7.
        const std::uint64_t start = i * n / k;
        const std::uint64_t end = (i + 1) * n / k;
        if (start < end) out.push_back({frame_u32(start), frame_u32(end), frame_u32(start)});
    }
    return out;
}

std::vector<Slice> detect_slices(const SampleData& sample, std::uint32_t requested) {
    const auto k = static_cast<std::uint32_t>(clamp_int<std::int64_t>(requested, 1, MAX_DETECTED_SLICES));
    const std::uint64_t n = frame_count(sample);
    if (n < MIN_DETECT_FRAMES || requested <= 1) return equal_slices(n, k);

    std::vector<float> level = block_energies(sample);
    float loudest = std::numeric_limits<float>::quiet_NaN();
    for (const float e : level) loudest = fmax_nan(loudest, e);
    // Written as a negation so that a NaN loudest also ends here, since comparisons with NaN are
    // false.
    if (!(loudest > 0.0f)) return equal_slices(n, k);
    // The floor keeps silent blocks finite: with a loudest energy of 1 they read -40 dB, where
    // log10(0) would give minus infinity and make the differences between blocks useless.
    for (float& e : level) e = 10.0f * std::log10(fmax_nan(e, loudest * FLOOR_BELOW_LOUDEST));

    // The fixed point at 0 counts towards k, so at most k - 1 transients are added.
    std::vector<std::uint64_t> points{0};
    for (const Rise& r : transient_blocks(level)) {
        if (points.size() >= k) break;
        const std::uint64_t p = std::min<std::uint64_t>(n - 1, r.block * ENERGY_BLOCK);
        const std::uint64_t at = nearest_zero_crossing(sample, p, -1);
        // Tested after the move to a zero crossing, which can bring points together. Beside a
        // point at 5000, 7047 is dropped and 7048 kept. A dropped candidate leaves its place to a
        // weaker one, so the result may hold fewer than k slices.
        const bool too_close = std::any_of(points.begin(), points.end(), [&](std::uint64_t q) {
            return (at > q ? at - q : q - at) <= MIN_SLICE_GAP;
        });
        if (!too_close) points.push_back(at);
    }
    // Points were added by strength, but slices_between needs them in time order.
    std::sort(points.begin(), points.end());
    return slices_between(points, n);
}

SliceRange slice_range(std::span<const Slice> slices, std::int32_t slice_number, std::int32_t span,
                       std::int32_t note, std::uint64_t n) noexcept {
    if (slices.empty()) return {0, n, 0};
    const auto count = static_cast<std::int64_t>(slices.size());
    const std::int64_t first = slice_index(slice_number, note, count);
    // A span does not wrap: with 8 slices, first = 6 and span 4 stop at index 7.
    const std::int64_t last = std::min(count - 1, first + std::max<std::int64_t>(span, 1) - 1);
    const Slice& from = slices[static_cast<std::size_t>(first)];
    const Slice& to = slices[static_cast<std::size_t>(last)];
    SliceRange r;
    // Slices may reach past the sample: 1200..1500 with n = 1000 becomes the empty range
    // 1000..1000, with its loop there too.
    r.start = std::min<std::uint64_t>(from.start, n);
    r.end = std::max(std::min<std::uint64_t>(to.end, n), r.start);
    r.loop = clamp_int<std::uint64_t>(from.loop, r.start, r.end);
    return r;
}

std::pair<double, double> grid_slice_fraction(std::int32_t slice_number, std::int32_t span,
                                              std::int64_t count, std::int32_t note) {
    const std::int64_t c = clamp_int<std::int64_t>(count, 1, MAX_DETECTED_SLICES);
    const auto g = static_cast<double>(slice_index(slice_number, note, c));
    const auto s = static_cast<double>(clamp_int<std::int32_t>(span, 1, MAX_DETECTED_SLICES));
    const auto cols = static_cast<double>(c);
    // Slice 5 with span 2 of 16 columns gives (0.25, 0.375).
    return {g / cols, std::min(1.0, (g + s) / cols)};
}

std::uint64_t nearest_zero_crossing(const SampleData& sample, std::uint64_t position, int direction) {
    const std::uint64_t n = frame_count(sample);
    if (n < 2) return std::min(n, position);
    const std::uint64_t p = std::min(n - 1, position);
    if (direction < 0) {
        // Counts p itself among the 48000 frames searched. Stopping at 1 leaves out frame 0, which
        // has no frame before it, and keeps the unsigned j from wrapping below zero.
        const std::uint64_t lowest = p > ZERO_CROSSING_REACH ? p - (ZERO_CROSSING_REACH - 1) : 1;
        for (std::uint64_t j = p; j >= lowest && j >= 1; --j)
            if (is_zero_crossing(sample, j)) return j;
    } else {
        const std::uint64_t end = std::min(n, p + ZERO_CROSSING_REACH);
        for (std::uint64_t j = std::max<std::uint64_t>(p, 1); j < end; ++j)
            if (is_zero_crossing(sample, j)) return j;
    }
    return p;
}

}  // namespace quill
