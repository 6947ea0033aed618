/*
 * Checks build_series_project, which gives the demo project as it stands after a numbered stage.
 * Stages 0 and 1 are the plain demo, 2 starts a fresh beat, 3 to 6 shape its sounds, notes and
 * length, 7 stores four patterns and 8 adds a song; larger numbers give stage 8 again. Several
 * tests take an earlier stage, apply the expected edits by hand and compare the whole result, so
 * an unwanted change shows up too.
 */
#include <gtest/gtest.h>

#include "cli/kit_mix.hpp"
#include "params/param_defs.hpp"
#include "params/trig_condition.hpp"
#include "series/series_project.hpp"
#include "series/step_edits.hpp"
#include "series_view.hpp"

namespace quill {
namespace {

using namespace kit_track;
using namespace test;

// The tests compare lock values with the raw constant and would pass whatever it meant, so its
// meaning, the unnegated Last condition, is pinned at compile time.
static_assert(decode_trig_condition(TRIG_COND_LAST).kind == TrigCondKind::Last);
static_assert(!decode_trig_condition(TRIG_COND_LAST).negated);

class SeriesProject : public ::testing::Test {
protected:
    // The first test leaves the mix at false, so each test starts by setting it back to true.
    void SetUp() override { set_demo_kit_balanced(true); }
};

TEST_F(SeriesProject, StagesZeroAndOneAreTheDemoProject) {
    EXPECT_EQ(build_series_project(0), Project::demo());
    EXPECT_EQ(build_series_project(1), Project::demo());
    // The demo follows the kit-mix setting at every call.
    set_demo_kit_balanced(false);
    EXPECT_EQ(build_series_project(1), Project::demo(false));
    // The two mixes differ, so the match above can't hold by chance.
    EXPECT_NE(build_series_project(1), Project::demo(true));
}

TEST_F(SeriesProject, FirstBeatKeepsNoTrigOfTheDemo) {
    const Project p = build_series_project(2);
    const Project demo = Project::demo();
    EXPECT_EQ(on_steps(p.tracks[KICK]), (Steps{1, 5, 9, 13}));
    EXPECT_EQ(on_steps(p.tracks[SNARE]), (Steps{5, 13}));
    EXPECT_EQ(on_steps(p.tracks[HAT_1]), (Steps{3, 7, 11, 15}));
    std::size_t on = 0;
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        for (const Trig& trig : p.tracks[t].steps) {
            if (trig.on) ++on;
            EXPECT_TRUE(trig == on_with({}) || trig.is_empty()) << "track " << t;  // the demo's NOTE locks are gone
        }
        EXPECT_EQ(p.tracks[t].values, demo.tracks[t].values) << t;  // the sounds stay
    }
    // 4 kicks, 2 snares and 4 hats make 10, so no other track has a step on.
    EXPECT_EQ(on, 10u);
    EXPECT_EQ(p.length, 16u);
    // Until episode 7 stores it, slot A01 keeps the demo's beat.
    EXPECT_EQ(p.patterns, demo.patterns);
}

TEST_F(SeriesProject, SoundsAndBassLine) {
    const Project s3 = build_series_project(3);
    EXPECT_EQ(s3.tracks[BASS].values[pid::FREQ], 70);
    EXPECT_EQ(s3.tracks[BASS].values[pid::RESO], 50);
    EXPECT_TRUE(on_steps(s3.tracks[BASS]).empty());

    const Project s4 = build_series_project(4);
    EXPECT_EQ(s4.tracks[BASS].values[pid::FREQ], 70);
    EXPECT_EQ(on_steps(s4.tracks[BASS]), (Steps{1, 4, 7, 11}));
    EXPECT_EQ(step(s4.tracks[BASS], 7), on_with({{pid::NOTE, 63}}));
    EXPECT_EQ(step(s4.tracks[BASS], 4), on_with({}));
    EXPECT_EQ(on_steps(s4.tracks[CHORD]), (Steps{1, 7}));
}

TEST_F(SeriesProject, SecondBarRepeatsTheFirstWithAVariedEnd) {
    const Project p = build_series_project(5);
    EXPECT_EQ(p.length, 32u);
    // The copies were taken after the bass line was set: step 23 keeps step 7's lock.
    EXPECT_EQ(step(p.tracks[BASS], 23), on_with({{pid::NOTE, 63}}));
    // The first bar's 1, 4, 7 and 11 return 16 steps later as 17, 20, 23 and 27; step 31 is new.
    EXPECT_EQ(on_steps(p.tracks[BASS]), (Steps{1, 4, 7, 11, 17, 20, 23, 27, 31}));
    EXPECT_EQ(step(p.tracks[BASS], 31), on_with({{pid::NOTE, 55}}));
    // A plain copy of the hat on 15 would fall on 31; that step goes to HAT_2, and HAT_1 plays on
    // 32 instead.
    EXPECT_EQ(on_steps(p.tracks[HAT_1]), (Steps{3, 7, 11, 15, 19, 23, 27, 32}));
    EXPECT_EQ(step(p.tracks[HAT_1], 32), on_with({{pid::PROB, 50}}));
    EXPECT_EQ(on_steps(p.tracks[HAT_2]), (Steps{31}));
    EXPECT_EQ(on_steps(p.tracks[KICK]), (Steps{1, 5, 9, 13, 17, 21, 25, 29}));
    EXPECT_EQ(on_steps(p.tracks[CHORD]), (Steps{1, 7, 17, 23}));
    for (const Track& t : p.tracks)
        for (std::size_t s = 33; s <= STEP_COUNT; ++s) EXPECT_TRUE(step(t, s).is_empty()) << t.name << " " << s;
}

TEST_F(SeriesProject, SpaceAndMixSettings) {
    const Project p = build_series_project(6);
    const Project before = build_series_project(5);
    struct Setting {
        std::size_t track;
        int id;
        std::int16_t value;
    };
    const Setting settings[] = {
        {SNARE, pid::REV, 45}, {HAT_1, pid::REV, 12},  {HAT_1, pid::PAN, 12},   {HAT_2, pid::PAN, 20},
        {CHORD, pid::DEL, 55}, {CHORD, pid::REV, 35}, {CHORD, pid::PAN, -12}, {BASS, pid::OVER, 25},
    };
    Project expected = before;
    for (const Setting& s : settings) expected.tracks[s.track].values[s.id] = s.value;
    expected.fx[0] = 24;
    expected.fx[3] = 45;
    expected.fx[10] = 70;
    expected.swing = 54;
    EXPECT_EQ(p, expected);  // nothing else changed
}

TEST_F(SeriesProject, MorePatterns) {
    const Project p = build_series_project(7);
    const Pattern beat = build_series_project(6).working_pattern();
    const Pattern& a01 = p.patterns[0];
    const Pattern& a02 = p.patterns[1];
    const Pattern& a03 = p.patterns[2];
    const Pattern& a04 = p.patterns[3];
    EXPECT_EQ(p.current, 0u);
    EXPECT_EQ(a01, p.working_pattern());

    // A01: the beat with the fill.
    Pattern expected = beat;
    // add_snare_fill makes the expected value here, so a wrong step in it would go unseen; the
    // checks by value below cover that.
    add_snare_fill(expected.tracks);
    EXPECT_EQ(a01, expected);
    for (std::size_t s : {30, 31, 32})
        EXPECT_EQ(step(a01.tracks[SNARE], s), on_with({{pid::COND, TRIG_COND_LAST}}));
    EXPECT_EQ(on_steps(a01.tracks[SNARE]), (Steps{5, 13, 21, 29, 30, 31, 32}));

    // A02: the chorus variation, without the fill.
    expected = beat;
    for (std::size_t t : {BASS, CHORD, GHOST}) expected.tracks[t].values[pid::TUNE] = 5;
    expected.tracks[GHOST].values[pid::LEN] = 16;
    // Indexes into steps are 0-based: 0 is step 1 and 14 is step 15.
    expected.tracks[GHOST].steps[0].on = true;
    expected.tracks[HAT_2].steps[14].on = true;
    EXPECT_EQ(a02, expected);

    // A03 differs from A02 only in three tunings and the fill.
    expected.tracks[BASS].values[pid::TUNE] = -5;
    expected.tracks[CHORD].values[pid::TUNE] = 7;
    expected.tracks[GHOST].values[pid::TUNE] = 7;
    // expected still holds A02's edits here; going back to the beat would lose the GHOST and HAT_2
    // steps that A03 shares.
    add_snare_fill(expected.tracks);
    EXPECT_EQ(a03, expected);

    // A04: the beat without snare and bass.
    expected = beat;
    // Only the steps are cleared; the sound values of both tracks must stay as in the beat.
    for (std::size_t t : {SNARE, BASS})
        for (Trig& trig : expected.tracks[t].steps) trig = Trig{};
    EXPECT_EQ(a04, expected);
    EXPECT_FALSE(on_steps(a04.tracks[KICK]).empty());

    for (std::size_t i = 4; i < PATTERN_COUNT; ++i) EXPECT_EQ(p.patterns[i], Pattern{}) << i;
    for (const Song& s : p.songs) EXPECT_TRUE(s.rows.empty());
}

TEST_F(SeriesProject, TheSong) {
    const Project p = build_series_project(8);
    struct Expected {
        std::uint8_t label;
        std::uint16_t pattern;
        std::uint8_t count;
        std::uint16_t mutes;
    };
    // Patterns are slot indexes from 0, so the song opens with index 3, A04. The mutes value
    // 0x0101 in the sixth row sets bits 0 and 8.
    const Expected rows[] = {
        {1, 3, 2, 0}, {2, 0, 4, 0}, {3, 1, 2, 0}, {3, 2, 2, 0},  {2, 0, 4, 0},
        {5, 0, 1, 0x0101}, {3, 1, 2, 0}, {3, 2, 2, 0}, {11, 3, 2, 0},
    };
    const Song& song = p.songs[0];
    // Stops the test on a size mismatch, since the loop indexes both lists.
    ASSERT_EQ(song.rows.size(), std::size(rows));
    for (std::size_t i = 0; i < song.rows.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const Row& r = song.rows[i];
        EXPECT_EQ(r.label, rows[i].label);
        EXPECT_EQ(r.pattern, rows[i].pattern);
        EXPECT_EQ(r.count, rows[i].count);
        EXPECT_EQ(r.mutes, rows[i].mutes);
        EXPECT_EQ(r.len, 32u);
        EXPECT_FALSE(r.bpm);
        EXPECT_FALSE(r.swing);
    }
    EXPECT_FALSE(song.end_loop);
    EXPECT_EQ(p.song, 0u);
    for (std::size_t i = 1; i < SONG_COUNT; ++i) EXPECT_EQ(p.songs[i], Song{});

    // Only the song is new.
    Project without_song = p;
    without_song.songs[0] = Song{};
    EXPECT_EQ(without_song, build_series_project(7));

    Project again = p;
    // normalize must find nothing to change, so the built project is already in its normal form.
    again.normalize();
    EXPECT_EQ(again, p);
}

TEST_F(SeriesProject, LaterStagesAreStageEightAndCallsRepeat) {
    const Project eight = build_series_project(8);
    EXPECT_EQ(build_series_project(8), eight);
    EXPECT_EQ(build_series_project(9), eight);
    EXPECT_EQ(build_series_project(255), eight);
    for (std::uint8_t stage = 2; stage < 8; ++stage) {
        EXPECT_EQ(build_series_project(stage), build_series_project(stage)) << int(stage);
        // Each stage from 2 to 7 must differ from the next, so none of the later stages leaves the
        // project as it was.
        EXPECT_NE(build_series_project(stage), build_series_project(stage + 1)) << int(stage);
    }
}

TEST(SnareFill, SkipsWhatTheListDoesNotHave) {
    std::vector<Track> none;
    add_snare_fill(none);
    std::vector<Track> one = default_tracks(1);
    // SNARE is index 1, so a list of one track has no place for the fill and stays as it is.
    add_snare_fill(one);
    EXPECT_EQ(one, default_tracks(1));

    std::vector<Track> short_steps = default_tracks(2);
    // The fill wants steps 30 to 32; with 31 steps the last is skipped and the other two are set.
    short_steps[1].steps.resize(31);
    add_snare_fill(short_steps);
    EXPECT_EQ(on_steps(short_steps[1]), (Steps{30, 31}));
}

}  // namespace
}  // namespace quill
