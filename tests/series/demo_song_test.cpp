/*
 * Checks build_demo_song against the finished tutorial project, which is build_series_project(8).
 * Intros 1 to 5 put a new pattern in slot 0 and push the tutorial's four patterns up by one; 0, 6,
 * 7 and 255 give the tutorial with shorter verses. The demo kit depends on a mix setting held
 * outside the projects, so the fixture sets it before a test builds anything. Later tests go into
 * each intro pattern step by step, and the last one calls add_lead_melody on track lists too short
 * for it.
 */
#include <gtest/gtest.h>

#include "cli/kit_mix.hpp"
#include "params/param_defs.hpp"
#include "series/demo_song.hpp"
#include "series/series_project.hpp"
#include "series/step_edits.hpp"
#include "series_view.hpp"

namespace quill {
namespace {

using namespace kit_track;
using namespace test;

class DemoSong : public ::testing::Test {
protected:
    void SetUp() override { set_demo_kit_balanced(true); }

    // The tutorial's finished project, built once for all the comparisons.
    static const Project& tutorial() {
        // Built on the first call. The lambda sets the mix itself, so the result doesn't depend on
        // the caller. The project is shared and const: a test that needs a changed version copies
        // it.
        static const Project p = [] {
            set_demo_kit_balanced(true);
            return build_series_project(8);
        }();
        return p;
    }
};

TEST_F(DemoSong, WithoutIntroOnlyTheVersesAreShorter) {
    Project expected = tutorial();
    for (Row& r : expected.songs[0].rows)
        if (r.label == 2) r.count = 2;
    // The four values lie on both sides of the range 1 to 5: such a number gives the song without
    // an intro.
    for (int intro : {0, 6, 7, 255}) EXPECT_EQ(build_demo_song(std::uint8_t(intro)), expected) << intro;
    EXPECT_EQ(expected.songs[0].rows[1].count, 2u);
    EXPECT_EQ(expected.songs[0].rows[4].count, 2u);
}

TEST_F(DemoSong, IntroOpensTheSongAndThePatternsMoveUp) {
    // Repeats of the intro row, indexed by intro - 1. Intro 4 has 64 steps and plays once, which
    // comes to as many steps as the others' 32 played twice.
    const std::uint8_t counts[] = {2, 2, 2, 1, 2};
    for (std::uint8_t intro = 1; intro <= 5; ++intro) {
        SCOPED_TRACE(int(intro));
        const Project p = build_demo_song(intro);
        const Project& t = tutorial();

        // Song 1: the intro row, then the tutorial's rows one slot up.
        const std::uint16_t patterns[] = {0, 1, 2, 3, 1, 1, 2, 3, 4};
        // Still nine rows: the intro takes the place of the tutorial's opening row. Each later row
        // plays the tutorial's pattern index plus one, so the last row's 3 becomes 4.
        const std::uint8_t row_counts[] = {counts[intro - 1], 2, 2, 2, 2, 1, 2, 2, 2};
        const std::vector<Row>& rows = p.songs[0].rows;
        ASSERT_EQ(rows.size(), 9u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].pattern, patterns[i]) << i;
            EXPECT_EQ(rows[i].count, row_counts[i]) << i;
            EXPECT_EQ(rows[i].label, t.songs[0].rows[i].label) << i;
            EXPECT_EQ(rows[i].mutes, t.songs[0].rows[i].mutes) << i;
            if (i > 0) {
                EXPECT_EQ(rows[i].len, 32u) << i;
            }
        }
        EXPECT_EQ(rows[0].len, intro == 4 ? 64u : 32u);
        EXPECT_FALSE(rows[0].bpm || rows[0].swing);
        EXPECT_EQ(rows[0].mutes, 0u);
        EXPECT_FALSE(p.songs[0].end_loop);

        // The working pattern is the intro, stored as A01; the tutorial's A01..A04
        // are A02..A05 and every other slot is as it was.
        EXPECT_EQ(p.current, 0u);
        EXPECT_EQ(p.working_pattern(), p.patterns[0]);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(p.patterns[i + 1], t.patterns[i]) << i;
        // Slot 4 now holds the old A04, so the unchanged slots start at 5.
        for (std::size_t i = 5; i < PATTERN_COUNT; ++i) EXPECT_EQ(p.patterns[i], t.patterns[i]) << i;
        EXPECT_EQ(p.samples, t.samples);
        EXPECT_EQ(p.swing, 54);

