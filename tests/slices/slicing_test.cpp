#include "slices/slicing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quill {
namespace {

SampleData silence(std::size_t n) {
    SampleData s;
    s.left.assign(n, 0.0f);
    s.right.assign(n, 0.0f);
    return s;
}

// A quiet square wave (sign changes every 24 frames) with a 500-frame burst of
// `level` starting at each given frame.
SampleData with_bursts(std::size_t n, const std::vector<std::pair<std::size_t, float>>& bursts) {
    SampleData s = silence(n);
    for (std::size_t j = 0; j < n; ++j) s.left[j] = s.right[j] = (j / 24 % 2 ? 0.001f : -0.001f);
    for (const auto& [at, level] : bursts)
        for (std::size_t j = at; j < std::min(n, at + 500); ++j)
            s.left[j] = s.right[j] = (j / 24 % 2 ? level : -level);
    return s;
}

TEST(EqualSlices, DividesWithIntegerArithmeticAndDropsEmptySlices) {
    EXPECT_EQ(equal_slices(10, 4), (std::vector<Slice>{{0, 2, 0}, {2, 5, 2}, {5, 7, 5}, {7, 10, 7}}));
    EXPECT_EQ(equal_slices(3, 8), (std::vector<Slice>{{0, 1, 0}, {1, 2, 1}, {2, 3, 2}}));
    EXPECT_TRUE(equal_slices(100, 0).empty());
    // Products are taken in 64 bits.
    EXPECT_EQ(equal_slices(4000000000u, 2), (std::vector<Slice>{{0, 2000000000u, 0}, {2000000000u, 4000000000u, 2000000000u}}));
}

TEST(DetectSlices, DividesEquallyWhenThereIsNothingToDetect) {
    const SampleData loud = with_bursts(100000, {{30000, 0.8f}});
    EXPECT_EQ(detect_slices(loud, 1), equal_slices(100000, 1));
    EXPECT_EQ(detect_slices(loud, 0), equal_slices(100000, 1));
    EXPECT_EQ(detect_slices(with_bursts(1000, {{500, 0.8f}}), 4), equal_slices(1000, 4));
    EXPECT_EQ(detect_slices(silence(100000), 4), equal_slices(100000, 4));
    EXPECT_EQ(detect_slices(silence(100000), 100), equal_slices(100000, 64));  // at most 64
}

TEST(DetectSlices, StartsSlicesAtZeroCrossingsBeforeTransients) {
    // One transient: two slices, the second from the zero crossing at or before its block's start.
    const SampleData one = with_bursts(100000, {{30000, 0.8f}});
    const auto slices = detect_slices(one, 4);
    ASSERT_EQ(slices.size(), 2u);
    // The burst rises in block 117 (frames 29952..30207); 29952 is itself a crossing.
    EXPECT_EQ(slices[0], (Slice{0, 29952, 0}));
    EXPECT_EQ(slices[1], (Slice{29952, 100000, 29952}));

    // Without a crossing within reach the block's first frame is the point.
    SampleData flat = silence(200000);
    for (std::size_t j = 0; j < flat.left.size(); ++j) flat.left[j] = j < 120000 ? 0.001f : 0.8f;
    const auto from_flat = detect_slices(flat, 4);
    ASSERT_EQ(from_flat.size(), 2u);
    EXPECT_EQ(from_flat[1].start, 119808u);  // block 468, where the step is, rises most
}

TEST(DetectSlices, SkipsTheWeakerOfTwoCloseTransientsAndKeepsTheStrongestFirst) {
    // 60000 and 61000 are 1000 frames apart: the weaker second one is skipped.
    const SampleData close = with_bursts(120000, {{20000, 0.3f}, {60000, 0.9f}, {61000, 0.5f}});
    const auto slices = detect_slices(close, 8);
    std::vector<std::uint32_t> starts;
    for (const auto& s : slices) starts.push_back(s.start);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0], 0u);
    EXPECT_NEAR(starts[1], 20000, 300);
    EXPECT_NEAR(starts[2], 60000, 300);
    // Asked for two, only the strongest transient is taken.
    const auto two = detect_slices(close, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(two[1].start, 60000, 300);
}

