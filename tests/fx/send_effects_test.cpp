// Delay, reverb and chorus driven block by block with their own state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "fx/send_effects.hpp"
#include "params/fx_defs.hpp"

namespace quill {
namespace {

constexpr float SEND_RATE = 48000.0f;

struct Frames {
    std::vector<float> l, r;
};

// Feeds `input` (left send only) through the delay for `frames` frames.
Frames run_delay_for(FxState& s, const FxValues& fx, float tempo, std::size_t frames,
                  const std::vector<float>& input) {
    Frames out;
    StereoBus none;
    for (std::size_t b = 0; b < frames / FX_BLOCK_FRAMES; ++b) {
        StereoBus send, o;
        for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
            const std::size_t n = b * FX_BLOCK_FRAMES + i;
            send.l[i] = n < input.size() ? input[n] : 0.0f;
        }
        run_delay(s, fx, tempo, send, none, 0.0f, o);
        out.l.insert(out.l.end(), o.l.begin(), o.l.end());
        out.r.insert(out.r.end(), o.r.begin(), o.r.end());
    }
    return out;
}

std::vector<std::size_t> nonzero(const std::vector<float>& v, float floor = 1e-6f) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (std::fabs(v[i]) > floor) at.push_back(i);
    return at;
}

TEST(Delay, TimeCountsHundredTwentyEighthsAtTheTempo) {
    const std::size_t line = FxState(SEND_RATE).delay_line_l.size();
    EXPECT_EQ(line, 408000u);
    EXPECT_EQ(delay_target_frames(32, 120, SEND_RATE, line), 24000.0);
    EXPECT_EQ(delay_target_frames(128, 30, SEND_RATE, line), 384000.0);   // 8 s
    EXPECT_EQ(delay_target_frames(128, 20, SEND_RATE, line), 407998.0);   // capped
    EXPECT_EQ(delay_target_frames(0, 120, SEND_RATE, line), 750.0);       // at least 1
}

TEST(Delay, EchoesFallExactlyOnTheDelayTime) {
    FxValues fx = default_fx();
    fx[fxid::TIME] = 32;
    fx[fxid::FDBK] = 64;
    fx[fxid::WID] = 0;
    FxState s(SEND_RATE);
    const Frames out = run_delay_for(s, fx, 120.0f, 72000, {1.0f});
    const auto at = nonzero(out.l, 1e-3f);
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(at.front(), 24000u);
    EXPECT_FLOAT_EQ(out.l[24000], std::tanh(0.5f));  // the mono input is (L + R) / 2
    EXPECT_EQ(out.r[24000], out.l[24000]);          // WID 0: centred
    // The repeat, through the feedback filters, around 48000.
    EXPECT_GT(std::fabs(out.l[48000]) + std::fabs(out.l[48001]), 0.1f);
    for (std::size_t i : at) EXPECT_TRUE((i >= 24000 && i < 24010) || (i >= 48000 && i < 48010)) << i;
}

TEST(Delay, PingPongAlternatesSidesAndFullFeedbackStaysBounded) {
    FxValues fx = default_fx();
    fx[fxid::TIME] = 32;
    fx[fxid::X] = 1;
    fx[fxid::WID] = 63;
    fx[fxid::FDBK] = 127;
    FxState s(SEND_RATE);
    const Frames out = run_delay_for(s, fx, 120.0f, 72000, {1.0f});
    EXPECT_GT(std::fabs(out.l[24000]), 0.3f);
    EXPECT_LT(std::fabs(out.r[24000]), 0.05f);
    EXPECT_GT(std::fabs(out.r[48000]) + std::fabs(out.r[48001]), 0.3f);

    // Full feedback on a loud input: the repeats never exceed the tanh bound.
    FxState t(SEND_RATE);
    std::vector<float> loud(48000, 5.0f);
    const Frames o = run_delay_for(t, fx, 240.0f, 480000, loud);
    for (std::size_t i = 0; i < o.l.size(); ++i) ASSERT_LE(std::fabs(o.l[i]), 1.0f + 1e-6f);

    // X on with WID 0: both sides are the mid.
    fx[fxid::WID] = 0;
    FxState u(SEND_RATE);
    const Frames m = run_delay_for(u, fx, 120.0f, 50000, {1.0f});
    for (std::size_t i = 0; i < m.l.size(); ++i) ASSERT_EQ(m.l[i], m.r[i]);
}

