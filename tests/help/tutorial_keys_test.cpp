// Each beginner tutorial, played on the panel as its slides tell it, turns the
// project its episode starts from into the project of its own stage.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "cli/value_syntax.hpp"
#include "series/series_project.hpp"
#include "support/app_rig.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::RigOptions;

// Plays a --do script on the rig through the App's own script runner.
void play(AppRig& rig, std::string_view script) {
    App& app = rig.app();
    while (!script.empty()) {
        const std::size_t comma = script.find(',');
        const std::string_view item = script.substr(0, comma);
        script = comma == std::string_view::npos ? std::string_view{} : script.substr(comma + 1);
        const std::optional<DoAction> action = parse_do_item(item);
        ASSERT_TRUE(action) << item;
        app.script.push_back(*action);
    }
    for (int frames = 0; frames < 100 && (!app.script.empty() || app.script_wait > 0); ++frames) rig.frame();
    EXPECT_TRUE(app.script.empty());
}

// The differences of two patterns, by track and step, then the whole.
void expect_same_pattern(const Pattern& got, const Pattern& want, std::string_view what) {
    EXPECT_EQ(got.length, want.length) << what;
    EXPECT_EQ(got.fx, want.fx) << what;
    EXPECT_EQ(got.swing, want.swing) << what;
    for (std::size_t t = 0; t < want.tracks.size() && t < got.tracks.size(); ++t) {
        for (std::size_t s = 0; s < want.tracks[t].steps.size(); ++s)
            EXPECT_TRUE(got.tracks[t].steps[s] == want.tracks[t].steps[s])
                << what << ": track " << t + 1 << " step " << s + 1;
        for (std::size_t id = 0; id < want.tracks[t].values.size(); ++id)
            EXPECT_EQ(got.tracks[t].values[id], want.tracks[t].values[id])
                << what << ": track " << t + 1 << " parameter " << id;
    }
    EXPECT_TRUE(got == want) << what;
}

RigOptions at_stage(std::uint8_t stage) {
    RigOptions o;
    o.cli.stage = stage;
    return o;
}

// What the slides of tutorials 2 to 6 tell, key by key; each starts where the
// Load example… entry of the tutorial puts the panel.
struct Episode {
    std::uint8_t stage;
    std::string_view keys;
};

constexpr Episode ONE_PATTERN[] = {
    {2, "t1,+func,play,-func,rec,+trk,t1,-trk,t1,t5,t9,t13,t3,t3,+trk,t2,-trk,t5,t13,+trk,t6,-trk,t3,t7,t11,t15,"
        "+func,play,-func,+func,play,-func,rec,+func,trk,-func,t1,t1,+func,trk,-func,tempo,tempo,stop"},
    // Tutorial 3 tries other samples and a synthesiser on a kept copy of the
    // pattern, brings it back, shapes the BASS and saves it as a preset.
    {3, "t9,+func,yes,-func,trig,src,src,+src,-src,D+1,yes,+func,sampling,-func,yes,yes,down,down,yes,yes,src,"
        "+func,src,-func,down,down,down,down,down,down,down,yes,B+2,+func,no,-func,"
        "fltr,E-57,F+50,fltr,+fltr,-fltr,+func,src,-func,no,amp,+amp,-amp,fx,mod,"
        "presetkit,up,up,up,yes,yes,yes,up,up,up,right,yes,down,down,down,yes,presetkit,up,yes,t9,no,no,trig"},
    {4, "t9,kb,+t3,-t3,+func,kb,-func,no,kb,rec,t1,t4,t7,t11,+t7,A+3,-t7,A+2,A-2,+trk,t11,-trk,+src,-src,trig,t1,t7,"
        "rec,+func,trk,-func,t1,t2,t6,t1,t2,t6,+func,trk,-func,t9,rec,rec,stop"},
    {5, "settings,down,down,down,down,down,down,yes,down,down,down,down,settings,+func,page,-func,page,no,"
        "rec,+trk,t1,-trk,page,+trk,t2,-trk,+trk,t6,-trk,+trk,t9,-trk,+trk,t11,-trk,"
        "+page,t1,-page,+page,rec,-page,+page,t2,stop,-page,"
        "+trk,t6,-trk,t15,+trk,t7,-trk,t15,+trk,t9,-trk,+t15,A-5,-t15,+trk,t6,-trk,+t16,+func,D-6,-func,D-2,-t16,rec"},
    {6, "+trk,t2,-trk,fx,+func,F+5,-func,F+5,+trk,t6,-trk,F+12,+trk,t11,-trk,+func,E+6,-func,E+7,+func,F+4,-func,F+3,"
        "+trk,t9,-trk,+func,B+3,-func,B+1,+trk,t6,-trk,amp,G+12,+trk,t7,-trk,+func,G+2,-func,G+4,+trk,t11,-trk,G-12,"
        "+func,fx,-func,+func,A-1,-func,D-5,down,B+6,down,no,+func,mod,-func,+func,mod,-func,+func,mod,-func,+func,mod,-func,no,"
        "+func,trk,-func,t11,t11,+func,trk,-func,tempo,D+4,tempo"},
};

