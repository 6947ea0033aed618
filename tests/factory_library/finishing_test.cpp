#include "factory_library/finishing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quill {
namespace {

float peak_of(const std::vector<float>& x) {
    float p = 0.0f;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

TEST(FinishSound, TakesOutDcCutsTheTailFadesAndSetsThePeak) {
    // A 440 Hz tone riding on a large offset, with half a second of near
    // silence (-90 dB) after it.
    LibrarySound s;
    for (std::size_t i = 0; i < 48000; ++i)
        s.left.push_back(0.3f + 0.2f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 440.0 * double(i) / 48000.0)));
    s.left.resize(72000, 0.3f + 0.00001f);
    finish_sound(s, {-1.5, 0.002, 0.01});

    EXPECT_FALSE(s.stereo());
    // The tail is cut: the offset's slow fall under the high-pass fades out
    // long before the half second of silence is over.
    EXPECT_LT(s.frames(), 60000u);
    EXPECT_EQ(s.left.front(), 0.0f);
    EXPECT_EQ(s.left.back(), 0.0f);
    EXPECT_NEAR(20.0 * std::log10(peak_of(s.left)), -1.5, 1e-3);
    // No offset is left in the steady part.
    const double mean = std::accumulate(s.left.begin() + 24000, s.left.begin() + 48000, 0.0) / 24000.0;
    EXPECT_LT(std::fabs(mean), 1e-3);
}

TEST(FinishSound, StereoChannelsShareCutFadesAndGain) {
    LibrarySound s;
    s.left.assign(4800, 0.0f);
    s.right.assign(9600, 0.0f);
    for (std::size_t i = 0; i < 4800; ++i) s.left[i] = 0.1f * static_cast<float>(std::sin(double(i) * 0.1));
    for (std::size_t i = 0; i < 9600; ++i) s.right[i] = 0.4f * static_cast<float>(std::sin(double(i) * 0.1));
    finish_sound(s, {-3.0, 0.001, 0.001});
    ASSERT_EQ(s.left.size(), s.right.size());
    // The louder channel sets the gain; the other keeps its quarter level.
    EXPECT_NEAR(20.0 * std::log10(peak_of(s.right)), -3.0, 1e-3);
    EXPECT_NEAR(peak_of(s.left) / peak_of(s.right), 0.25, 0.01);
    EXPECT_EQ(s.right.back(), 0.0f);
}

TEST(FinishSound, SilenceAndTinySoundsStaySafe) {
    LibrarySound silent;
    silent.left.assign(100, 0.0f);
    finish_sound(silent, {-1.0, 0.01, 0.01});
    EXPECT_EQ(silent.left, std::vector<float>(100, 0.0f));

    LibrarySound one;
    one.left = {0.5f};
    finish_sound(one, {-1.0, 0.01, 0.01});
    ASSERT_EQ(one.frames(), 1u);
    EXPECT_TRUE(std::isfinite(one.left[0]));
}

}  // namespace
}  // namespace quill
