// A sounding track through the whole mixer path: closed-form gains for a
// steady sample, track effects, the amplitude envelope, the LFOs'
// destinations and a send that comes back from the delay.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/engine_harness.hpp"
#include "engine/sounding_tracks.hpp"
#include "engine/track_lfos.hpp"
#include "fx/fx_ids.hpp"

namespace quill {
namespace {

using test::Harness;
using test::sample_of;
using test::snapshot;

struct Param {
    std::size_t id;
    std::int16_t value;
};

// Renders `blocks` blocks with track 0 previewing a steady sample; returns
// the left and right outputs.
struct Render {
    std::vector<float> l, r;
};

Render preview(PlaySnapshot s, SharedSample sample, std::size_t blocks) {
    Harness h(std::make_unique<PlaySnapshot>(std::move(s)));
    const std::uint64_t frames = sample->left.size();
    h.apply(cmd::PreviewSample{true, 0, 0, frames, std::move(sample)});
    Render out;
    for (std::size_t b = 0; b < blocks; ++b) {
        h.blocks(1);
        out.l.insert(out.l.end(), h.engine().out_left.begin(), h.engine().out_left.end());
        out.r.insert(out.r.end(), h.engine().out_right.begin(), h.engine().out_right.end());
    }
    return out;
}

float pan_gain(float pan, bool right) {
    const float a = (pan + 64.0f) / 127.0f * std::numbers::pi_v<float> / 2.0f;
    return (right ? std::sin(a) : std::cos(a)) * std::sqrt(2.0f);
}

// out = tanh(x * LEV/100 * (VOL/100)^2 (level/100)^2 * pan * (mixer VOL/100)^2
//            * (main volume/100)^2 * 0.5)
TEST(MixerPath, ASteadySampleGivesTheClosedFormGain) {
    struct Case {
        const char* name;
        std::vector<Param> params;
        std::int16_t level, mixer_vol, master, comp_trk;
        float sample, x;  // sample level, and what the track effects make of it
    };
    const Case cases[] = {
        {"defaults", {}, 100, 100, 100, -1, 0.25f, 0.25f},
        {"levels and pan", {{pid::LEV, 80}, {pid::VOL, 127}, {pid::PAN, -40}}, 50, 110, 90, -1, 0.25f, 0.25f},
        {"hard left, direct bus", {{pid::PAN, -64}}, 100, 100, 100, 0, 0.4f, 0.4f},
        {"hard right", {{pid::PAN, 63}}, 100, 100, 100, -1, 0.4f, 0.4f},
        {"BR 127 rounds to whole units", {{25, 127}}, 100, 100, 100, -1, 0.6f, 1.0f},
        {"overdrive", {{26, 127}}, 100, 100, 100, -1, 0.3f,
         std::tanh(std::pow(10.0f, 1.5f) * 0.3f) / std::pow(std::pow(10.0f, 1.5f), 0.35f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaySnapshot s;
        EngineTrack& t = s.tracks[0];
        for (const Param& p : c.params) t.values[p.id] = p.value;
        t.level = c.level;
        s.fx[fxid::VOL] = c.mixer_vol;
        s.fx[fxid::COMP_TRK] = c.comp_trk;
        s.master = c.master;
        const Render out = preview(s, sample_of(48000, c.sample), 3);
        const float lev = float(t.values[pid::LEV]) / 100.0f;
        const float vol = float(t.values[pid::VOL]) / 100.0f;
        const float g = lev * vol * vol * float(c.level * c.level) / 1e4f *
                        float(c.mixer_vol * c.mixer_vol) / 1e4f * float(c.master * c.master) / 1e4f * 0.5f;
        const float pan = float(t.values[pid::PAN]);
        for (std::size_t i = 0; i < out.l.size(); ++i) {
            ASSERT_NEAR(out.l[i], std::tanh(c.x * g * pan_gain(pan, false)), 2e-6f) << i;
            ASSERT_NEAR(out.r[i], std::tanh(c.x * g * pan_gain(pan, true)), 2e-6f) << i;
        }
    }
}

TEST(MixerPath, SampleRateReductionHoldsFramesAndMutedRoutingIsSilent) {
    auto ramp = std::make_shared<SampleData>();
    for (int i = 0; i < 4000; ++i) {
        ramp->left.push_back(float(i) / 8000.0f);
        ramp->right.push_back(float(i) / 8000.0f);
    }
    PlaySnapshot s;
    s.tracks[0].values[27] = 127;  // SRR: 64-frame holds
    const Render out = preview(s, ramp, 10);
    for (std::size_t i = 1; i < out.l.size(); ++i) {
        if (i % 64 == 63) EXPECT_GT(out.l[i], out.l[i - 1]) << i;
        else EXPECT_EQ(out.l[i], out.l[i - 1]) << i;
    }

    Harness h;
    store(h.shared().routing_masks, INITIAL_ROUTING_MASKS & ~std::uint64_t{1});  // track 1 off the mix
    h.apply(cmd::PreviewSample{true, 0, 0, 100, sample_of(100, 0.5f)});
    h.blocks(3);
    for (float x : h.engine().out_left) EXPECT_EQ(x, 0.0f);
}

TEST(MixerPath, TrackSendComesBackFromTheDelay) {
    PlaySnapshot s;
    s.tracks[0].values[29] = 127;  // DEL send
    s.tracks[0].values[pid::VOL] = 0;  // nothing dry
    s.fx[fxid::TIME] = 32;             // 24000 frames at 120 BPM
    Harness h(std::make_unique<PlaySnapshot>(std::move(s)));
    h.apply(cmd::PreviewSample{false, 0, 0, 24, sample_of(24, 0.5f)});
    std::size_t first = 0;
    for (std::size_t b = 0; b < 1100 && first == 0; ++b) {
        h.blocks(1);
        for (std::size_t i = 0; i < BLOCK_FRAMES; ++i)
            if (first == 0 && h.engine().out_left[i] != 0.0f) first = b * BLOCK_FRAMES + i;
    }
    // VOL 0 silences the send too (post-fader): nothing comes back.
    EXPECT_EQ(first, 0u);

    PlaySnapshot t;
    t.tracks[0].values[29] = 127;
    t.fx[fxid::TIME] = 32;
    t.fx[fxid::COMP_TRK] = 0;
    Harness k(std::make_unique<PlaySnapshot>(std::move(t)));
    store(k.shared().routing_masks, INITIAL_ROUTING_MASKS & ~std::uint64_t{1});  // dry off the mix
    k.apply(cmd::PreviewSample{false, 0, 0, 24, sample_of(24, 0.5f)});
    for (std::size_t b = 0; b < 1100 && first == 0; ++b) {
        k.blocks(1);
        for (std::size_t i = 0; i < BLOCK_FRAMES; ++i)
            if (first == 0 && k.engine().out_left[i] != 0.0f) first = b * BLOCK_FRAMES + i;
    }
    EXPECT_EQ(first, 24000u);
}

// A trig-like start set directly on the voice: ATK 0 reaches full level in
// the first frame; HOLD NOTE holds until the note ends at a block boundary,
// then DEC takes over; an idle envelope silences and skips the track.
TEST(AmpEnvelope, AttackHoldNoteEndAndDecay) {
    PlaySnapshot s;
    auto& v = s.tracks[0].values;
    v[20] = 0;    // ATK
    v[21] = 127;  // HOLD: until the note ends
    v[22] = 20;   // DEC: short
    Harness h(std::make_unique<PlaySnapshot>(std::move(s)));
    TrackVoice& voice = h.voice(0);
    voice.sample = sample_of(96000, 0.5f);
    voice.start = voice.pos = 0.0;
    voice.end = 96000.0;
    voice.playing = true;
    voice.gate_on = true;
    voice.gate_left = 30.0;  // ends in the second block
    voice.amp_env.stage = ENV_ATTACK;
    voice.amp_env.hold_forever = 1;

    h.blocks(1);
    const float full = h.engine().out_left[0];
    EXPECT_GT(full, 0.0f);
    for (float x : h.engine().out_left) EXPECT_EQ(x, full);
    h.blocks(1);
    EXPECT_FALSE(voice.gate_on);
    EXPECT_EQ(voice.amp_env.stage, ENV_DECAY);
    EXPECT_LT(h.engine().out_left[23], full);
    h.blocks(2000);
    EXPECT_EQ(voice.amp_env.stage, ENV_IDLE);
    const double pos = voice.pos;
    h.blocks(5);
    EXPECT_EQ(voice.pos, pos);  // skipped: the machine's state is frozen
    for (float x : h.engine().out_left) EXPECT_EQ(x, 0.0f);
}

// Whatever the renderer keeps from block to block (the LFOs' routes, the
// envelopes' coefficients, the effects' and sends' values, the level's gain,
// the sample machines' speeds) is what it would work out afresh: an engine
// that forgets it all before every block sounds the same, bit for bit, while
// the parameters, the level and the tempo change.
TEST(MixerPath, KeptBlockValuesGiveTheFreshSound) {
    Harness kept(test::sounding_snapshot(true), false), fresh(test::sounding_snapshot(true), false);
    test::start_sounding_voices(kept.engine());
    test::start_sounding_voices(fresh.engine());
    for (int b = 0; b < 90; ++b) {
        SCOPED_TRACE(b);
        for (Harness* h : {&kept, &fresh}) {
            auto& tracks = h->engine().current->tracks;
            if (b == 10) tracks[0].values[25] = 40;                            // BR
            if (b == 20) tracks[1].values[pid::OVER] = 60, tracks[1].values[32] = 1;  // OVER, after the filters
            if (b == 30) tracks[2].values[27] = 30, tracks[2].values[28] = 1;  // SRR, after the filters
            if (b == 40) tracks[3].level = 70;
            if (b == 50) tracks[4].values[pid::DEL] = 100, tracks[6].values[70] = 1;  // DEL; BW.RT
            if (b == 60) h->engine().current->bpm = 97.0f;
            if (b == 70) tracks[7].values[89] = 3, tracks[10].values[89] = 2;  // BARS of REPITCH and STRETCH
            if (b == 80) tracks[8].values[57] = 20, tracks[8].values[64] = 90;  // SUS, F.REL
        }
        for (auto& v : fresh.engine().voices) v->memos = TrackVoice::Memos{};
        kept.blocks(1);
        fresh.blocks(1);
        for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(kept.engine().out_left[i]),
                      std::bit_cast<std::uint32_t>(fresh.engine().out_left[i]));
            ASSERT_EQ(std::bit_cast<std::uint32_t>(kept.engine().out_right[i]),
                      std::bit_cast<std::uint32_t>(fresh.engine().out_right[i]));
        }
    }
    EXPECT_NE(kept.engine().out_left[0], 0.0f);
}

TEST(TrackLfos, DestinationsDepthAndPerformanceSources) {
    TrackVoice v(48000.0f);
    EngineTrack t;
    auto& p = t.values;
    // LFO 1: square at full depth on FREQ (row 22); SPD 0 holds it at +1.
    p[33] = 0;
    p[36] = 22;
    p[37] = LFO_SQR;
    p[40] = 63;
    // LFO 2 on LFO 1's SPD (row 1): allowed. LFO 3 on LFO 3's... rows 8..14
    // name LFO 2: allowed for LFO 3, so use row 1 for LFO 1 on itself below.
    p[41] = 0;
    p[44] = 1;
    p[45] = LFO_SQR;
    p[48] = 32;
    step_lfos(v, t, 48000.0f, 120.0f);
    EXPECT_FLOAT_EQ(v.modulation[17], 63.0f / 64.0f * 127.0f);
    EXPECT_FLOAT_EQ(v.modulation[33], 0.5f * 127.0f);

    // An LFO on itself or on a later LFO does nothing.
    p[36] = 1;   // LFO 1 on L1 SPD
    p[44] = 8;   // LFO 2 on L2 SPD
    step_lfos(v, t, 48000.0f, 120.0f);
    for (float m : v.modulation) EXPECT_EQ(m, 0.0f);

    // A narrow destination swings by its range: ROUT (row 47) is 0..1.
    p[36] = 47;
    step_lfos(v, t, 48000.0f, 120.0f);
    EXPECT_FLOAT_EQ(v.modulation[28], 63.0f / 64.0f);

    // Performance: pitch bend at 0 adds nothing; the wheel at 0.5 with DEP -64
    // on PAN (row 40) subtracts 63.5.
    p[36] = 0;
    p[105 + 24] = 40;
    p[109 + 24] = 64;
    p[105 + 32] = 40;
    p[109 + 32] = -64;
    v.perform[3] = 0.0f;
    v.perform[4] = 0.5f;
    step_lfos(v, t, 48000.0f, 120.0f);
    EXPECT_FLOAT_EQ(v.modulation[23], -0.5f * 127.0f);

    // Filter knob F (row 23) follows the filter machine: FDBK on a comb.
    p[105 + 32] = 23;
    p[pid::MACH] = 3;
    step_lfos(v, t, 48000.0f, 120.0f);
    EXPECT_FLOAT_EQ(v.modulation[75], -0.5f * 127.0f);
}

// What the LFOs keep from block to block (their values, where they go, their
// block values) gives what working it all out afresh gives, through changes
// of the tempo, the rate, the filter machine behind a knob destination, a
// lock and a destination.
TEST(TrackLfos, KeptRoutesGiveTheFreshBlocks) {
    EngineTrack t;
    auto& p = t.values;
    p[33] = 40, p[36] = 22, p[37] = LFO_SIN, p[40] = 30;    // LFO 1 on FREQ
    p[41] = 90, p[44] = 23, p[45] = LFO_TRI, p[48] = -20;   // LFO 2 on FLTR F
    p[49] = 100, p[52] = 1, p[53] = LFO_RND, p[56] = 10;    // LFO 3 on L1 SPD
    TrackVoice kept(48000.0f), fresh(48000.0f);
    float tempo = 120.0f, rate = 48000.0f;
    for (int b = 0; b < 60; ++b) {
        SCOPED_TRACE(b);
        if (b == 10) tempo = 133.0f;
        if (b == 20) rate = 44100.0f;
        if (b == 30) p[pid::MACH] = 3;  // FLTR F: FDBK on a comb
        if (b == 40) kept.locks[48] = fresh.locks[48] = LockSlot{true, 50};
        if (b == 50) p[44] = 40;        // LFO 2 on PAN
        fresh.memos = TrackVoice::Memos{};
        step_lfos(kept, t, rate, tempo);
        step_lfos(fresh, t, rate, tempo);
        for (std::size_t id = 0; id < PARAM_COUNT; ++id)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(kept.modulation[id]), std::bit_cast<std::uint32_t>(fresh.modulation[id]))
                << "id " << id;
        for (std::size_t n = 0; n < LFO_COUNT; ++n) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(kept.lfos[n].phase), std::bit_cast<std::uint32_t>(fresh.lfos[n].phase));
            ASSERT_EQ(std::bit_cast<std::uint32_t>(kept.lfos[n].smooth), std::bit_cast<std::uint32_t>(fresh.lfos[n].smooth));
        }
    }
    EXPECT_NE(kept.modulation[23], 0.0f);
}