TEST(TutorialKeys, EachEpisodeBuildsItsStageOnOnePattern) {
    for (const Episode& e : ONE_PATTERN) {
        SCOPED_TRACE(testing::Message() << "tutorial " << int{e.stage});
        AppRig rig(at_stage(static_cast<std::uint8_t>(e.stage - 1)));
        play(rig, e.keys);
        const Project want = build_series_project(e.stage);
        expect_same_pattern(rig.app().project.working_pattern(), want.working_pattern(), "A01");
        EXPECT_EQ(rig.app().project.swing, want.swing);
    }
}

TEST(TutorialKeys, TutorialSevenMakesTheFourPatterns) {
    AppRig rig(at_stage(6));
    play(rig,
         // Copy A01 to A02 and A04, then A02: TUNE, GHOST's length and two trigs.
         "ptn,+t1,rec,-t1,+t2,stop,-t2,+t4,stop,-t4,t2,"
         "+trk,t9,-trk,src,A+5,+trk,t11,-trk,A+5,+trk,t12,-trk,A+5,trig,C+10,rec,t1,+trk,t7,-trk,t15,"
         // A03 from A02 with other TUNEs; A04 without SNARE and BASS.
         "ptn,+t2,rec,-t2,+t3,stop,-t3,t3,src,+trk,t9,-trk,A-10,+trk,t11,-trk,A+2,+trk,t12,-trk,A+2,"
         "ptn,t4,+trk,t2,-trk,+func,play,-func,+trk,t9,-trk,+func,play,-func,"
         // The snare fill on A03, then on A01, which stays open.
         "ptn,t3,+trk,t2,-trk,page,t14,t15,t16,trig,+t14,+t15,+t16,H+7,-t14,-t15,-t16,"
         "ptn,t1,page,t14,t15,t16,+t14,+t15,+t16,H+7,-t14,-t15,-t16,rec,ptn,ptn");
    const Project& got = rig.app().project;
    const Project want = build_series_project(7);
    EXPECT_EQ(got.current, want.current);
    expect_same_pattern(got.working_pattern(), want.patterns[0], "A01");
    expect_same_pattern(got.patterns[1], want.patterns[1], "A02");
    expect_same_pattern(got.patterns[2], want.patterns[2], "A03");
    expect_same_pattern(got.patterns[3], want.patterns[3], "A04");
}

TEST(TutorialKeys, TutorialEightMakesTheSong) {
    AppRig rig(at_stage(7));
    play(rig,
         // Song 1's rows from a chain of the four patterns, one row a pattern.
         "song,t1,+func,song,-func,down,yes,t4,t1,t2,t3,t1,t1,t2,t3,t4,yes,"
         // The labels row by row: INTRO VERSE CHORUS CHORUS VERSE BREAK CHORUS CHORUS OUTRO.
         "right,A+1,down,A+2,down,A+3,down,A+3,down,A+2,down,A+5,down,A+3,down,A+3,down,A+11,"
         // The counts: 2 4 2 2 4 1 2 2 2.
         "up,up,up,up,up,up,up,up,right,right,A+1,down,A+3,down,A+1,down,A+1,down,A+3,down,"
         "down,A+1,down,A+1,down,A+1,"
         // KICK and BASS muted in the BREAK; the song stops at its end.
         "up,up,up,right,right,right,yes,t1,t9,yes,down,down,down,down,A-1,no");
    const Project& got = rig.app().project;
    const Project want = build_series_project(8);
    EXPECT_EQ(got.song, want.song);
    ASSERT_EQ(got.songs[0].rows.size(), want.songs[0].rows.size());
    for (std::size_t r = 0; r < want.songs[0].rows.size(); ++r) {
        const Row& g = got.songs[0].rows[r];
        const Row& w = want.songs[0].rows[r];
        EXPECT_TRUE(g == w) << "row " << r + 1 << ": label " << int{g.label} << " pattern " << g.pattern
                            << " count " << int{g.count} << " len " << g.len << " mutes " << g.mutes;
    }
    EXPECT_EQ(got.songs[0].end_loop, want.songs[0].end_loop);
}

}  // namespace
}  // namespace quill
