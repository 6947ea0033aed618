/*
 * Compares remembered column peaks with a plain reading of the same frames, and counts how many
 * columns a view change makes the memo read. A view's zoom and centre go through view_geometry and
 * limit_centre into ColumnPeakMemo::peaks, which returns one peak for each column. The memo
 * carries state from call to call, so the tests keep one memo through a series of moves; a new one
 * for each check would miss stale columns. The last tests cover the peak of a single span and the
 * block peaks stored with a recorded take.
 */
#include "sample/column_peak_memo.hpp"
#include "sample/sampler_view.hpp"
#include "sample/trim_view.hpp"
#include "sample/view_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace quill {
namespace {

// The column peaks as the views define them, read plainly frame by frame.
std::vector<float> plain_peaks(const std::vector<float>& ch, double centre, const ViewGeometry& g, int columns,
                               std::int32_t amp_zoom, bool thin) {
    // Columns that hold no frame keep this 0.
    std::vector<float> out(static_cast<std::size_t>(columns), 0.0f);
    const double start = centre - g.half;
    for (int i = 0; i < columns; ++i) {
        // A column's right edge is computed like the left edge of the next, so neighbours leave no
        // gap even when g.column is a fraction.
        const double a = std::floor(start + i * g.column);
        const double b = std::floor(start + (i + 1) * g.column);
        // The limits come before the cast because converting a double outside the 64-bit range is
        // undefined; 1.8e19 lies just below 2^64.
        const std::uint64_t from = a <= 0 ? 0 : a >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(a);
        std::uint64_t to = b <= 0 ? 0 : b >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(b);
        // Zoomed in below one frame per column, both edges can fall on the same frame, and the
        // column still shows that frame. At UINT64_MAX the sum wraps to 0 and changes nothing; the
        // cut to the channel size then empties the column.
        if (to < from + 1) to = from + 1;
        if (to > ch.size()) to = ch.size();
        if (from >= to) continue;
        // A thinned column of 1000 frames takes steps of 1000 / 256 = 3 and reads 334 of them;
        // below 512 frames the step is 1.
        const std::uint64_t k = thin && to - from >= 256 ? (to - from) / 256 : 1;
        float peak = 0.0f;
        // A NaN fails the comparison, so it leaves the peak as it was.
        for (std::uint64_t j = from; j < to; j += k)
            if (std::fabs(ch[j]) > peak) peak = std::fabs(ch[j]);
        out[static_cast<std::size_t>(i)] = std::ldexp(peak, amp_zoom);
    }
    return out;
}

// Noise with loud frames on block edges, negative peaks and a NaN.
SharedSample noise(std::size_t n, std::uint32_t seed) {
    // The generator is a xorshift, which would stay at 0 for ever from a seed of 0, so callers
    // pass another value. The same seed gives the same noise again.
    auto s = std::make_shared<SampleData>();
    std::uint32_t x = seed;
    for (std::size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Dividing a signed 32-bit value by 2^32 keeps the noise within -0.5 to 0.5, below the
        // loud frames set afterwards.
        const float v = static_cast<float>(static_cast<std::int32_t>(x)) / 4294967296.0f;
        s->left.push_back(v);
        s->right.push_back(-0.5f * v);
    }
    for (std::size_t i = 255; i < n; i += 256) s->left[i] = i % 3 == 0 ? -0.9f : 0.8f;
    for (std::size_t i = 0; i < n; i += 1000) s->right[i] = 0.7f;
    if (n > 300) s->left[300] = std::numeric_limits<float>::quiet_NaN();
    return s;
}

TEST(ColumnPeakMemo, MovingAndZoomingViewsGiveThePlainPeaks) {
    // Odd lengths down to one and two frames; thinned (slice editor) and whole
    // (take) readings, with and without block peaks; every zoom, scrolls both
    // ways, the two ends, NaN and centres far outside the sample.
    for (const std::size_t n : {0u, 1u, 2u, 3u, 125u, 126u, 255u, 257u, 5000u, 70001u}) {
        const SharedSample s = noise(n, 2463534242u + static_cast<std::uint32_t>(n));
        const std::vector<float> blocks = block_peaks(s->left);
        for (const bool thin : {true, false}) {
            const int columns = thin ? TrimView::COLUMNS : SamplerView::COLUMNS;
            // One memo per channel lives through all zooms and scrolls of a reading mode, so
            // columns kept from an earlier view are put to the test.
            ColumnPeakMemo memo[2];
            TrimView v;
            const auto check = [&](const char* what) {
                const ViewGeometry g = view_geometry(n, columns, v.zoom);
                const double c = limit_centre(v.centre, n, g);
                for (int ch = 0; ch < 2; ++ch) {
                    // Block peaks were made from the left channel and cover every frame, so they
                    // go with neither the right channel nor a thinned reading, which skips frames.
                    // Even zooms use them and odd ones do not.
                    const std::span<const float> b = ch == 0 && !thin && v.zoom % 2 == 0 ? std::span<const float>(blocks)
                                                                                        : std::span<const float>();
                    const auto got = memo[ch].peaks(s, ch, b, c, g, columns, v.amp_zoom, thin);
                    // A failed ASSERT leaves just this lambda, so the later checks still run.
                    ASSERT_EQ(std::vector<float>(got.begin(), got.end()),
                              plain_peaks(ch == 0 ? s->left : s->right, c, g, columns, v.amp_zoom, thin))
                        << n << " frames, zoom " << v.zoom << ", centre " << v.centre << ", channel " << ch
                        << ", thin " << thin << ": " << what;
                }
            };
            for (std::int32_t zoom = 0; zoom <= largest_zoom(n, columns) + 1; ++zoom) {
                // change_zoom moves the centre about a point a third of the way in; the zoom is
                // then set outright, so the loop also reaches one level past the largest.
                v.change_zoom(zoom == 0 ? -1 : 1, n, n / 3.0);
                v.zoom = zoom;
                check("zoomed");
                for (const std::int32_t d : {1, 1, 3, -1, -7, 2}) {
                    v.scroll(d, n);
                    check("scrolled");
                }
                v.amp_zoom = (v.amp_zoom + 1) % 4;
                check("amplitude zoom");
                // NaN comes last, so the next zoom step starts from a centre that is no number.
                for (const double c : {0.0, static_cast<double>(n), std::numeric_limits<double>::quiet_NaN()}) {
                    v.centre = c;
                    check("at an end");
                }
            }
            // Views past either end of the sample: empty columns, nothing read.
            for (const double c : {-1e12, 1e12, 1e30}) {
                // These centres skip limit_centre, so peaks itself has to cope with them; 1e30
                // does not even fit a 64-bit integer.
                const ViewGeometry g = view_geometry(n, columns, 0);
                const auto got = memo[0].peaks(s, 0, {}, c, g, columns, 0, thin);
                EXPECT_EQ(std::vector<float>(got.begin(), got.end()), plain_peaks(s->left, c, g, columns, 0, thin));
            }
        }
    }
}

TEST(ColumnPeakMemo, AScrollReadsOnlyTheColumnsThatCameIntoView) {
    const std::size_t n = 300007;
    const SharedSample s = noise(n, 99u);
    ColumnPeakMemo memo;
    TrimView v;
    v.zoom = 2;
    v.centre = n / 2.0;
    const auto read = [&] {
        const ViewGeometry g = view_geometry(n, TrimView::COLUMNS, v.zoom);
        memo.peaks(s, 0, {}, limit_centre(v.centre, n, g), g, TrimView::COLUMNS, v.amp_zoom, true);
        // The count is that of the last call, not a running total: a second look at the same view
        // gives 0.
        return memo.columns_read();
    };
    EXPECT_EQ(read(), TrimView::COLUMNS);
    EXPECT_EQ(read(), 0);  // still
    v.scroll(1, n);
    EXPECT_LE(read(), 6);  // four columns, give or take a rounding at a column edge
    v.amp_zoom = 3;
    // Amplitude zoom scales peaks already read, while a new zoom below changes the width of the
    // columns and makes them all stale.
    EXPECT_EQ(read(), 0);
    v.zoom = 3;
    EXPECT_EQ(read(), TrimView::COLUMNS);
}

TEST(ColumnPeakMemo, AnotherSampleOrChannelIsReadAgain) {
    // A sample freed and another made in its place may get the same address.
    ColumnPeakMemo memo;
    const ViewGeometry g = view_geometry(1000, 126, 0);
    const auto peaks_of = [&](const SharedSample& s, int ch) {
        const auto p = memo.peaks(s, ch, {}, 500.0, g, 126, 0, true);
        return std::vector<float>(p.begin(), p.end());
    };
    // With new instead of make_shared the sample has its own block of memory, which is given back
    // at reset even if a weak pointer remains, so its address can be used again.
    SharedSample a(new SampleData{std::vector<float>(1000, 0.25f), std::vector<float>(1000, 0.5f), "a"});
    EXPECT_EQ(peaks_of(a, 0), std::vector<float>(126, 0.25f));
    EXPECT_EQ(peaks_of(a, 1), std::vector<float>(126, 0.5f));
    a.reset();
    const SharedSample b(new SampleData{std::vector<float>(1000, 0.75f), std::vector<float>(1000, 1.0f), "b"});
    // Channel 1 was also the last one read from a, so the sample is all that differs.
    EXPECT_EQ(peaks_of(b, 1), std::vector<float>(126, 1.0f));
    EXPECT_EQ(peaks_of(nullptr, 1), std::vector<float>(126, 0.0f));
}

TEST(ColumnPeakMemo, SpansOutsideTheChannelHaveNoPeak) {
    const std::vector<float> ch = {0.5f, -1.0f, 0.25f};
    EXPECT_EQ(span_peak(ch, {}, {2, 1}, false), 0.0f);  // reversed
    EXPECT_EQ(span_peak(ch, {}, {3, 9}, true), 0.0f);   // past the end
    // Frames 1 and 2 remain, and the peak is an absolute value: -1.0 counts as 1.0.
    EXPECT_EQ(span_peak(ch, {}, {1, 9}, false), 1.0f);  // cut at the end
}

TEST(TakePeaks, MadeWithTheTakeAndOnlyForIt) {
    std::vector<float> left(70001), right(70001);
    for (std::size_t i = 0; i < left.size(); ++i) {
        // The level climbs from 0 again every 700 frames, so the block peaks differ along the
        // take.
        left[i] = std::sin(static_cast<float>(i) * 0.01f) * static_cast<float>(i % 700) / 700.0f;
        right[i] = 0.3f * left[i];
    }
    const SamplerView v = convert_channels(left, right, RecordChannels::StereoLR, 48000);
    ASSERT_TRUE(v.peaks);
    EXPECT_TRUE(v.peaks->of(v.take));
    EXPECT_EQ(v.peaks->left, block_peaks(v.take->left));  // of the normalised take
    EXPECT_EQ(v.peaks->right, block_peaks(v.take->right));
    const SamplerView other = convert_channels(left, right, RecordChannels::StereoLR, 48000);
    // The same input makes an equal take, but peaks belong to one take object and not to its
    // contents.
    EXPECT_FALSE(v.peaks->of(other.take));
    EXPECT_FALSE(v.peaks->of(nullptr));
    EXPECT_TRUE(take_peaks(nullptr)->left.empty());
}

}  // namespace
}  // namespace quill