        EXPECT_EQ(build_demo_song(intro), p);
    }
}

TEST_F(DemoSong, BusyIntro) {
    const Project p = build_demo_song(1);
    const Pattern& intro = p.patterns[0];
    const Pattern& base = tutorial().patterns[3];
    EXPECT_EQ(on_steps(intro.tracks[PERC]), (Steps{4, 7, 10, 12, 15, 20, 23, 26, 28}));
    EXPECT_EQ(on_steps(intro.tracks[HAT_2]), (Steps{15, 31}));
    for (std::size_t s : {1, 5, 9, 13, 17, 21, 25, 29}) EXPECT_EQ(step(intro.tracks[HAT_1], s).lock(pid::VEL), 45);
    EXPECT_EQ(step(intro.tracks[HAT_1], 32), on_with({{pid::PROB, 50}}));  // kept from the beat
    for (std::size_t s : {5, 13, 21, 29}) EXPECT_EQ(step(intro.tracks[NOISE], s), on_with({{pid::VEL, 80}}));
    EXPECT_EQ(on_steps(intro.tracks[KICK]), (Steps{1, 5, 9, 13, 16, 17, 21, 25, 27, 29}));
    const std::int16_t notes[] = {60, 57, 55, 53};
    // Four falling notes on the last four steps, from 60 on step 29 down to 53 on step 32, each
    // with the same condition lock.
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(step(intro.tracks[TOM], 29 + k), on_with({{pid::NOTE, notes[k]}, {pid::COND, TRIG_COND_LAST}}));
    EXPECT_TRUE(on_steps(intro.tracks[SNARE]).empty());
    EXPECT_TRUE(on_steps(intro.tracks[BASS]).empty());
    EXPECT_EQ(intro.length, 32u);
    EXPECT_EQ(intro.fx, base.fx);
}

TEST_F(DemoSong, BassIntroPlaysTheMainBassLineAndFill) {
    const Project p = build_demo_song(2);
    const Pattern& intro = p.patterns[0];
    const Pattern& main = p.patterns[1];
    EXPECT_EQ(intro.tracks[BASS].steps, main.tracks[BASS].steps);
    // The comparison above would also hold for two empty tracks, so two of the notes are pinned by
    // value.
    EXPECT_EQ(step(intro.tracks[BASS], 23), on_with({{pid::NOTE, 63}}));
    EXPECT_EQ(step(intro.tracks[BASS], 31), on_with({{pid::NOTE, 55}}));
    EXPECT_EQ(intro.tracks[BASS].values, main.tracks[BASS].values);
    EXPECT_EQ(on_steps(intro.tracks[SNARE]), (Steps{30, 31, 32}));  // the fill only
    EXPECT_EQ(step(intro.tracks[SNARE], 30), on_with({{pid::COND, TRIG_COND_LAST}}));
    EXPECT_EQ(intro.tracks[GHOST].values[pid::LEN], 16);
    EXPECT_EQ(on_steps(intro.tracks[GHOST]), (Steps{1}));
    EXPECT_EQ(on_steps(intro.tracks[HAT_2]), (Steps{15, 31}));
}

TEST_F(DemoSong, LeadIntro) {
    // A copy, since the project is a temporary that is gone after this statement; a reference into
    // it would dangle.
    const Pattern intro = build_demo_song(3).patterns[0];
    const Track& lead = intro.tracks[LEAD];
    EXPECT_EQ(lead.values[pid::DEL], 45);
    EXPECT_EQ(lead.values[pid::REV], 25);
    EXPECT_EQ(lead.values[pid::PAN], 10);
    const std::pair<std::size_t, std::int16_t> melody[] = {{3, 67},  {5, 70},  {7, 72},  {11, 70}, {13, 67},
                                                           {19, 65}, {21, 67}, {23, 63}, {27, 62}, {31, 60}};
    EXPECT_EQ(on_steps(lead).size(), std::size(melody));
    for (const auto& [s, note] : melody) EXPECT_EQ(step(lead, s), on_with({{pid::NOTE, note}})) << s;
    EXPECT_EQ(on_steps(intro.tracks[PERC]), (Steps{4, 12, 20, 28}));
    EXPECT_TRUE(on_steps(intro.tracks[SNARE]).empty());
}

