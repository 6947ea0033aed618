// The filter machines and the base-width filter: open settings pass audio
// unchanged, sine measurements give each machine's response, the combs ring
// at their delay.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>
#include <vector>

#include "dsp/deferred_svf.hpp"
#include "dsp/filter_state.hpp"

namespace quill {
namespace {

constexpr float FILTER_RATE = 48000.0f;

// The FREQ position of a frequency.
float cutoff_of(float hz) { return 127.0f * std::log10(hz / 20.0f) / 3.0f; }

// Gain of a filter for a sine at `hz`, after the filter has settled.
template <class F>
float gain_at(F&& process, float hz) {
    const std::size_t settle = 48000, measure = 48000;
    double in = 0.0, out = 0.0;
    for (std::size_t i = 0; i < settle + measure; ++i) {
        const float x = std::sin(2.0f * std::numbers::pi_v<float> * hz * float(i % 480000) / FILTER_RATE);
        const float y = process(x);
        if (i >= settle) in += double(x) * x, out += double(y) * y;
    }
    return float(std::sqrt(out / in));
}

float machine_gain(std::uint64_t machine, float cutoff, float f, float g, float hz) {
    FilterState s;
    s.set_coefficients(machine, cutoff, f, g, FILTER_RATE);
    return gain_at([&](float x) { return s.process(x); }, hz);
}

TEST(FilterMachines, OpenMultiModeAndLowpass4PassAudioUnchanged) {
    for (std::uint64_t m : {FILTER_MULTI_MODE, FILTER_LOWPASS_4}) {
        FilterState s;
        s.set_coefficients(m, 127.0f, 0.0f, 0.0f, FILTER_RATE);
        for (int i = 0; i < 5000; ++i) {
            const float x = std::sin(float(i) * 0.37f) * 0.9f + (i % 7 == 0 ? 0.3f : 0.0f);
            ASSERT_EQ(s.process(x), x) << m << " frame " << i;
        }
    }
}

TEST(FilterMachines, SineResponseAtAFewPoints) {
    const float c1k = cutoff_of(1000.0f);
    struct Case {
        const char* name;
        std::uint64_t machine;
        float cutoff, f, g, hz;
        float want, tolerance;  // gain
    };
    const Case cases[] = {
        {"multi-mode low-pass, an octave down", FILTER_MULTI_MODE, c1k, 0, 0, 100.0f, 1.0f, 0.01f},
        {"multi-mode low-pass at the cutoff: Q 0.707", FILTER_MULTI_MODE, c1k, 0, 0, 1000.0f, 0.707f, 0.01f},
        {"multi-mode low-pass a decade up: -40 dB", FILTER_MULTI_MODE, c1k, 0, 0, 10000.0f, 0.0085f, 0.003f},
        {"multi-mode band-pass at TYPE 64", FILTER_MULTI_MODE, c1k, 0, 63.5f, 1000.0f, 1.0f, 0.01f},
        {"multi-mode high-pass at TYPE 127", FILTER_MULTI_MODE, c1k, 0, 127, 10000.0f, 1.0f, 0.01f},
        {"multi-mode resonance peak", FILTER_MULTI_MODE, c1k, 127, 0, 1000.0f, 19.8f, 0.5f},
        {"lowpass 4 at the cutoff: four poles", FILTER_LOWPASS_4, c1k, 0, 0, 1000.0f, 0.25f, 0.01f},
        {"lowpass 4 passes the bass", FILTER_LOWPASS_4, c1k, 0, 0, 50.0f, 1.0f, 0.01f},
        {"EQ +18 dB at the centre", FILTER_EQ, c1k, 64, 64, 1000.0f, 7.94f, 0.08f},
        {"EQ far from the centre", FILTER_EQ, c1k, 64, 127, 50.0f, 1.0f, 0.02f},
        {"EQ GAIN 0 is flat", FILTER_EQ, c1k, 0, 127, 1000.0f, 1.0f, 0.001f},
        {"legacy TYPE 1 is a high-pass even at FREQ 127", FILTER_LEGACY, 127, 0, 1, 1000.0f, 0.0003f, 0.0002f},
        {"legacy low-pass", FILTER_LEGACY, c1k, 0, 0, 10000.0f, 0.0085f, 0.003f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(machine_gain(c.machine, c.cutoff, c.f, c.g, c.hz), c.want, c.tolerance);
    }
}

// FREQ at 480 Hz: a delay of 100 frames. COMB+ peaks at multiples of 480 Hz
// and dips between them; COMB- the other way round.
TEST(FilterMachines, CombPeaksFallAtTheDelay) {
    const float c = cutoff_of(480.0f);
    FilterState s;
    s.set_coefficients(FILTER_COMB_PLUS, c, 127.0f, 127.0f, FILTER_RATE);
    EXPECT_NEAR(s.comb_delay, 100.0f, 0.01f);
    EXPECT_FLOAT_EQ(s.comb_feedback, 0.99f);
    std::vector<float> out;
    for (int i = 0; i < 400; ++i) out.push_back(s.process(i == 0 ? 1.0f : 0.0f));
    EXPECT_EQ(out[0], 1.0f);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_NEAR(out[std::size_t(100 * k)], std::pow(0.99f, float(k)), 0.01f);
        EXPECT_NEAR(out[std::size_t(100 * k - 50)], 0.0f, 1e-6f);
    }

    // (A full-scale sine at the peak reaches the output's limit of 8.)
    EXPECT_GT(machine_gain(FILTER_COMB_PLUS, c, 127, 127, 480.0f),
              20.0f * machine_gain(FILTER_COMB_PLUS, c, 127, 127, 240.0f));
    EXPECT_GT(machine_gain(FILTER_COMB_MINUS, c, 127, 127, 240.0f),
              20.0f * machine_gain(FILTER_COMB_MINUS, c, 127, 127, 480.0f));
}

TEST(FilterMachines, CombStaysBoundedAndAMachineChangeSilencesIt) {
    FilterState s;
    s.set_coefficients(FILTER_COMB_MINUS, 40.0f, 127.0f, 127.0f, FILTER_RATE);
    EXPECT_FLOAT_EQ(s.comb_feedback, -0.99f);
    float largest = 0.0f;
    for (int i = 0; i < 48000; ++i) largest = std::max(largest, std::fabs(s.process(i % 50 < 25 ? 4.0f : -4.0f)));
    EXPECT_LE(largest, 8.0f);
    // FREQ 0: 20 Hz is a delay of 2400 frames.
    s.set_coefficients(FILTER_COMB_PLUS, 0.0f, 64.0f, 127.0f, FILTER_RATE);
    EXPECT_FLOAT_EQ(s.comb_delay, 2400.0f);
    for (int i = 0; i < 2400; ++i) s.process(1.0f);
    s.set_coefficients(FILTER_COMB_PLUS, 0.0f, 64.0f, 127.0f, FILTER_RATE);  // same machine: rings on
    EXPECT_NE(s.process(0.0f), 0.0f);
    s.set_coefficients(FILTER_MULTI_MODE, 127.0f, 0.0f, 0.0f, FILTER_RATE);
    s.set_coefficients(FILTER_COMB_PLUS, 0.0f, 64.0f, 127.0f, FILTER_RATE);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(s.process(0.0f), 0.0f);
}

TEST(BaseWidthFilter, StagesFollowBaseAndWidth) {
    BaseWidthFilter f;
    f.set(0.0f, 127.0f, FILTER_RATE);  // both off
    EXPECT_FALSE(f.base_on[0] || f.width_on[0] || f.base_on[1] || f.width_on[1]);
    EXPECT_EQ(f.process(0, 0.3f), 0.3f);

    f.set(cutoff_of(1000.0f), 127.0f, FILTER_RATE);  // high-pass only
    EXPECT_TRUE(f.base_on[1]);
    EXPECT_FALSE(f.width_on[1]);
    EXPECT_NEAR(gain_at([&](float x) { return f.process(0, x); }, 100.0f), 0.01f, 0.002f);

    BaseWidthFilter g;
    g.set(0.0f, cutoff_of(1000.0f), FILTER_RATE);  // low-pass only
    EXPECT_NEAR(gain_at([&](float x) { return g.process(1, x); }, 10000.0f), 0.01f, 0.003f);
    EXPECT_NEAR(gain_at([&](float x) { return g.process(1, x); }, 100.0f), 1.0f, 0.01f);
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// Bit-for-bit equality of two floats (signed zeros apart, NaN equal to itself).
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A track's filters set up as the block renderer sets them: both channels'
// machines from one computation, and the base-width filter.
struct TrackFilters {
    FilterState l, r;
    BaseWidthFilter bw;

    void set(std::uint64_t machine, float cutoff, float f, float g, float base, float width) {
        if (l.set_coefficients(machine, cutoff, f, g, FILTER_RATE) || r.machine != l.machine) r.copy_coefficients(l);
        bw.set(base, width, FILTER_RATE);
    }
};

// The block passes (one fused pass, left and right in lanes, a bypassed
// state-variable machine's state left to the deferred batch) give every
// frame and every state value of the frame-by-frame filters, for every
// machine, with and without the base-width stages, in both orders, through
// coefficient and machine changes.
TEST(FilterBlocks, GiveTheFrameByFrameValues) {
    struct Setting {
        std::uint64_t machine;
        float cutoff, f, g;
    };
    const Setting settings[] = {
        {FILTER_MULTI_MODE, 127.0f, 0.0f, 0.0f},  // bypassed, state still moving
        {FILTER_MULTI_MODE, 70.5f, 40.0f, 90.0f}, {FILTER_LOWPASS_4, 127.0f, 0.0f, 0.0f},
        {FILTER_LOWPASS_4, 55.0f, 100.0f, 0.0f},  {FILTER_EQ, 80.0f, -40.0f, 30.0f},
        {FILTER_COMB_MINUS, 60.0f, 90.0f, 70.0f}, {FILTER_COMB_PLUS, 30.0f, 127.0f, 127.0f},
        {FILTER_LEGACY, 127.0f, 0.0f, 0.0f},      {FILTER_LEGACY, 90.0f, 60.0f, 1.0f},
        // Combs of about five frames and of under three, damped and not.
        {FILTER_COMB_PLUS, 113.0f, 60.0f, 90.0f}, {FILTER_COMB_MINUS, 112.0f, 100.0f, 127.0f},
        {FILTER_COMB_MINUS, 127.0f, 100.0f, 127.0f},
    };
    const std::pair<float, float> base_widths[] = {{0.0f, 127.0f}, {10.0f, 127.0f}, {0.0f, 80.0f}, {20.0f, 60.0f}};
    std::uint32_t seed = 3;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24) * 2.0f - 1.0f;
    };
    for (const auto& [base, width] : base_widths) {
        for (const bool machine_first : {false, true}) {
            TrackFilters frames, blocks;  // the reference and the block passes
            DeferredSvf deferred;
            for (std::size_t b = 0; b < 120; ++b) {
                const Setting& s = settings[(b / 10) % std::size(settings)];
                frames.set(s.machine, s.cutoff, s.f, s.g, base, width);
                blocks.set(s.machine, s.cutoff, s.f, s.g, base, width);
                std::array<float, DeferredSvf::FRAMES> l{}, r{}, want_l{}, want_r{};
                for (std::size_t i = 0; i < l.size(); ++i) {
                    l[i] = b % 7 == 3 ? 0.0f : noise();
                    r[i] = i % 5 == 0 ? -0.0f : noise();
                    const auto one = [&](FilterState& m, std::size_t ch, float x) {
                        return machine_first ? frames.bw.process(ch, m.process(x)) : m.process(frames.bw.process(ch, x));
                    };
                    want_l[i] = one(frames.l, 0, l[i]);
                    want_r[i] = one(frames.r, 1, r[i]);
                }
                FilterState::process_chain(blocks.l, blocks.r, blocks.bw, machine_first, l.data(), r.data(), l.size(),
                                           b % 2 ? &deferred : nullptr);
                deferred.run();
                for (std::size_t i = 0; i < l.size(); ++i) {
                    ASSERT_TRUE(same_bits(l[i], want_l[i]) && same_bits(r[i], want_r[i]))
                        << "block " << b << " frame " << i << " base " << base << " first " << machine_first;
                }
                for (const auto& [got, want] : {std::pair{&blocks.l, &frames.l}, std::pair{&blocks.r, &frames.r}}) {
                    ASSERT_TRUE(same_bits(got->svf_ic1, want->svf_ic1) && same_bits(got->svf_ic2, want->svf_ic2));
                    for (std::size_t k = 0; k < 4; ++k) ASSERT_TRUE(same_bits(got->ladder_s[k], want->ladder_s[k]));
                    ASSERT_TRUE(same_bits(got->eq_z1, want->eq_z1) && same_bits(got->eq_z2, want->eq_z2));
                    ASSERT_TRUE(same_bits(got->comb_damp, want->comb_damp));
                }
                ASSERT_TRUE(same_bits(blocks.bw.base_hp_r.ic1, frames.bw.base_hp_r.ic1) &&
                            same_bits(blocks.bw.width_lp_l.ic2, frames.bw.width_lp_l.ic2));
            }
        }
    }
}

// Several tracks' filters run together, those alike two, three or four at a
// time side by side, give each track what its own pass gives: every frame and
// every state value, while the tracks' machines, stages and orders meet and
// part. `pick(b, t)` is track t's setting and order in block b.
template <class Pick>
void check_tracks_together(std::size_t tracks, std::size_t blocks, Pick pick) {
    constexpr std::size_t MAX_TRACKS = 16;
    ASSERT_LE(tracks, MAX_TRACKS);
    std::uint32_t seed = 11;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24) * 2.0f - 1.0f;
    };
    auto alone = std::make_unique<std::array<TrackFilters, MAX_TRACKS>>();
    auto together = std::make_unique<std::array<TrackFilters, MAX_TRACKS>>();
    DeferredSvf deferred_alone, deferred_together;
    for (std::size_t b = 0; b < blocks; ++b) {
        using Block = std::array<float, DeferredSvf::FRAMES>;
        std::array<Block, MAX_TRACKS> l, r, want_l, want_r;
        std::array<FilterState::Chain, MAX_TRACKS> chains;
        for (std::size_t t = 0; t < tracks; ++t) {
            const auto [s, first] = pick(b, t);
            (*alone)[t].set(s.machine, s.cutoff, s.f, s.g, s.base, s.width);
            (*together)[t].set(s.machine, s.cutoff, s.f, s.g, s.base, s.width);
            for (std::size_t i = 0; i < DeferredSvf::FRAMES; ++i) {
                l[t][i] = want_l[t][i] = noise();
                r[t][i] = want_r[t][i] = i % 5 == 0 ? -0.0f : noise();
            }
            FilterState::process_chain((*alone)[t].l, (*alone)[t].r, (*alone)[t].bw, first, want_l[t].data(),
                                       want_r[t].data(), DeferredSvf::FRAMES, &deferred_alone);
            chains[t] = {&(*together)[t].l, &(*together)[t].r, &(*together)[t].bw, first, l[t].data(), r[t].data()};
        }
        FilterState::process_chains({chains.data(), tracks}, &deferred_together);
        deferred_alone.run();
        deferred_together.run();
        for (std::size_t t = 0; t < tracks; ++t) {
            for (std::size_t i = 0; i < DeferredSvf::FRAMES; ++i)
                ASSERT_TRUE(same_bits(l[t][i], want_l[t][i]) && same_bits(r[t][i], want_r[t][i]))
                    << "block " << b << " track " << t << " frame " << i;
            const TrackFilters& got = (*together)[t];
            const TrackFilters& want = (*alone)[t];
            for (const auto& [g, w] : {std::pair{&got.l, &want.l}, std::pair{&got.r, &want.r}}) {
                ASSERT_TRUE(same_bits(g->svf_ic1, w->svf_ic1) && same_bits(g->svf_ic2, w->svf_ic2)) << b << " " << t;
                for (std::size_t k = 0; k < 4; ++k) ASSERT_TRUE(same_bits(g->ladder_s[k], w->ladder_s[k]));
                ASSERT_TRUE(same_bits(g->eq_z1, w->eq_z1) && same_bits(g->eq_z2, w->eq_z2));
                ASSERT_TRUE(same_bits(g->comb_damp, w->comb_damp));
            }
            for (const auto& [g, w] : {std::pair{&got.bw.base_hp_l, &want.bw.base_hp_l},
                                       std::pair{&got.bw.base_hp_r, &want.bw.base_hp_r},
                                       std::pair{&got.bw.width_lp_l, &want.bw.width_lp_l},
                                       std::pair{&got.bw.width_lp_r, &want.bw.width_lp_r}})
                ASSERT_TRUE(same_bits(g->ic1, w->ic1) && same_bits(g->ic2, w->ic2)) << b << " " << t;
        }
    }
}

