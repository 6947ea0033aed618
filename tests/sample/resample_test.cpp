#include "sample/resample.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quill {
namespace {

TEST(ResampledLength, IsFloorOfLengthOverRatioIn64Bits) {
    struct Case { std::size_t n; std::int64_t in, out; std::uint64_t m; };
    const Case cases[] = {
        {44100, 44100, 48000, 48000},  // one second stays one second
        {4, 96000, 48000, 2},
        {5, 96000, 48000, 2},          // 2.5 rounds down
        {3, 48000, 44100, 2},          // 2.756
        {1, 24000, 48000, 2},
        {0, 44100, 48000, 0},
        {7, 48000, 48000, 7},
        {3000000000u, 4294967295, 48000, 33527},       // rates beyond 32 bits
        {100000, 1, 2147483647, 214748364700000},      // far beyond 32 bits
        {SIZE_MAX, 1, INT64_MAX, UINT64_MAX},          // saturates
    };
    for (const auto& c : cases) {
        const auto m = resampled_length(c.n, c.in, c.out);
        ASSERT_TRUE(m.ok()) << c.n << " " << c.in << " " << c.out << ": " << m.error();
        EXPECT_EQ(*m, c.m) << c.n << " " << c.in << " " << c.out;
    }
}

TEST(ResampledLength, RefusesRatesOfZeroOrLess) {
    struct Case { std::size_t n; std::int64_t in, out; const char* error; };
    const Case cases[] = {
        {10, 0, 48000, "invalid sample rate 0"},
        {10, -44100, 48000, "invalid sample rate -44100"},
        {10, 44100, 0, "invalid sample rate 0"},
        {0, -1, 48000, "invalid sample rate -1"},  // even with nothing to convert
    };
    for (const auto& c : cases) {
        const auto m = resampled_length(c.n, c.in, c.out);
        ASSERT_FALSE(m.ok()) << c.n << " " << c.in << " " << c.out;
        EXPECT_EQ(m.error(), c.error);
    }
}

TEST(ResampleCubic, RefusesBeforeAllocating) {
    // Two samples from 1 Hz to the highest rate would be over 4e9 samples (16 GiB).
    const std::vector<float> two{0.25f, 0.5f};
    EXPECT_EQ(resample_cubic(two, 1, 2147483647).error(), "sample too long after resampling");
    EXPECT_EQ(resample_cubic(two, 48000, -5).error(), "invalid sample rate -5");
}

TEST(ResampleCubic, KeepsSamplesWhereThePositionIsWhole) {
    const std::vector<float> s{0.1f, -0.7f, 0.3f, 0.9f, -0.2f};
    EXPECT_EQ(*resample_cubic(s, 48000, 48000), s);
    EXPECT_EQ(*resample_cubic(std::vector<float>{0.1f, -0.7f, 0.3f, 0.9f}, 96000, 48000),
              (std::vector<float>{0.1f, 0.3f}));
    EXPECT_TRUE(resample_cubic(std::vector<float>{}, 44100, 48000)->empty());
    EXPECT_EQ(*resample_cubic(std::vector<float>{0.42f}, 12000, 48000),
              (std::vector<float>{0.42f, 0.42f, 0.42f, 0.42f}));
}

// Doubling the rate puts every other output half way between two inputs.
// Values worked out by hand from the Catmull-Rom formula; edge samples repeat.
TEST(ResampleCubic, InterpolatesHalfWayWithRepeatedEdges) {
    struct Case { std::vector<float> in, out; };
    const Case cases[] = {
        // An impulse inside: symmetric lobes and a small undershoot.
        {{0, 1, 0, 0}, {0, 0.5625f, 1, 0.5625f, 0, -0.0625f, 0, 0}},
        // An impulse at the start: the repeated first sample flattens the left lobe.
        {{1, 0, 0, 0}, {1, 0.5f, 0, -0.0625f, 0, 0, 0, 0}},
        // A step at the end: the repeated last sample gives an overshoot past it.
        {{0, 0, 0, 1}, {0, 0, 0, -0.0625f, 0, 0.5f, 1, 1.0625f}},
    };
    for (const auto& c : cases) {
        const auto out = resample_cubic(c.in, 24000, 48000);
        ASSERT_TRUE(out.ok());
        ASSERT_EQ(out->size(), c.out.size());
        for (std::size_t i = 0; i < c.out.size(); ++i) EXPECT_FLOAT_EQ((*out)[i], c.out[i]) << i;
    }
}

TEST(ResampleCubic, FollowsARampExactlyAwayFromTheEdges) {
    // Cubic interpolation reproduces a straight line wherever all four points lie inside.
    std::vector<float> ramp(100);
    for (std::size_t k = 0; k < ramp.size(); ++k) ramp[k] = 0.01f * static_cast<float>(k);
    const auto out = resample_cubic(ramp, 44100, 48000);
    ASSERT_TRUE(out.ok());
    ASSERT_EQ(out->size(), 108u);
    const double ratio = 44100.0 / 48000.0;
    for (std::size_t i = 2; i < 104; ++i) {
        EXPECT_NEAR((*out)[i], 0.01 * static_cast<double>(i) * ratio, 1e-5) << i;
    }
}

}  // namespace
}  // namespace quill
