#include "sample/sampler_view.hpp"
#include "sample/trim_view.hpp"
#include "sample/view_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace quill {
namespace {

SampleData ramp(std::size_t n) {
    SampleData s;
    for (std::size_t j = 0; j < n; ++j) {
        s.left.push_back(static_cast<float>(j) / static_cast<float>(n));
        s.right.push_back(-0.5f);
    }
    return s;
}

TEST(ViewGeometry, VisibleFramesColumnsAndLargestZoom) {
    struct Case { std::uint64_t n; int columns; std::int32_t zoom; double visible; std::int32_t largest; };
    const Case cases[] = {
        {48000, 126, 0, 48000, 8},     // 48000 / 256 = 187.5 >= 126; / 512 falls short
        {48000, 126, 8, 187.5, 8},
        {48000, 126, 9, 126, 8},       // never fewer frames than columns
        {100, 126, 0, 100, 0},         // ... unless the sample is shorter
        {0, 125, 0, 1, 0},             // at least one frame
        {250, 125, 0, 250, 1},
    };
    for (const auto& c : cases) {
        const ViewGeometry g = view_geometry(c.n, c.columns, c.zoom);
        EXPECT_DOUBLE_EQ(g.visible, c.visible) << c.n << " " << c.zoom;
        EXPECT_DOUBLE_EQ(g.column, c.visible / c.columns);
        EXPECT_EQ(largest_zoom(c.n, c.columns), c.largest) << c.n;
    }
    EXPECT_NEAR(view_geometry(48000, 126, 0).scroll_step(), 1523.8, 0.1);
    EXPECT_DOUBLE_EQ(view_geometry(100, 126, 0).scroll_step(), 4.0);
}

TEST(TrimView, ScrollAndZoomKeepTheCentreInside) {
    TrimView v;
    v.zoom = 1;  // 24000 frames visible
    v.centre = 24000;
    v.scroll(1, 48000);
    EXPECT_NEAR(v.centre, 24000 + 761.9, 0.1);
    v.scroll(-100, 48000);
    EXPECT_DOUBLE_EQ(v.centre, 12000);  // half the visible frames

    for (int i = 0; i < 12; ++i) v.change_zoom(5, 48000, 10.0);  // one step per call
    EXPECT_EQ(v.zoom, 8);                                         // stops at the largest zoom
    EXPECT_DOUBLE_EQ(v.centre, 187.5 / 2);                        // the position, kept inside
    v.change_zoom(-3, 48000, 47990.0);
    EXPECT_EQ(v.zoom, 7);
    EXPECT_DOUBLE_EQ(v.centre, 48000 - 375.0 / 2);
    v.change_zoom(0, 48000, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(v.zoom, 7);
    EXPECT_DOUBLE_EQ(v.centre, 375.0 / 2);                        // NaN takes the lowest centre
}

TEST(TrimView, ColumnPeaks) {
    // 100 frames over 126 columns: each column is one frame, some frames show twice.
    const SampleData short_ramp = ramp(100);
    TrimView v;
    v.centre = 50;
    const auto peaks = v.column_peaks(short_ramp, 0);
    ASSERT_EQ(peaks.size(), 126u);
    for (int i = 0; i < 126; ++i) EXPECT_FLOAT_EQ(peaks[i], short_ramp.left[static_cast<std::size_t>(std::floor(i * (100.0 / 126)))]) << i;
    EXPECT_FLOAT_EQ(v.column_peaks(short_ramp, 1)[10], 0.5f);

    // Amplitude zoom doubles per step; NaN is ignored.
    SampleData with_nan = ramp(100);
    with_nan.left[0] = std::numeric_limits<float>::quiet_NaN();
    v.amp_zoom = 2;
    const auto zoomed = v.column_peaks(with_nan, 0);
    EXPECT_FLOAT_EQ(zoomed[0], 0.0f);                   // frame 0 alone, NaN
    EXPECT_FLOAT_EQ(zoomed[2], 4 * with_nan.left[1]);  // frame 1
}

TEST(TrimView, WideColumnsAreThinnedButTakeViewColumnsAreNot) {
    // 126 × 1024 frames: each column covers 1024, the trim view reads every 4th frame.
    SampleData s;
    s.left.assign(126 * 1024, 0.0f);
    s.right = s.left;
    s.left[1024 * 5 + 4] = 0.75f;   // read by the trim view
    s.left[1024 * 7 + 3] = 0.5f;    // skipped by the trim view
    TrimView v;
    v.centre = 126 * 512;
    const auto trim = v.column_peaks(s, 0);
    EXPECT_FLOAT_EQ(trim[5], 0.75f);
    EXPECT_FLOAT_EQ(trim[7], 0.0f);

    SamplerView take = convert_channels(s.left, s.right, RecordChannels::StereoLR, 48000);
    take.take = std::make_shared<SampleData>(s);  // keep the levels as they are
    const std::vector<float> peaks = take.column_peaks(0);
    ASSERT_EQ(peaks.size(), 125u);
    const double w = 126.0 * 1024 / 125;
    EXPECT_FLOAT_EQ(peaks[static_cast<int>((1024 * 7 + 3) / w)], 0.5f);
}

TEST(ViewGeometry, BlockPeaksGiveTheSameColumns) {
    // Odd lengths, spikes on block edges, NaN and negative values; every zoom
    // from the whole take to single frames, centres at both ends and between.
    for (const std::size_t n : {1u, 255u, 256u, 257u, 5000u, 70001u}) {
        std::vector<float> ch(n);
        std::uint32_t x = 2463534242u;
        for (std::size_t i = 0; i < n; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            ch[i] = static_cast<float>(static_cast<std::int32_t>(x)) / 4294967296.0f;
        }
        for (std::size_t i = 255; i < n; i += 256) ch[i] = i % 3 == 0 ? -0.9f : 0.8f;
        if (n > 300) ch[300] = std::numeric_limits<float>::quiet_NaN();
        const std::vector<float> blocks = block_peaks(ch);
        ASSERT_EQ(blocks.size(), (n + 255) / 256);
        for (std::int32_t zoom = 0; zoom <= largest_zoom(n, 125) + 1; ++zoom) {
            const ViewGeometry g = view_geometry(n, 125, zoom);
            for (const double centre : {0.0, n / 3.0, n / 2.0 + 0.7, static_cast<double>(n)}) {
                const double c = limit_centre(centre, n, g);
                for (const std::int32_t amp : {0, 2}) {
                    EXPECT_EQ(column_peaks(ch, blocks, c, g, 125, amp), column_peaks(ch, c, g, 125, amp, false))
                        << n << " frames, zoom " << zoom << ", centre " << centre;
                }
            }
        }
    }
}

TEST(ConvertChannels, ChoosesChannelsAndNormalises) {
    const std::vector<float> left = {0.25f, -0.125f, 0.0f, 0.1f};
    const std::vector<float> right = {-0.05f, 0.2f, 0.1f};
    struct Case { RecordChannels mode; std::vector<float> l, r; bool stereo; };
    const Case cases[] = {
        {RecordChannels::StereoLR, {1.0f, -0.5f, 0.0f}, {-0.2f, 0.8f, 0.4f}, true},  // cut to the shorter
        {RecordChannels::MonoL, {1.0f, -0.5f, 0.0f, 0.4f}, {1.0f, -0.5f, 0.0f, 0.4f}, false},
        {RecordChannels::MonoR, {-0.25f, 1.0f, 0.5f}, {-0.25f, 1.0f, 0.5f}, false},
    };
    for (const auto& c : cases) {
        const SamplerView v = convert_channels(left, right, c.mode, 44100);
        ASSERT_TRUE(v.take);
        EXPECT_EQ(v.take->name, "RECORDING");
        for (std::size_t i = 0; i < c.l.size(); ++i) EXPECT_FLOAT_EQ(v.take->left[i], c.l[i]);
        EXPECT_EQ(v.take->left.size(), c.l.size());
        for (std::size_t i = 0; i < c.r.size(); ++i) EXPECT_FLOAT_EQ(v.take->right[i], c.r[i]);
        EXPECT_EQ(v.take->right.size(), c.r.size());
        EXPECT_EQ(v.stereo, c.stereo);
        EXPECT_EQ(v.start, 0u);
        EXPECT_EQ(v.end, c.l.size());
        EXPECT_EQ(v.sample_rate, 44100);
    }
    // L+R at half level over the shorter length: {0.1, 0.0375, 0.05}, then normalised by 0.1.
    const SamplerView mix = convert_channels(left, right, RecordChannels::MonoLR, 48000);
    ASSERT_EQ(mix.take->left.size(), 3u);
    EXPECT_FLOAT_EQ(mix.take->left[0], 1.0f);
    EXPECT_FLOAT_EQ(mix.take->left[1], 0.375f);
    EXPECT_FLOAT_EQ(mix.take->left[2], 0.5f);
    EXPECT_EQ(mix.take->left, mix.take->right);

    // Opposite channels mix to silence, which is not normalised.
    const std::vector<float> ones(8, 1.0f), minus(8, -1.0f);
    const SamplerView quiet = convert_channels(ones, minus, RecordChannels::MonoLR, 48000);
    EXPECT_EQ(quiet.take->left, std::vector<float>(8, 0.0f));
    // A quarter-level recording reaches full level.
    const std::vector<float> quarter = {0.25f, -0.1f};
    EXPECT_FLOAT_EQ(convert_channels(quarter, quarter, RecordChannels::StereoLR, 48000).take->left[0], 1.0f);
}

TEST(SamplerView, MarkersAndTheKeptRange) {
    const std::vector<float> signal(4000, 0.5f);
    SamplerView v = convert_channels(signal, signal, RecordChannels::StereoLR, 48000);
    EXPECT_DOUBLE_EQ(v.centre, 2000);
    v.start = 1000;
    v.end = 3000;
    v.move_range(1000);  // far to the right
    EXPECT_EQ(v.start, 2000u);
    EXPECT_EQ(v.end, 4000u);
    v.move_range(-1);    // W = 32 frames per column
    EXPECT_EQ(v.start, 1968u);
    EXPECT_EQ(v.end, 3968u);
    v.move_range(-1000);
    EXPECT_EQ(v.start, 0u);
    EXPECT_EQ(v.end, 2000u);

    v.change_zoom(1);
    v.change_zoom(1);
    EXPECT_EQ(v.zoom, 2);  // 4000 / 4 = 1000 >= 125
    EXPECT_DOUBLE_EQ(v.centre, 2000);  // zoom keeps the centre
    v.start = 100;
    v.end = 4000;
    v.jump_to_marker(1);
    EXPECT_DOUBLE_EQ(v.centre, 4000 - 500);  // the end marker, kept inside
    v.jump_to_marker(0);
    EXPECT_DOUBLE_EQ(v.centre, 500);

    v.start = 100;
    v.end = 103;
    const TakeChannels kept = take_recorded_range(v);
    EXPECT_EQ(kept.left, std::vector<float>(3, 1.0f));
    EXPECT_EQ(kept.right.size(), 3u);
    v.end = 9000;  // past the take: cut at its end
    EXPECT_EQ(take_recorded_range(v).left.size(), 3900u);
}

TEST(SamplerView, AnEmptyTakeIsAValidView) {
    SamplerView v = convert_channels({}, {}, RecordChannels::StereoLR, 48000);
    EXPECT_DOUBLE_EQ(v.centre, 0.5);
    v.scroll(10);
    v.change_zoom(1);
    v.move_range(5);
    EXPECT_DOUBLE_EQ(v.centre, 0.5);
    EXPECT_EQ(v.zoom, 0);
    EXPECT_EQ(v.start, 0u);
    EXPECT_EQ(v.column_peaks(0), std::vector<float>(125, 0.0f));
    EXPECT_TRUE(take_recorded_range(v).left.empty());
}

}  // namespace
}  // namespace quill