struct ChainSetting {
    std::uint64_t machine;
    float cutoff, f, g, base, width;
};

constexpr ChainSetting CHAIN_SETTINGS[] = {
    {FILTER_MULTI_MODE, 70.5f, 40.0f, 90.0f, 0.0f, 127.0f}, {FILTER_LOWPASS_4, 55.0f, 100.0f, 0.0f, 10.0f, 127.0f},
    {FILTER_EQ, 80.0f, -40.0f, 30.0f, 0.0f, 80.0f},         {FILTER_LEGACY, 90.0f, 60.0f, 1.0f, 20.0f, 60.0f},
    {FILTER_LOWPASS_4, 127.0f, 0.0f, 0.0f, 0.0f, 127.0f},   {FILTER_MULTI_MODE, 127.0f, 0.0f, 0.0f, 10.0f, 60.0f},
    {FILTER_COMB_PLUS, 30.0f, 127.0f, 127.0f, 0.0f, 127.0f}, {FILTER_MULTI_MODE, 40.0f, 20.0f, 30.0f, 0.0f, 127.0f},
    {FILTER_COMB_MINUS, 90.0f, 100.0f, 60.0f, 10.0f, 100.0f}, {FILTER_COMB_PLUS, 113.0f, 60.0f, 127.0f, 10.0f, 100.0f},
    // Combs of under three frames, damped and not.
    {FILTER_COMB_MINUS, 127.0f, 100.0f, 90.0f, 10.0f, 100.0f}, {FILTER_COMB_PLUS, 124.0f, 60.0f, 127.0f, 0.0f, 127.0f},
};
constexpr std::size_t CHAIN_SETTING_COUNT = std::size(CHAIN_SETTINGS);

