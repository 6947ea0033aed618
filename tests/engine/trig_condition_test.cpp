// Trig conditions: fill, the condition kinds with their memory, probability
// and mutes.
#include <gtest/gtest.h>

#include "engine/sequencer_probe.hpp"

namespace quill {
namespace {

using test::blocks_of;
using test::BLOCKS_PER_STEP;
using test::Harness;
using test::of_track;
using test::probe_pattern;
using test::probe_track;
using test::run_blocks;

// Condition values: odd the plain kinds, each followed by its negation.
constexpr std::int16_t NONE = 0, PRE = 1, NOT_PRE = 2, NEI = 3, NOT_NEI = 4, FIRST = 5,
                       NOT_FIRST = 6, LAST = 7, RATIO_1_2 = 9, RATIO_2_4 = 21;
constexpr std::uint8_t MEM_FALSE = 0, MEM_TRUE = 1, NO_MEM = 2;

TEST(TrigCondition, KindsAndTheirMemory) {
    struct Case {
        const char* name;
        std::size_t track;
        std::int16_t cond, fill_mode, prob;
        bool fill;
        std::uint32_t cycle;
        bool last, muted;
        std::uint8_t mem_before, left_mem;  // the track's own and track t-1's memory
        bool want;
        std::uint8_t want_mem;
    };
    const Case cases[] = {
        {"none", 3, NONE, 0, 100, false, 5, false, false, NO_MEM, MEM_FALSE, true, NO_MEM},
        {"1ST first cycle", 3, FIRST, 0, 100, false, 0, false, false, NO_MEM, NO_MEM, true, MEM_TRUE},
        {"1ST later", 3, FIRST, 0, 100, false, 1, false, false, NO_MEM, NO_MEM, false, MEM_FALSE},
        {"!1ST first cycle", 3, NOT_FIRST, 0, 100, false, 0, false, false, NO_MEM, NO_MEM, false, MEM_FALSE},
        {"!1ST later", 3, NOT_FIRST, 0, 100, false, 4, false, false, NO_MEM, NO_MEM, true, MEM_TRUE},
        {"LST in the last cycle", 3, LAST, 0, 100, false, 2, true, false, NO_MEM, NO_MEM, true, MEM_TRUE},
        {"LST otherwise", 3, LAST, 0, 100, false, 2, false, false, MEM_TRUE, NO_MEM, false, MEM_FALSE},
        {"1:2 cycle 4", 3, RATIO_1_2, 0, 100, false, 4, false, false, NO_MEM, NO_MEM, true, MEM_TRUE},
        {"1:2 cycle 3", 3, RATIO_1_2, 0, 100, false, 3, false, false, NO_MEM, NO_MEM, false, MEM_FALSE},
        {"2:4 cycle 5", 3, RATIO_2_4, 0, 100, false, 5, false, false, NO_MEM, NO_MEM, true, MEM_TRUE},
        {"2:4 cycle 2", 3, RATIO_2_4, 0, 100, false, 2, false, false, NO_MEM, NO_MEM, false, MEM_FALSE},
        // PRE reads the track's own memory and never writes it.
        {"PRE after true", 3, PRE, 0, 100, false, 0, false, false, MEM_TRUE, NO_MEM, true, MEM_TRUE},
        {"PRE after false", 3, PRE, 0, 100, false, 0, false, false, MEM_FALSE, NO_MEM, false, MEM_FALSE},
        {"PRE with none yet", 3, PRE, 0, 100, false, 0, false, false, NO_MEM, MEM_TRUE, false, NO_MEM},
        {"!PRE after false", 3, NOT_PRE, 0, 100, false, 0, false, false, MEM_FALSE, NO_MEM, true, MEM_FALSE},
        // NEI reads the track before.
        {"NEI after true", 3, NEI, 0, 100, false, 0, false, false, MEM_FALSE, MEM_TRUE, true, MEM_TRUE},
        {"NEI after false", 3, NEI, 0, 100, false, 0, false, false, MEM_TRUE, MEM_FALSE, false, MEM_FALSE},
        {"NEI on the first track", 0, NEI, 0, 100, false, 0, false, false, NO_MEM, NO_MEM, false, MEM_FALSE},
        {"!NEI on the first track", 0, NOT_NEI, 0, 100, false, 0, false, false, NO_MEM, NO_MEM, true, MEM_TRUE},
        // FILL gives false at once and leaves the memory alone.
        {"FILL without fill", 3, FIRST, 1, 100, false, 0, false, false, MEM_TRUE, NO_MEM, false, MEM_TRUE},
        {"FILL with fill", 3, FIRST, 1, 100, true, 0, false, false, NO_MEM, NO_MEM, true, MEM_TRUE},
        {"!FILL with fill", 3, NONE, 2, 100, true, 0, false, false, NO_MEM, NO_MEM, false, NO_MEM},
        // Without a condition only a drawn probability is remembered.
        {"PROB 0", 3, NONE, 0, 0, false, 0, false, false, MEM_TRUE, NO_MEM, false, MEM_FALSE},
        // A muted track decides and remembers, but never plays.
        {"muted", 3, FIRST, 0, 100, false, 0, false, true, NO_MEM, NO_MEM, false, MEM_TRUE},
    };
    for (const Case& c : cases) {
        auto s = probe_pattern();
        s->tracks[c.track].steps[2].on = true;
        s->tracks[c.track].values[pid::COND] = c.cond;
        s->tracks[c.track].values[pid::FILL] = c.fill_mode;
        s->tracks[c.track].values[pid::PROB] = c.prob;
        s->tracks[c.track].muted = c.muted;
        Harness h(std::move(s));
        Engine& e = h.engine();
        e.fill = c.fill;
        e.last_condition[c.track] = c.mem_before;
        if (c.track > 0) e.last_condition[c.track - 1] = c.left_mem;
        EXPECT_EQ(e.trig_condition(c.track, 2, c.cycle, c.last), c.want) << c.name;
        EXPECT_EQ(e.last_condition[c.track], c.want_mem) << c.name;
        if (c.prob >= 100) {
            EXPECT_EQ(e.rng, RNG_SEED) << c.name << ": no number drawn";
        }
    }
}

TEST(TrigCondition, StepLocksOverrideTheTrackValues) {
    auto s = probe_pattern();
    s->tracks[0].values[pid::COND] = NOT_FIRST;
    s->tracks[0].steps[1].on = true;
    s->tracks[0].steps[1].set_lock(pid::COND, FIRST);
    s->tracks[0].steps[1].set_lock(pid::PROB, 100);
    Harness h(std::move(s));
    EXPECT_TRUE(h.engine().trig_condition(0, 1, 0, false));
    EXPECT_FALSE(h.engine().trig_condition(0, 0, 0, false));  // the track's !1ST
}

TEST(TrigCondition, Probability50FollowsTheGeneratorExactly) {
    auto s = probe_pattern();
    s->tracks[0].values[pid::PROB] = 50;
    s->tracks[0].values[pid::COND] = FIRST;  // drawn whatever the condition gives
    Harness h(std::move(s));
    Engine& e = h.engine();
    std::uint32_t x = 0x12345678;
    int played = 0;
    for (int i = 0; i < 10000; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const bool want = float(double(x >> 8) / 16777216.0 * 100.0) < 50.0f;
        const bool got = e.trig_condition(0, 0, 0, false);
        ASSERT_EQ(got, want) << "trig " << i;
        played += got;
    }
    EXPECT_NEAR(played, 5000, 200);
    // A condition that fails still draws.
    const std::uint32_t before = e.rng;
    EXPECT_FALSE(e.trig_condition(0, 0, 1, false));
    EXPECT_NE(e.rng, before);
}

TEST(TrigCondition, TwoEnginesDecideAlikeAndStartsDoNotReseed) {
    const auto decisions = [](Harness& h) {
        std::vector<bool> out;
        for (int i = 0; i < 64; ++i) out.push_back(h.engine().trig_condition(0, 0, 0, false));
        return out;
    };
    const auto pattern = [] {
        auto s = probe_pattern();
        s->tracks[0].values[pid::PROB] = 30;
        return s;
    };
    Harness a(pattern()), b(pattern());
    const auto first = decisions(a);
    EXPECT_EQ(first, decisions(b));
    a.apply(cmd::StartOrPause{});
    a.apply(cmd::StopPlayback{});
    a.apply(cmd::StartOrPause{});
    EXPECT_NE(decisions(a), first);  // the state runs on
}

// Played through the sequencer: 1:2 on track 0, NEI on track 1 follows it,
// PRE on track 0's step 2 follows step 0, and 1ST plays again in the first
// cycle of a new pattern.
TEST(TrigCondition, MemoryCarriesAcrossStepsAndTracksWhilePlaying) {
    auto s = probe_pattern(4);
    probe_track(*s, 0, {0, 2});
    s->tracks[0].steps[0].set_lock(pid::COND, RATIO_1_2);
    s->tracks[0].steps[2].set_lock(pid::COND, PRE);
    probe_track(*s, 1, {0});
    s->tracks[1].values[pid::COND] = NEI;
    probe_track(*s, 2, {1});
    s->tracks[2].values[pid::COND] = FIRST;
    auto again = std::make_unique<PlaySnapshot>(*s);
    again->pattern = 9;
    Harness h(std::move(s));
    h.apply(cmd::StartOrPause{});
    auto hits = run_blocks(h, 0, 16 * BLOCKS_PER_STEP);
    const std::uint64_t cycle = 4 * BLOCKS_PER_STEP;
    EXPECT_EQ(blocks_of(of_track(hits, 0)),
              (std::vector<std::uint64_t>{0, 500, 2 * cycle, 2 * cycle + 500}));
    EXPECT_EQ(blocks_of(of_track(hits, 1)), (std::vector<std::uint64_t>{0, 2 * cycle}));
    EXPECT_EQ(blocks_of(of_track(hits, 2)), (std::vector<std::uint64_t>{250}));
    h.apply(cmd::QueuePattern{std::move(again)});
    hits = run_blocks(h, 16 * BLOCKS_PER_STEP, 8 * BLOCKS_PER_STEP);
    EXPECT_EQ(blocks_of(of_track(hits, 2)), (std::vector<std::uint64_t>{16 * BLOCKS_PER_STEP + 250}));
}

}  // namespace
}  // namespace quill
