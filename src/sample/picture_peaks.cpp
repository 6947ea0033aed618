/*
 * Reduces a sample to a fixed number of column peaks and keeps the result per thread, keyed by the
 * sample's address. A lookup counts only if the entry's weak pointer still refers to the same
 * living sample; otherwise the peaks are read anew. Entries of dead samples are dropped on a miss
 * and on each bulk fill.
 */
#include "sample/picture_peaks.hpp"

#include "sample/column_peak_memo.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace quill {

namespace {

constexpr std::uint64_t PEAK_READS = 512;  // a column reads fewer than twice this many frames

// The peak of |left| and |right| over every h-th frame of [a, b); NaN frames
// are passed over (a comparison with NaN is false).
float column_peak(const SampleData& s, std::uint64_t a, std::uint64_t b) noexcept {
    const std::uint64_t n = b - a;
    // The stride bounds the cost of long columns: 1023 frames give h = 1 and 1023 reads, 1300 give
    // h = 2 and 650 reads.
    const std::uint64_t h = n >= PEAK_READS ? n / PEAK_READS : 1;
    const float* left = s.left.data();
    const float* right = s.right.data();
    const std::uint64_t both = std::min<std::uint64_t>(b, s.right.size());  // a shorter right channel ends early
    float peak = 0.0f;
    std::uint64_t i = a;
    for (; i < both; i += h) {
        const float l = std::fabs(left[i]);
        const float r = std::fabs(right[i]);
        peak = l > peak ? l : peak;
        peak = r > peak ? r : peak;
    }
    // Goes on from the same i, so the stride keeps its phase where the right channel ends.
    for (; i < b; i += h) {
        const float l = std::fabs(left[i]);
        peak = l > peak ? l : peak;
    }
    return peak;
}

// The weak pointer lets the sample be freed while its peaks are still kept.
struct KeptPeaks {
    std::weak_ptr<const SampleData> sample;
    PicturePeaks peaks{};
};

std::unordered_map<const SampleData*, KeptPeaks>& kept_peaks() {
    thread_local std::unordered_map<const SampleData*, KeptPeaks> kept;
    return kept;
}

const KeptPeaks* find_kept(const SharedSample& s) {
    const auto& kept = kept_peaks();
    const auto it = kept.find(s.get());
    return it != kept.end() && same_sample(it->second.sample, s) ? &it->second : nullptr;
}

}  // namespace

PicturePeaks read_picture_peaks(const SampleData& s) {
    const std::uint64_t frames = s.left.size();
    PicturePeaks peaks{};
    for (int c = 0; c < PICTURE_COLUMNS; ++c) {
        const std::uint64_t a = static_cast<std::uint64_t>(c) * frames / PICTURE_COLUMNS;
        // With fewer frames than columns the two bounds can coincide; a + 1 then makes the column
        // read one frame, which neighbours may repeat. The outer min leaves an empty sample with a
        // == b, hence peak 0.
        const std::uint64_t b =
            std::min(std::max(static_cast<std::uint64_t>(c + 1) * frames / PICTURE_COLUMNS, a + 1), frames);
        peaks[static_cast<std::size_t>(c)] = a < b ? column_peak(s, a, b) : 0.0f;
    }
    return peaks;
}

// `s` must not be null, as a miss dereferences it. The reference stays valid on this thread while
// the sample lives: map growth does not move elements, and only expired entries are erased.
const PicturePeaks& picture_peaks(const SharedSample& s) {
    if (const KeptPeaks* k = find_kept(s)) return k->peaks;
    auto& kept = kept_peaks();
    std::erase_if(kept, [](const auto& entry) { return entry.second.sample.expired(); });
    KeptPeaks& k = kept[s.get()];
    k = {s, read_picture_peaks(*s)};
    return k.peaks;
}

void keep_picture_peaks(const DecodedSamples& samples) {
    auto& kept = kept_peaks();
    std::erase_if(kept, [](const auto& entry) { return entry.second.sample.expired(); });
    for (const SharedSample& s : samples) {
        // A sample listed twice is read once, since the second pass finds the first one's entry.
        if (!s || find_kept(s)) continue;
        kept[s.get()] = {s, read_picture_peaks(*s)};
    }
}

}  // namespace quill
