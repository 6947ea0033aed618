// One LFO stepped block by block: speed, stops of ONE and HLF, the random
// wave, the fade and the wave table.
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/lfo.hpp"

namespace quill {
namespace {

constexpr float LFO_RATE = 48000.0f;

LfoValues values(float spd, int mode = LFO_FRE, int wave = LFO_TRI, float sph = 0.0f,
                 float fade = 0.0f) {
    LfoValues v;
    v.spd = spd;
    v.mode = float(mode);
    v.wave = float(wave);
    v.sph = sph;
    v.fade = fade;
    return v;
}

TEST(Lfo, WaveTable) {
    struct Case {
        int wave;
        float p, want;
    };
    const Case cases[] = {{LFO_TRI, 0.125f, 0.5f}, {LFO_TRI, 0.5f, 0.0f},  {LFO_TRI, 0.875f, -0.5f},
                          {LFO_SIN, 0.25f, 1.0f},  {LFO_SQR, 0.49f, 1.0f}, {LFO_SQR, 0.5f, -1.0f},
                          {LFO_SAW, 0.75f, -0.5f}, {LFO_EXP, 0.0f, 1.0f},  {LFO_RMP, 0.3f, 0.3f},
                          {LFO_RND, 0.3f, 0.7f}};
    for (const auto& c : cases) EXPECT_NEAR(lfo_wave(c.wave, c.p, 0.7f), c.want, 1e-6f) << c.wave;
    EXPECT_NEAR(lfo_wave(LFO_EXP, 0.9999999f, 0.0f), 0.0f, 1e-5f);
}

// SPD 16 at x1 and 120 BPM: one cycle is 128 sixteenths, 16 s, 32000 blocks.
TEST(Lfo, SpeedFollowsTheTempoAndTheMultiplier) {
    LfoState s;
    for (int b = 0; b < 8000; ++b) lfo_step(s, values(16), 120.0f, LFO_RATE);
    EXPECT_NEAR(s.phase, 0.25f, 1e-3f);
    EXPECT_NEAR(s.value, 1.0f, 5e-3f);  // the triangle's top

    // MULT 12 and above count sixteenths at a fixed 120 BPM.
    LfoState t;
    LfoValues v = values(16);
    v.mult = 13;  // x2
    for (int b = 0; b < 4000; ++b) lfo_step(t, v, 60.0f, LFO_RATE);
    EXPECT_NEAR(t.phase, 0.25f, 1e-3f);

    LfoState still;
    still.phase = 0.4f;
    for (int b = 0; b < 100; ++b) lfo_step(still, values(0, LFO_FRE, LFO_SAW), 120.0f, LFO_RATE);
    EXPECT_EQ(still.phase, 0.4f);
    EXPECT_FLOAT_EQ(still.value, 1.0f - 0.8f);
}

TEST(Lfo, OneAndHalfStopOnTheirPhase) {
    // ONE backwards: one cycle, then rests on the start phase.
    LfoState s;
    const LfoValues one = values(-32, LFO_ONE, LFO_TRI, 32.0f);
    lfo_restart(s, one);
    EXPECT_EQ(s.phase, 0.25f);
    for (int b = 0; b < 20000; ++b) lfo_step(s, one, 120.0f, LFO_RATE);  // a cycle is 16000 blocks
    EXPECT_TRUE(s.done);
    EXPECT_NEAR(s.phase, 0.25f, 1e-4f);

    LfoState h;
    const LfoValues half = values(32, LFO_HLF, LFO_TRI, 16.0f);
    lfo_restart(h, half);
    for (int b = 0; b < 20000; ++b) lfo_step(h, half, 120.0f, LFO_RATE);
    EXPECT_TRUE(h.done);
    EXPECT_NEAR(h.phase, 0.125f + 0.5f, 1e-4f);
}

TEST(Lfo, RandomWaveStepsEverySixteenthOfTheCycle) {
    // SPH 0: no slew. SPD 63 x1 at 120 BPM: a cycle lasts about 4.06 s, a
    // sixteenth about 508 blocks.
    LfoState s;
    const LfoValues v = values(63, LFO_FRE, LFO_RND, 0.0f);
    int changes = 0;
    float last = lfo_step(s, v, 120.0f, LFO_RATE);
    for (int b = 0; b < 8130; ++b) {
        const float x = lfo_step(s, v, 120.0f, LFO_RATE);
        EXPECT_NEAR(x, s.random, 1e-6f);
        EXPECT_GE(x, -1.0f);
        EXPECT_LE(x, 1.0f);
        changes += std::fabs(x - last) > 1e-6f;
        last = x;
    }
    EXPECT_EQ(changes, 16);

    // SPH 127: glides over about half a second (1000 blocks).
    LfoState g;
    const LfoValues slow = values(63, LFO_FRE, LFO_RND, 127.0f);
    lfo_step(g, slow, 120.0f, LFO_RATE);
    EXPECT_LT(std::fabs(g.smooth), std::fabs(g.random) * 0.01f);
}

TEST(Lfo, FadeInAndOutOverSixteenths) {
    // 16 sixteenths at 120 BPM: 2 s, 4000 blocks.
    LfoState in;
    const LfoValues fade_in = values(0, LFO_FRE, LFO_SQR, 0.0f, -16.0f);
    lfo_restart(in, fade_in);
    EXPECT_NEAR(lfo_step(in, fade_in, 120.0f, LFO_RATE), 1.0f / 4000.0f, 1e-6f);
    for (int b = 0; b < 1999; ++b) lfo_step(in, fade_in, 120.0f, LFO_RATE);
    EXPECT_NEAR(in.value, 0.5f, 1e-3f);
    for (int b = 0; b < 2100; ++b) lfo_step(in, fade_in, 120.0f, LFO_RATE);
    EXPECT_EQ(in.value, 1.0f);

    LfoState out;
    const LfoValues fade_out = values(0, LFO_FRE, LFO_SQR, 0.0f, 16.0f);
    for (int b = 0; b < 4100; ++b) lfo_step(out, fade_out, 120.0f, LFO_RATE);
    EXPECT_EQ(out.value, 0.0f);
}

TEST(Lfo, HoldSamplesTheWaveAtTheTrig) {
    LfoState s;
    s.phase = 0.25f;
    const LfoValues hold = values(32, LFO_HLD, LFO_SIN);
    lfo_restart(s, hold);
    EXPECT_FLOAT_EQ(s.held, 1.0f);
    for (int b = 0; b < 500; ++b) EXPECT_FLOAT_EQ(lfo_step(s, hold, 120.0f, LFO_RATE), 1.0f);
}

TEST(Lfo, EachLfoHasItsOwnSeed) {
    const auto lfos = seeded_lfos();
    EXPECT_EQ(lfos[0].seed, 0x9e3779b9u);
    EXPECT_EQ(lfos[1].seed, 0x3c6ef373u);
    EXPECT_EQ(lfos[2].seed, 0xdaa66d2bu);
}

}  // namespace
}  // namespace quill
