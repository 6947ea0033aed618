// The compressor's static curve and its mix, the master stage and the
// external input's channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "fx/mixer.hpp"
#include "params/fx_defs.hpp"

namespace quill {
namespace {

constexpr float MIXER_RATE = 48000.0f;

StereoBus steady(float x) {
    StereoBus b;
    b.l.fill(x);
    b.r.fill(x);
    return b;
}

// Runs the compressor on a steady level until it settles; returns the gain
// of the last frame.
float settled_gain(const FxValues& fx, float level, float* reduction = nullptr) {
    CompState s;
    StereoBus bus;
    float red = 0.0f;
    for (int b = 0; b < 20000; ++b) {
        bus = steady(level);
        red = run_compressor(s, fx, MIXER_RATE, steady(level), bus);
    }
    if (reduction) *reduction = red;
    return bus.l[23] / level;
}

TEST(Compressor, StaticCurveHolds) {
    struct Case {
        std::int16_t thr, rat, mup;
        float level;
    };
    const Case cases[] = {
        {0, 3, 0, 0.5f},    // -48 dB, 4:1
        {64, 1, 0, 0.9f},   // about -20.8 dB, 2:1
        {127, 7, 0, 0.5f},  // +6 dB: below threshold, no reduction
        {30, 0, 64, 0.25f}, // 1.5:1 with make-up
    };
    for (const auto& c : cases) {
        FxValues fx = default_fx();
        fx[fxid::THR] = c.thr;
        fx[fxid::RAT] = c.rat;
        fx[fxid::MUP] = c.mup;
        fx[fxid::REL] = 0;
        const float t = float(c.thr) * 54.0f / 127.0f - 48.0f;
        const float over = std::max(0.0f, (20.0f * std::log10(c.level) - t) * (1.0f - 1.0f / COMP_RATIOS[std::size_t(c.rat)]));
        const float makeup = std::pow(10.0f, float(c.mup) / 127.0f * 24.0f / 20.0f);
        float red = 0.0f;
        const float gain = settled_gain(fx, c.level, &red);
        SCOPED_TRACE(testing::Message() << "THR " << c.thr << " RAT " << c.rat);
        EXPECT_NEAR(red, over, 1e-3f);
        EXPECT_NEAR(gain, std::pow(10.0f, -over / 20.0f) * makeup, 1e-4f);
    }
}

TEST(Compressor, MixZeroIsTheIdentity) {
    FxValues fx = default_fx();
    fx[fxid::THR] = 0;
    fx[fxid::RAT] = 7;
    fx[fxid::MUP] = 127;
    fx[fxid::MIX] = 0;
    CompState s;
    for (int b = 0; b < 500; ++b) {
        StereoBus bus;
        for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
            bus.l[i] = std::sin(float(b * 24 + int(i)) * 0.01f);
            bus.r[i] = -0.3f * bus.l[i];
        }
        const StereoBus in = bus;
        const float red = run_compressor(s, fx, MIXER_RATE, in, bus);
        if (b > 10) {
            EXPECT_GT(red, 10.0f);
        }
        ASSERT_EQ(bus.l, in.l);
        ASSERT_EQ(bus.r, in.r);
    }
}

TEST(Compressor, AutomaticReleaseHoldsSeventyPercentOfTheSlowValue) {
    FxValues fx = default_fx();
    fx[fxid::THR] = 0;
    fx[fxid::REL] = 7;  // A2
    CompState s;
    for (int b = 0; b < 20000; ++b) {
        StereoBus bus = steady(0.5f);
        run_compressor(s, fx, MIXER_RATE, steady(0.5f), bus);
    }
    const float held = s.slow_reduction;
    StereoBus bus;
    for (int b = 0; b < 200; ++b) run_compressor(s, fx, MIXER_RATE, StereoBus{}, bus);  // 0.1 s of silence
    EXPECT_GE(s.reduction, 0.7f * s.slow_reduction - 1e-4f);
    EXPECT_GT(s.reduction, 0.6f * held);
}

TEST(Compressor, NonFiniteReductionResetsTheState) {
    FxValues fx = default_fx();
    fx[fxid::THR] = 0;
    CompState s;
    StereoBus bus = steady(std::numeric_limits<float>::infinity());
    EXPECT_EQ(run_compressor(s, fx, MIXER_RATE, bus, bus), 0.0f);
    EXPECT_EQ(s.reduction, 0.0f);
    EXPECT_EQ(s.slow_reduction, 0.0f);
}

TEST(Compressor, SidechainFilterShapesTheDetector) {
    FxValues fx = default_fx();
    fx[fxid::THR] = 0;
    fx[fxid::SCF] = 63;  // high-pass near 20 kHz: a steady level barely registers
    float red = 0.0f;
    settled_gain(fx, 0.5f, &red);
    EXPECT_LT(red, 0.01f);
}

TEST(Master, OverdriveAndVolume) {
    FxValues fx = default_fx();
    fx[fxid::VOL] = 127;
    StereoBus b = steady(0.1f);
    run_master(fx, b);
    EXPECT_FLOAT_EQ(b.l[0], 0.1f * 1.27f * 1.27f);
    fx[fxid::VOL] = 100;
    fx[fxid::MOVD] = 127;
    b = steady(0.1f);
    run_master(fx, b);
    const float k = std::pow(10.0f, 1.5f);
    EXPECT_FLOAT_EQ(b.r[5], std::tanh(k * 0.1f) / std::pow(k, 0.35f));
}

TEST(ExternalInput, BalanceDualChannelsAndRouting) {
    StereoBus input = steady(0.5f);
    const MixRouting all{0xFFFFull | (0x1Full << 16) | (0xFFFFull << 24) | (0x0Full << 40)};
    struct Out {
        StereoBus comp, direct;
        SendBuses sends;
        FxBuffer ch1{}, ch2{};
        InputTargets targets() { return {comp, direct, sends, ch1, ch2}; }
    };

    FxValues fx = default_fx();
    fx[fxid::IN] = 127;
    fx[fxid::BAL] = -64;
    fx[fxid::IN_DEL] = 127;
    fx[fxid::COMP_OTH] = 0;  // inputs bypass the compressor
    Out a;
    mix_external_input(fx, all, input, a.targets());
    EXPECT_EQ(a.direct.l[0], 0.5f);
    EXPECT_EQ(a.direct.r[0], 0.0f);
    EXPECT_EQ(a.comp.l[0], 0.0f);
    EXPECT_EQ(a.ch1[0], 0.5f);
    EXPECT_EQ(a.sends.delay.l[0], 0.5f);
    EXPECT_EQ(a.sends.reverb.l[0], 0.0f);

    // DUAL: input L hard left on channel 1, input R centred on channel 2,
    // channel 2 through the compressor.
    fx[fxid::DUAL] = 1;
    fx[fxid::IN_L] = 127;
    fx[fxid::PAN_L] = -64;
    fx[fxid::IN_R] = 127;
    fx[fxid::PAN_R] = 0;
    fx[fxid::COMP_OTH] = 2;
    input.r.fill(0.25f);
    Out b;
    mix_external_input(fx, all, input, b.targets());
    EXPECT_FLOAT_EQ(b.direct.l[0], 0.5f * std::sqrt(2.0f));
    EXPECT_NEAR(b.direct.r[0], 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ(b.comp.l[0], 0.25f);
    EXPECT_FLOAT_EQ(b.comp.r[0], 0.25f);
    EXPECT_FLOAT_EQ(b.ch2[0], 0.5f);

    // Nothing to the main mix or the sends without their routing bits.
    Out c;
    mix_external_input(fx, MixRouting{0}, input, c.targets());
    EXPECT_EQ(c.direct.l[0], 0.0f);
    EXPECT_EQ(c.comp.l[0], 0.0f);
    EXPECT_EQ(c.sends.delay.l[0], 0.0f);
    EXPECT_FLOAT_EQ(c.ch1[0], 0.5f * std::sqrt(2.0f));  // the sidechain still hears it
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// The compressor's gain computed frame by frame as the mixer specifies it:
// the level in decibels, the overshoot, the reduction, the gain.
struct ReferenceCompressor {
    float reduction = 0.0f, slow = 0.0f;

    float gain(float level, float threshold, float slope, float up, float down, float makeup) {
        const float over =
            std::max(0.0f, (20.0f * std::log10(std::max(level, 0.000001f)) - threshold) * slope);
        reduction = (reduction - over) * (reduction < over ? up : down) + over;
        return std::exp(-reduction * (std::numbers::ln10_v<float> / 20.0f)) * makeup;
    }
};

// Levels that stay just under the threshold, cross it and fall back: the
// frames that skip the logarithm give the gain the full computation gives,
// to the bit, and so does the release back to no reduction.
TEST(Compressor, QuietFramesGiveTheComputedGain) {
    for (const int thr : {0, 60, 127}) {
        FxValues fx = default_fx();
        fx[fxid::THR] = static_cast<std::int16_t>(thr);
        fx[fxid::MUP] = 30;
        fx[fxid::MIX] = 100;
        const float threshold = float(thr) * 54.0f / 127.0f - 48.0f;
        const float slope = 1.0f - 1.0f / COMP_RATIOS[1];
        const float up = std::exp(-1.0f / std::max(COMP_ATTACK_TIMES[3] / 1000.0f * MIXER_RATE, 1.0f));
        const float down = std::exp(-1.0f / std::max(COMP_RELEASE_S[3] * MIXER_RATE, 1.0f));
        const float makeup = std::pow(10.0f, 30.0f / 127.0f * 24.0f / 20.0f);
        const float at_threshold = std::pow(10.0f, threshold / 20.0f);
        CompState s;
        ReferenceCompressor ref;
        for (int b = 0; b < 3000; ++b) {
            // Around the threshold by a few parts in a million, then far above,
            // then silence while the reduction falls back to nothing.
            const float level = b < 1000   ? at_threshold * (1.0f + float(b % 21 - 10) * 1e-6f)
                                : b < 1100 ? at_threshold * 4.0f
                                           : (b < 2000 ? 0.0f : at_threshold * 0.5f);
            StereoBus bus = steady(0.25f);
            (void)run_compressor(s, fx, MIXER_RATE, steady(level), bus);
            for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
                const float g = ref.gain(level, threshold, slope, up, down, makeup);
                const float want = 0.25f * g * (100.0f / 127.0f) + 0.25f * (1.0f - 100.0f / 127.0f);
                ASSERT_EQ(std::memcmp(&bus.l[i], &want, sizeof want), 0) << "THR " << thr << " block " << b;
            }
        }
    }
}

// The block constants kept between blocks follow every knob they come from:
// knobs turned between blocks give what a compressor that computes them
// afresh in every block gives.
TEST(Compressor, KeptConstantsFollowEveryKnob) {
    CompState kept, fresh;
    const std::size_t knobs[] = {fxid::THR, fxid::RAT, fxid::ATK, fxid::REL, fxid::MUP, fxid::MIX, fxid::SCF};
    FxValues fx = default_fx();
    for (int b = 0; b < 400; ++b) {
        if (b % 10 == 0) {
            const std::size_t k = knobs[std::size_t(b / 10) % std::size(knobs)];
            fx[k] = static_cast<std::int16_t>(k == fxid::SCF ? (b % 20 == 0 ? -40 : 50) : (b * 7) % 8);
            if (k == fxid::THR || k == fxid::MUP || k == fxid::MIX) fx[k] = static_cast<std::int16_t>((b * 13) % 128);
        }
        const StereoBus in = steady(b % 3 == 0 ? 0.9f : 0.05f);
        StereoBus a = steady(0.5f), c = steady(0.5f);
        fresh.constants_valid = false;
        const float ra = run_compressor(kept, fx, MIXER_RATE, in, a);
        const float rc = run_compressor(fresh, fx, MIXER_RATE, in, c);
        ASSERT_EQ(std::memcmp(&ra, &rc, sizeof ra), 0) << "block " << b;
        ASSERT_EQ(std::memcmp(&a, &c, sizeof a), 0) << "block " << b;
    }
}

}  // namespace
}  // namespace quill