TEST_F(DemoSong, LongIntroBringsInKickThenBass) {
    const Project p = build_demo_song(4);
    const Pattern& intro = p.patterns[0];
    const Pattern& main = p.patterns[1];
    EXPECT_EQ(intro.length, 64u);
    // The project's own length follows the working pattern, here the 64-step intro.
    EXPECT_EQ(p.length, 64u);
    EXPECT_EQ(on_steps(intro.tracks[KICK]), (Steps{17, 21, 25, 29, 33, 37, 41, 45, 49, 53, 57, 61}));
    for (std::size_t s = 1; s <= 32; ++s) EXPECT_TRUE(step(intro.tracks[BASS], s).is_empty()) << s;
    for (std::size_t s = 1; s <= 32; ++s) EXPECT_EQ(step(intro.tracks[BASS], s + 32), step(main.tracks[BASS], s)) << s;
    EXPECT_EQ(on_steps(intro.tracks[PERC]), (Steps{20, 28, 36, 44, 52, 60}));
    EXPECT_EQ(on_steps(intro.tracks[GHOST]), (Steps{33}));
    EXPECT_EQ(intro.tracks[GHOST].values[pid::LEN], 16);
    EXPECT_EQ(on_steps(intro.tracks[HAT_2]), (Steps{31, 47, 63}));
    // The main beat's snare steps 21 and 29 land on 53 and 61, and the fill on 30 to 32 lands on
    // 62 to 64; the earlier hits are left out.
    EXPECT_EQ(on_steps(intro.tracks[SNARE]), (Steps{53, 61, 62, 63, 64}));
    // The second half repeats the first bar's hats, locks included.
    EXPECT_EQ(step(intro.tracks[HAT_1], 64), on_with({{pid::PROB, 50}}));
}

TEST_F(DemoSong, MainBeatIntroHoldsTheFillAndTheLead) {
    const Project p = build_demo_song(5);
    const Pattern& intro = p.patterns[0];
    const Pattern& main = p.patterns[1];
    EXPECT_EQ(on_steps(intro.tracks[SNARE]), on_steps(main.tracks[SNARE]));
    // on_steps ignores locks, so the fill's condition is checked apart.
    EXPECT_EQ(step(intro.tracks[SNARE], 31), on_with({{pid::COND, TRIG_COND_LAST}}));
    EXPECT_EQ(on_steps(intro.tracks[LEAD]).size(), 10u);
    EXPECT_TRUE(on_steps(main.tracks[LEAD]).empty());
    EXPECT_EQ(main.tracks[LEAD].values[pid::PAN], 0);
    EXPECT_EQ(on_steps(intro.tracks[BASS]), on_steps(main.tracks[BASS]));
    EXPECT_EQ(on_steps(intro.tracks[GHOST]), (Steps{1}));
    EXPECT_EQ(on_steps(intro.tracks[HAT_2]), (Steps{15, 31}));
    EXPECT_EQ(on_steps(intro.tracks[PERC]), (Steps{4, 12, 20, 28}));
}

TEST(LeadMelody, SkipsWhatTheListDoesNotHave) {
    std::vector<Track> nine = default_tracks(9);
    // Nine tracks end just before LEAD, the tenth, so the call must leave the list as it is.
    add_lead_melody(nine);
    EXPECT_EQ(nine, default_tracks(9));

    std::vector<Track> short_steps = default_tracks(10);
    // With 20 steps the melody's notes on 21, 23, 27 and 31 have no step to go to and are skipped;
    // those up to 19 are still set.
    short_steps[LEAD].steps.resize(20);
    add_lead_melody(short_steps);
    EXPECT_EQ(on_steps(short_steps[LEAD]), (Steps{3, 5, 7, 11, 13, 19}));
}

}  // namespace
}  // namespace quill