// Extreme settings keep the reverb's tail finite, and it dies away.
TEST(Reverb, TailsStayFiniteAndDecay) {
    struct Case {
        std::int16_t dec, freq, gain, pre;
    };
    const Case cases[] = {{127, 127, 0, 127}, {127, 0, 127, 0}, {127, 127, 127, 64}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "DEC " << c.dec << " FREQ " << c.freq << " GAIN " << c.gain);
        FxValues fx = default_fx();
        fx[fxid::DEC] = c.dec;
        fx[fxid::FREQ] = c.freq;
        fx[fxid::GAIN] = c.gain;
        fx[fxid::PRE] = c.pre;
        FxState s(SEND_RATE);
        StereoBus none;
        std::uint32_t seed = 1;
        double first = 0.0, last = 0.0;
        const std::size_t blocks = 30 * 2000;  // 30 s
        for (std::size_t b = 0; b < blocks; ++b) {
            StereoBus send, out;
            if (b < 2000) {
                for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
                    seed = seed * 1664525u + 1013904223u;
                    send.l[i] = send.r[i] = float(seed >> 8) / float(1 << 24) * 2.0f - 1.0f;
                }
            }
            run_reverb(s, fx, send, none, 0.0f, none, 0.0f, out);
            for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
                ASSERT_TRUE(std::isfinite(out.l[i]) && std::isfinite(out.r[i]));
                const double e = double(out.l[i]) * out.l[i] + double(out.r[i]) * out.r[i];
                if (b >= 2000 && b < 4000) first += e;
                if (b >= blocks - 2000) last += e;
            }
        }
        EXPECT_GT(first, 0.0);
        EXPECT_LT(last, first * 1e-3);
    }
}

TEST(Reverb, PreDelayHoldsTheInputBack) {
    FxValues fx = default_fx();
    fx[fxid::PRE] = 127;  // 0.3 s: 14400 frames
    fx[fxid::REV_HPF] = 0;
    FxState s(SEND_RATE);
    StereoBus none;
    std::size_t first = 0;
    for (std::size_t b = 0; b < 1000 && first == 0; ++b) {
        StereoBus send, out;
        if (b == 0) send.l[0] = 1.0f;
        run_reverb(s, fx, send, none, 0.0f, none, 0.0f, out);
        for (std::size_t i = 0; i < FX_BLOCK_FRAMES && first == 0; ++i)
            if (out.l[i] != 0.0f) first = b * FX_BLOCK_FRAMES + i;
    }
    // The shortest comb (1116 frames at 44.1 kHz: a line of 1215 at 48 kHz)
    // follows.
    EXPECT_EQ(first, 14400u + 1215u);
}

TEST(Chorus, WidthZeroIsMonoAndTheTapsSitEightToSixteenMillisecondsBack) {
    FxValues fx = default_fx();
    fx[fxid::WDTH] = 0;
    fx[fxid::DPTH] = 0;
    FxState s(SEND_RATE);
    std::vector<float> l, r;
    for (std::size_t b = 0; b < 40; ++b) {
        StereoBus send, out;
        if (b == 0) send.l[0] = send.r[0] = 1.0f;
        run_chorus(s, fx, send, out);
        l.insert(l.end(), out.l.begin(), out.l.end());
        r.insert(r.end(), out.r.begin(), out.r.end());
    }
    EXPECT_EQ(l, r);
    const auto at = nonzero(l);
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(at.front(), 384u);  // 8 ms with no depth
}

