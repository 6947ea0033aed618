/*
 * Checks the two built-in starting projects: the empty one from Project::create and the
 * sixteen-track demo. Both pass through the same check of the normalised layout before their own
 * contents are compared. The demo is asked for with an explicit level-mix argument, except at the
 * end, where a process-wide flag chooses the variant; that flag stays true afterwards, so tests
 * run later in the same process see it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/kit_mix.hpp"
#include "model/demo.hpp"
#include "model/project.hpp"
#include "params/param_defs.hpp"

namespace quill {
namespace {

void expect_normalised_shape(const Project& p) {
    EXPECT_EQ(p.patterns.size(), PATTERN_COUNT);
    EXPECT_EQ(p.pool.size(), POOL_SIZE);
    for (const auto& slot : p.pool) EXPECT_FALSE(slot);
    EXPECT_EQ(p.songs.size(), SONG_COUNT);
    EXPECT_EQ(p.patterns[0], p.working_pattern());
    for (std::size_t i = 1; i < PATTERN_COUNT; ++i) EXPECT_EQ(p.patterns[i], Pattern{}) << i;
    // Normalising a copy must change nothing; this catches departures from the normal form that
    // the checks above do not name.
    Project again = p;
    again.normalize();
    EXPECT_EQ(again, p);
}

TEST(EmptyProject, IsTheNormalisedDefault) {
    const Project p = Project::create();
    expect_normalised_shape(p);
    EXPECT_EQ(p.tracks, default_tracks(16));
    EXPECT_TRUE(p.samples.empty());
    EXPECT_EQ(p.current, 0u);
    EXPECT_EQ(p.bpm, 120.0f);
}

TEST(DemoProject, KitSlotsAndBeat) {
    const Project p = Project::demo(true);
    expect_normalised_shape(p);

    // The loop below indexes samples, so a wrong size has to end the test here.
    ASSERT_EQ(p.samples.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        const Track& t = p.tracks[i];
        EXPECT_EQ(t.name, DEMO_KIT[i].name);
        EXPECT_EQ(t.machine, Machine::Oneshot);
        // SAMP counts slots from 1, so the track at index 0 holds 1.
        EXPECT_EQ(t.values[pid::SAMP], static_cast<int>(i + 1));
        EXPECT_EQ(t.values[pid::NOTE], 60);
        ASSERT_TRUE(p.samples[i]);
        EXPECT_TRUE(p.samples[i]->path.starts_with("factory:"));
        EXPECT_EQ(p.samples[i]->path, "factory:" + std::string(DEMO_KIT[i].path));
    }
    EXPECT_EQ(p.tracks[0].name, "KICK");
    EXPECT_EQ(p.tracks[15].name, "NOISE");
    EXPECT_EQ(p.samples[0]->name, "round-kick");

    // Every DEMO_KIT path has three or four components and no extension.
    for (const DemoKitRow& row : DEMO_KIT) {
        // A path with two slashes has three parts, hence the + 1.
        const auto parts = std::count(row.path.begin(), row.path.end(), '/') + 1;
        EXPECT_TRUE(parts == 3 || parts == 4) << row.path;
        EXPECT_EQ(row.path.find('.'), std::string_view::npos) << row.path;
    }

    // Returns step numbers from 1, the way the beat is listed below.
    auto on_steps = [&](std::size_t track) {
        std::vector<int> out;
        for (std::size_t s = 0; s < STEP_COUNT; ++s)
            if (p.tracks[track].steps[s].on) out.push_back(static_cast<int>(s + 1));
        return out;
    };
    EXPECT_EQ(on_steps(0), (std::vector<int>{1, 5, 9, 13}));
    EXPECT_EQ(on_steps(1), (std::vector<int>{5, 13}));
    EXPECT_EQ(on_steps(5), (std::vector<int>{1, 3, 5, 7, 9, 11, 13}));
    EXPECT_EQ(on_steps(6), (std::vector<int>{15}));
    EXPECT_EQ(on_steps(8), (std::vector<int>{1, 4, 7, 11, 12, 15}));
    for (std::size_t t : {2, 3, 4, 7, 9, 10, 11, 12, 13, 14, 15}) EXPECT_TRUE(on_steps(t).empty()) << t;
    const std::pair<int, int> notes[] = {{1, 60}, {4, 60}, {7, 63}, {11, 58}, {12, 60}, {15, 67}};
    for (auto [step, note] : notes) {
        const Trig& t = p.tracks[8].steps[static_cast<std::size_t>(step - 1)];
        // Even the hits at 60, the track's own NOTE, carry a lock, so each of the six steps has
        // exactly one.
        EXPECT_EQ(t.locks.size(), 1u);
        EXPECT_EQ(t.lock(pid::NOTE), note) << step;
    }
    EXPECT_TRUE(p.tracks[0].steps[0].locks.empty());
}

TEST(DemoProject, KitMixSetsOnlyTheLevels) {
    const Project balanced = Project::demo(true);
    const Project plain = Project::demo(false);
    EXPECT_EQ(balanced.tracks[0].values[pid::LEV], 127);
    EXPECT_EQ(balanced.tracks[5].values[pid::LEV], 46);
    // Track index 11 is balanced through VOL, whose plain value is 100.
    EXPECT_EQ(balanced.tracks[11].values[pid::VOL], 122);
    EXPECT_EQ(balanced.tracks[2].values[pid::LEV], 100);  // TOM is not listed
    for (const Track& t : plain.tracks) {
        EXPECT_EQ(t.values[pid::LEV], 100);
        EXPECT_EQ(t.values[pid::VOL], 100);
    }
    // The mix must leave the beat alone, locks included.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(plain.tracks[i].steps, balanced.tracks[i].steps);

    // The process-wide flag picks the variant.
    set_demo_kit_balanced(false);
    EXPECT_EQ(Project::demo(), plain);
    set_demo_kit_balanced(true);
    EXPECT_EQ(Project::demo(), balanced);
}

}  // namespace
}  // namespace quill