TEST(FilterBlocks, TracksRunTogetherGiveEachTracksOwnValues) {
    // Seven tracks, every one changing setting every few blocks; some meet.
    check_tracks_together(7, 160, [](std::size_t b, std::size_t t) {
        return std::pair{CHAIN_SETTINGS[(b / (3 + t % 3) + t / 2) % CHAIN_SETTING_COUNT], (b / 8 + t) % 3 == 0};
    });
    // Sixteen tracks that mostly share one setting and order: groups of one
    // to four tracks of a kind, and more.
    check_tracks_together(16, 120, [](std::size_t b, std::size_t t) {
        return std::pair{CHAIN_SETTINGS[(b / 6 + (t % 5 == 0) + (t % 7 == 3)) % CHAIN_SETTING_COUNT], b % 4 == 1};
    });
    // Six or seven "LOWPASS 4" and state-variable tracks with the same stages
    // and order in changing numbers (those left over from groups of four
    // join the others), beside tracks of every kind.
    static constexpr ChainSetting SAME_STAGES[] = {
        {FILTER_LOWPASS_4, 55.0f, 100.0f, 0.0f, 10.0f, 100.0f}, {FILTER_MULTI_MODE, 70.5f, 40.0f, 90.0f, 10.0f, 100.0f},
        {FILTER_LEGACY, 90.0f, 60.0f, 1.0f, 10.0f, 100.0f},     {FILTER_LOWPASS_4, 127.0f, 0.0f, 0.0f, 10.0f, 100.0f},
        {FILTER_EQ, 80.0f, -40.0f, 30.0f, 10.0f, 100.0f},
    };
    check_tracks_together(16, 120, [](std::size_t b, std::size_t t) {
        const ChainSetting& s = t < 8 ? SAME_STAGES[(t + b / 4) % std::size(SAME_STAGES)]
                                      : CHAIN_SETTINGS[(t + b / 3) % CHAIN_SETTING_COUNT];
        return std::pair{s, (b / 8) % 2 == 1};
    });
}

}  // namespace
}  // namespace quill