TEST(SendEffects, ReturnsFollowTheRoutingAndTheirLevels) {
    FxValues fx = default_fx();
    fx[fxid::TIME] = 1;  // 750 frames
    fx[fxid::DEL_VOL] = 127;
    FxState s(SEND_RATE);
    SendBuses sends;
    sends.delay.l[0] = 1.0f;
    EffectOutputs o;
    StereoBus returns;
    // Only the delay return reaches the mix.
    const MixRouting routing{std::uint64_t{1} << 16};
    float sum = 0.0f;
    for (int b = 0; b < 40; ++b) {
        run_send_effects(s, fx, 120.0f, routing, sends, o, returns);
        sends = SendBuses{};
        for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
            EXPECT_EQ(returns.l[i], o.delay.l[i]);  // VOL 127 is unity here: (127/127)^2
            sum += std::fabs(returns.l[i]);
        }
        returns = StereoBus{};
    }
    EXPECT_GT(sum, 0.4f);
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// Effects that skip their silent blocks give what computing those blocks
// gives: silence out, and the positions, the glide of the delay time and the
// chorus LFO where the full computation leaves them, so that the sound that
// follows is the same to the bit.
TEST(SendEffects, SilentBlocksSkippedGiveTheComputedSound) {
    FxValues fx = default_fx();
    fx[fxid::TIME] = 3;
    fx[fxid::DPTH] = 100;
    fx[fxid::SPD] = 90;
    fx[fxid::PRE] = 40;
    fx[fxid::DEL_REV] = 60;
    fx[fxid::CHO_DEL] = 50;
    fx[fxid::CHO_REV] = 70;
    // Every return and every send between the effects on.
    const MixRouting routing{(std::uint64_t{0x7} << 16) | (std::uint64_t{0x3} << 40)};
    FxState skipping(SEND_RATE), computing(SEND_RATE);
    const auto force_computing = [](FxState& s) { s.chorus_quiet = s.delay_quiet = s.predelay_quiet = s.tank_quiet = 0; };
    std::uint32_t seed = 11;
    for (int b = 0; b < 6000; ++b) {
        // Silence, a burst on every send, then silence again; the tempo
        // changes so that the delay time glides during the silence.
        SendBuses sends;
        if (b >= 3000 && b < 3010) {
            for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
                seed = seed * 1664525u + 1013904223u;
                const float x = float(seed >> 8) / float(1 << 24) - 0.5f;
                sends.delay.l[i] = x, sends.reverb.r[i] = -x, sends.chorus.l[i] = 0.5f * x;
            }
        }
        const float tempo = b < 1000 ? 120.0f : 77.0f;
        force_computing(computing);
        EffectOutputs out_skipping, out_computing;
        StereoBus returns_skipping, returns_computing;
        run_send_effects(skipping, fx, tempo, routing, sends, out_skipping, returns_skipping);
        run_send_effects(computing, fx, tempo, routing, sends, out_computing, returns_computing);
        for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
            ASSERT_EQ(std::memcmp(&returns_skipping.l[i], &returns_computing.l[i], sizeof(float)), 0) << b;
            ASSERT_EQ(std::memcmp(&returns_skipping.r[i], &returns_computing.r[i], sizeof(float)), 0) << b;
            ASSERT_EQ(out_skipping.delay.l[i], out_computing.delay.l[i]) << b;
            ASSERT_EQ(out_skipping.chorus.r[i], out_computing.chorus.r[i]) << b;
        }
        ASSERT_EQ(skipping.chorus_write, computing.chorus_write);
        ASSERT_EQ(skipping.delay_write, computing.delay_write);
        ASSERT_EQ(skipping.predelay_write, computing.predelay_write);
        ASSERT_EQ(std::memcmp(&skipping.delay_time, &computing.delay_time, sizeof(float)), 0) << b;
        ASSERT_EQ(std::memcmp(&skipping.chorus_phase, &computing.chorus_phase, sizeof(float)), 0) << b;
        for (std::size_t c = 0; c < skipping.combs_r.size(); ++c)
            ASSERT_EQ(skipping.combs_r[c].index, computing.combs_r[c].index);
        for (std::size_t a = 0; a < skipping.allpasses_l.size(); ++a)
            ASSERT_EQ(skipping.allpasses_l[a].index, computing.allpasses_l[a].index);
    }
    // Before the burst the skipping effects were idle all along.
    FxState fresh(SEND_RATE);
    EXPECT_EQ(fresh.delay_quiet, FxState::QUIET_SINCE_EVER);
}

}  // namespace
}  // namespace quill