TEST(TrackLfos, TrigRestartSetsThePhaseFromSph) {
    TrackVoice v(48000.0f);
    EngineTrack t;
    t.values[39] = LFO_TRG;
    t.values[38] = 64;
    v.lfos[0].phase = 0.9f;
    v.lfos[1].phase = 0.9f;  // FRE: kept
    v.lfos[0].fade = v.lfos[1].fade = 0.5f;
    lfo_trig_restart(v, t);
    EXPECT_EQ(v.lfos[0].phase, 0.5f);
    EXPECT_EQ(v.lfos[1].phase, 0.9f);
    EXPECT_EQ(v.lfos[1].fade, 0.0f);
}

// One track that makes something non-finite (a sample of huge values through
// a resonant filter, or a NaN or an infinity it holds) loses its own block;
// the shared buses stay clean: the mix stays finite and the other tracks go
// on sounding through the sends and the compressor.
TEST(MixerPath, ANonFiniteTrackCannotSilenceTheMix) {
    for (const float bad : {3e38f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        Harness h(test::sounding_snapshot(true));
        test::start_sounding_voices(h.engine());
        auto poisoned = std::make_shared<SampleData>(*h.engine().voices[0]->sample);
        for (std::size_t i = 2000; i < 2010; ++i) poisoned->left[i] = poisoned->right[i] = bad;
        h.engine().voices[0]->sample = poisoned;

        std::size_t non_finite = 0;
        double late_energy = 0.0;
        for (std::size_t b = 0; b < 400; ++b) {
            h.blocks(1);
            for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
                const float l = h.engine().out_left[i], r = h.engine().out_right[i];
                if (!std::isfinite(l) || !std::isfinite(r)) ++non_finite;
                else if (b >= 350) late_energy += double(l) * l + double(r) * r;
            }
        }
        EXPECT_EQ(non_finite, 0u);
        EXPECT_GT(late_energy / (50.0 * BLOCK_FRAMES), 1e-6);
    }
}

}  // namespace
}  // namespace quill
