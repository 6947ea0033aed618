/*
 * Drives lpg_process with constant blocks of 24 samples and checks its limiter, bypass, gain ramp
 * and low-pass. One state is carried through the calls of a test, so peak, gain and the filter's
 * s1 and s2 build up from block to block. In the bypass tests a negative gain selects the limiter,
 * with its size as the drive, and a positive one is a plain factor.
 */
#include "dsp/lpg.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace quill {
namespace {

using Block = std::array<float, 24>;

Block filled(float v) {
    Block b;
    b.fill(v);
    return b;
}

TEST(LpgProcess, LimiterHoldsAFullScaleBlockAtOrBelowEightTenths) {
    LpgState state;
    float last = 0.0f;
    for (int i = 0; i < 400; ++i) {
        Block b = filled(1.0f);
        lpg_process(state, -1.0f, true, 0.0f, 0.5f, 0.0f, b);
        for (float x : b) EXPECT_LE(x, 0.8f + 1e-6f);
        last = b.back();
    }
    EXPECT_NEAR(last, 0.8f, 0.01f);
}

TEST(LpgProcess, LimiterDividesByItsLevelOnceDriveExceedsOne) {
    LpgState state;
    for (int i = 0; i < 400; ++i) {
        Block b = filled(1.0f);
        lpg_process(state, -3.0f, true, 0.0f, 0.5f, 0.0f, b);
        // Without the division a drive of 3 gives 2.4, so this bound also holds while the peak is
        // still rising; the settled value is checked below.
        for (float x : b) EXPECT_LE(x, 3.0f * 0.8f);
    }
    Block b = filled(1.0f);
    lpg_process(state, -3.0f, true, 0.0f, 0.5f, 0.0f, b);
    EXPECT_GT(state.peak, 1.0f);
    EXPECT_NEAR(b.back(), 3.0f / state.peak * 0.8f, 1e-5f);
}

TEST(LpgProcess, BypassOnlyAppliesTheChannelGain) {
    LpgState state;
    Block b = filled(0.5f);
    lpg_process(state, 0.7f, true, 0.0f, 0.01f, 0.3f, b);
    for (float x : b) EXPECT_FLOAT_EQ(x, 0.35f);
    EXPECT_EQ(state.gain, 0.0f);
    EXPECT_EQ(state.s1, 0.0f);
}

TEST(LpgProcess, GainRampsAcrossTheBlockAndEndsAtLevelTimesGain) {
    // Full bleed passes the gained input straight through, showing the ramp.
    LpgState state;
    Block b = filled(1.0f);
    lpg_process(state, 0.5f, false, 1.0f, 0.1f, 1.0f, b);
    for (std::size_t i = 0; i < b.size(); ++i) {
        EXPECT_NEAR(b[i], 0.5f * static_cast<float>(i + 1) / 24.0f, 1e-6f);
    }
    EXPECT_EQ(state.gain, 0.5f);
}

TEST(LpgProcess, ClosedGateLowPassSettlesOnADcInputAndStaysFinite) {
    LpgState state;
    // Starting at the target gain keeps the ramp flat, so only the filter moves.
    state.gain = 1.0f;
    Block b{};
    for (int i = 0; i < 2000; ++i) {
        b = filled(1.0f);
        lpg_process(state, 1.0f, false, 1.0f, 0.003f, 0.0f, b);
    }
    EXPECT_NEAR(b.back(), 1.0f, 1e-3f);
    for (int i = 0; i < 20000; ++i) {
        b = filled(0.0f);
        lpg_process(state, 1.0f, false, 1.0f, 0.003f, 0.0f, b);
    }
    // Exact zero is asked for, so a tiny remainder left in the filter would fail.
    EXPECT_EQ(state.s1, 0.0f);
    EXPECT_EQ(state.s2, 0.0f);
}

}  // namespace
}  // namespace quill
