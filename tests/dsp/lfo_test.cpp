// One LFO stepped block by block: speed, stops of ONE and HLF, the random
// wave, the fade and the wave table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>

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

namespace quill {
namespace {

bool same_lfo_state(const LfoState& a, const LfoState& b) {
    return std::memcmp(&a.phase, &b.phase, sizeof a.phase) == 0 && a.travelled == b.travelled && a.held == b.held &&
           a.fade == b.fade && a.smooth == b.smooth && a.random == b.random && a.step == b.step && a.seed == b.seed &&
           a.done == b.done;
}

// An LFO stepped with its block values kept, or only advanced while nothing
// hears it, moves exactly as the plain step: phase, travel, random value,
// slew and fade; values, tempo and restarts change on the way.
TEST(Lfo, KeptBlockValuesAndUnheardBlocksMoveAsThePlainStep) {
    const LfoValues settings[] = {
        values(16, LFO_FRE, LFO_SIN),          values(-32, LFO_ONE, LFO_EXP), values(40, LFO_HLF, LFO_TRI),
        {63.0f, 14.0f, -16.0f, 0.0f, 6.0f, 127.0f, float(LFO_TRG), 20.0f},
        {5.0f, 23.0f, 30.0f, 0.0f, 6.0f, 0.0f, float(LFO_HLD), -64.0f},
    };
    for (const LfoValues& first : settings) {
        LfoState plain, kept, unheard;
        LfoMemo memo_kept, memo_unheard;
        for (int b = 0; b < 3000; ++b) {
            const LfoValues& v = b < 1500 ? first : settings[(b / 300) % std::size(settings)];
            const float tempo = b < 2000 ? 120.0f : 97.5f;
            if (b % 700 == 699) {
                lfo_restart(plain, v);
                lfo_restart(kept, v);
                lfo_restart(unheard, v);
            }
            const float out = lfo_step(plain, v, tempo, LFO_RATE);
            const float out_kept = lfo_step(kept, memo_kept, v, tempo, LFO_RATE);
            lfo_advance(unheard, memo_unheard, v, tempo, LFO_RATE);
            ASSERT_EQ(std::memcmp(&out, &out_kept, sizeof out), 0) << "block " << b;
            ASSERT_TRUE(same_lfo_state(plain, kept)) << "block " << b;
            ASSERT_TRUE(same_lfo_state(plain, unheard)) << "block " << b;
        }
    }
}

}  // namespace
}  // namespace quill