TEST(SliceRange, PicksBySliceNumberOrNoteAndSpans) {
    const std::vector<Slice> four = {{0, 100, 10}, {100, 200, 150}, {200, 300, 200}, {300, 400, 390}};
    struct Case { std::int32_t number, span, note; std::uint64_t n; SliceRange want; };
    const Case cases[] = {
        {1, 1, 60, 400, {0, 100, 10}},
        {2, 1, 60, 400, {100, 200, 150}},
        {6, 1, 60, 400, {100, 200, 150}},    // wraps: (6 - 1) mod 4 = 1
        {0, 1, 11, 400, {300, 400, 390}},    // (11 - 12) mod 4 = 3
        {0, 1, 60, 400, {0, 100, 10}},       // (60 - 12) mod 4 = 0
        {-5, 1, 13, 400, {100, 200, 150}},
        {4, 3, 60, 400, {300, 400, 390}},    // the span stops at the last slice
        {2, 2, 60, 400, {100, 300, 150}},
        {2, 0, 60, 400, {100, 200, 150}},    // a span below 1 counts as 1
        {4, 1, 60, 350, {300, 350, 350}},    // cut at the sample's end, loop kept inside
        {4, 1, 60, 250, {250, 250, 250}},    // a slice past the end plays nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(slice_range(four, c.number, c.span, c.note, c.n), c.want)
            << c.number << " " << c.span << " " << c.note << " " << c.n;
    EXPECT_EQ(slice_range({}, 3, 1, 60, 1234), (SliceRange{0, 1234, 0}));
}

TEST(GridSliceFraction, WrapsLikeSliceRangeWithLimitedCountAndSpan) {
    struct Case { std::int32_t number, span; std::int64_t count; std::int32_t note; double from, to; };
    const Case cases[] = {
        {1, 1, 4, 60, 0.0, 0.25},
        {3, 1, 4, 60, 0.5, 0.75},
        {7, 1, 4, 60, 0.5, 0.75},        // wraps
        {4, 3, 4, 60, 0.75, 1.0},        // capped at the end
        {0, 1, 4, 11, 0.75, 1.0},        // note 11 plays the last
        {1, 1, 0, 60, 0.0, 1.0},         // count limited to 1
        {1, 100, 100, 60, 0.0, 1.0},     // count and span limited to 64
        {64, 1, 100, 60, 63.0 / 64, 1.0},
    };
    for (const auto& c : cases) {
        const auto [from, to] = grid_slice_fraction(c.number, c.span, c.count, c.note);
        EXPECT_DOUBLE_EQ(from, c.from) << c.number << " " << c.count;
        EXPECT_DOUBLE_EQ(to, c.to) << c.number << " " << c.count;
    }
}

TEST(NearestZeroCrossing, SearchesEachWayWithinReach) {
    SampleData s = silence(10);
    const float signal[10] = {0.5f, 0.5f, -0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    s.left.assign(signal, signal + 10);
    struct Case { std::uint64_t pos; int dir; std::uint64_t want; };
    const Case cases[] = {
        {4, -1, 2}, {4, 1, 5}, {5, 1, 5}, {5, -1, 5},
        {0, -1, 0}, {0, 1, 2},           // frame 0 is never a crossing
        {9, 1, 9},                       // from the last frame forward: that frame
        {7, 1, 7},                       // none ahead: the position
        {50, -1, 5},                     // the position is limited to the last frame first
    };
    for (const auto& c : cases) EXPECT_EQ(nearest_zero_crossing(s, c.pos, c.dir), c.want) << c.pos << " " << c.dir;
    EXPECT_EQ(nearest_zero_crossing(silence(1), 5, 1), 1u);
    EXPECT_EQ(nearest_zero_crossing(silence(0), 5, -1), 0u);

    // L + R is what counts; exactly 0 is a crossing; reach is 48000 frames.
    SampleData far = silence(100000);
    for (std::size_t j = 0; j < far.left.size(); ++j) { far.left[j] = 0.75f; far.right[j] = -0.25f; }
    far.right[10] = -0.75f;  // L + R = 0 at frame 10
    EXPECT_EQ(nearest_zero_crossing(far, 48009, -1), 10u);
    EXPECT_EQ(nearest_zero_crossing(far, 48010, -1), 48010u);
}

}  // namespace
}  // namespace quill
