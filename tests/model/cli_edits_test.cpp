// The command line's project edits, read from real command lines.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "cli/parse_command_line.hpp"
#include "model/cli_edits.hpp"
#include "model/project.hpp"
#include "params/counts.hpp"
#include "params/param_defs.hpp"

namespace quill {
namespace {

using Args = std::vector<std::string>;

// get_if yields a pointer into the local result, so its options can be moved out. A line that
// fails to parse records a non-fatal failure and yields default options, so the calling test runs
// on.
CliOptions options_of(const Args& args) {
    CliParseResult r = parse_command_line(args);
    if (auto* o = std::get_if<CliOptions>(&r)) return std::move(*o);
    ADD_FAILURE() << "the command line does not parse";
    return {};
}

// A normalised project with a trig carrying a lock, micro timing and a preset on
// step 1 of tracks 1 and 2.
Project busy_project() {
    Project p = Project::create();
    for (std::size_t t : {0u, 1u}) {
        Trig& trig = p.tracks[t].steps[0];
        trig.on = true;
        trig.set_lock(pid::NOTE, 64);
        trig.micro = 5;
        trig.preset = 3;
    }
    return p;
}

// The project is taken by value, and the default argument is built anew for each call, so edits
// from one call never reach another.
Project edited(const Args& args, Project p = busy_project()) {
    p.apply_cli_edits(options_of(args));
    return p;
}

std::size_t trigs_on(const Project& p) {
    std::size_t n = 0;
    for (const Track& t : p.tracks)
        for (const Trig& s : t.steps) n += s.on;
    return n;
}

// Command-line tracks and steps count from 1 while the arrays count from 0, so 2:1 is
// tracks[1].steps[0].
TEST(CliEdits, OnlyTrigsUntrigAndMute) {
    EXPECT_EQ(trigs_on(edited({"--only-trigs", "none"})), 0u);

    const Project kept = edited({"--only-trigs", "2"});
    EXPECT_TRUE(kept.tracks[0].steps[0].is_empty());
    EXPECT_TRUE(kept.tracks[1].steps[0].on);

    const Project untrig = edited({"--untrig", "2:1"});
    EXPECT_TRUE(untrig.tracks[1].steps[0].is_empty());  // locks, micro and preset go too
    EXPECT_TRUE(untrig.tracks[0].steps[0].on);

    const Project muted = edited({"--mute", "3,16"});
    // The loop covers every track, so muting one that was not listed fails too: 3 and 16 are
    // indices 2 and 15.
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) EXPECT_EQ(muted.tracks[t].muted, t == 2 || t == 15) << t;
}

TEST(CliEdits, EditListRunsInCommandLineOrder) {
    struct Case {
        Args args;
        std::function<void(const Project&)> check;
    };
    const auto trig = [](const Project& p, std::size_t t, std::size_t s) -> const Trig& {
        return p.tracks[t].steps[s];
    };
    const Case cases[] = {
        {{"--trig", "4:9"}, [&](const Project& p) { EXPECT_TRUE(trig(p, 3, 8).on); }},
        // Above the maximum stores the maximum, below the minimum the minimum.
        {{"--plock", "4:9:2=500", "--plock", "4:9:4=-999"},
         [&](const Project& p) {
             // --plock alone turns the trig on: no --trig is given for this step.
             EXPECT_TRUE(trig(p, 3, 8).on);
             EXPECT_EQ(trig(p, 3, 8).lock(pid::LEN), PARAM_DEFS[pid::LEN].max);
             EXPECT_EQ(trig(p, 3, 8).lock(pid::TUNE), PARAM_DEFS[pid::TUNE].min);
         }},
        // An existing lock takes the new value in place.
        {{"--plock", "1:1:0=70"},
         [&](const Project& p) {
             // The step begins with NOTE locked to 64, so adding a second entry instead would make
             // the count 2.
             ASSERT_EQ(trig(p, 0, 0).locks.size(), 1u);
             EXPECT_EQ(trig(p, 0, 0).lock(pid::NOTE), 70);
         }},
        {{"--unlock", "1:1"},
         [&](const Project& p) {
             EXPECT_TRUE(trig(p, 0, 0).locks.empty());
             EXPECT_TRUE(trig(p, 0, 0).on);
             EXPECT_EQ(trig(p, 0, 0).micro, 5);
         }},
        // Order matters: a lock set after --unlock stays, one set before goes.
        {{"--plock", "1:2:2=10", "--unlock", "1:2", "--plock", "1:2:3=20"},
         [&](const Project& p) {
             ASSERT_EQ(trig(p, 0, 1).locks.size(), 1u);
             EXPECT_EQ(trig(p, 0, 1).lock(pid::PROB), 20);
         }},
        {{"--tset", "5:6=2000", "--tset", "5:0=-5"},
         [&](const Project& p) {
             // The track number is shifted to index 4, but the parameter number is an id as it
             // stands: 6 is SAMP and 0 is NOTE.
             EXPECT_EQ(p.tracks[4].values[pid::SAMP], PARAM_DEFS[pid::SAMP].max);
             EXPECT_EQ(p.tracks[4].values[pid::NOTE], PARAM_DEFS[pid::NOTE].min);
         }},
        {{"--swing", "60", "--swing", "70", "--metro"},
         [&](const Project& p) {
             EXPECT_EQ(p.swing, 70);
             EXPECT_TRUE(p.metro.on);
         }},
        // fx values are not limited here; an index past them changes nothing.
        {{"--fx", "10=300", "--fx", "56=1", "--fx", "99999=1"},
         [&](const Project& p) {
             // Comparing the whole vector also catches growth: index 56 or 99999 must neither
             // extend it nor touch another entry.
             std::vector<std::int16_t> want = busy_project().fx;
             want[10] = 300;
             EXPECT_EQ(p.fx, want);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        c.check(edited(c.args));
    }
}

TEST(CliEdits, GroupsApplyInTheirFixedOrder) {
    // --only-trigs and --untrig run before the edit list, wherever they are written.
    const Project p = edited({"--trig", "3:1", "--only-trigs", "none", "--trig", "1:5", "--untrig", "1:5"});
    // --only-trigs clears both busy trigs and --untrig finds 1:5 still empty; then the edit list
    // turns on 3:1 and 1:5, which gives the 2 counted below.
    EXPECT_TRUE(p.tracks[2].steps[0].on);
    EXPECT_TRUE(p.tracks[0].steps[4].on);
    EXPECT_EQ(trigs_on(p), 2u);

    // --samp sets SAMP before the edits, so a --tset of SAMP wins.
    const Project samp = edited({"--tset", "2:6=9", "--samp", "2=kick.wav"});
    // In written order SAMP would end as the slot given to kick.wav; 9 shows that the edit list
    // ran last.
    EXPECT_EQ(samp.tracks[1].values[pid::SAMP], 9);
}

TEST(CliEdits, SampAppendsASlotNamedAfterTheFile) {
    Project start = Project::create();
    // The empty middle slot is not filled: new samples go after the last entry, at indices 3 and
    // 4. SAMP counts slots from 1, so the tracks get 4 and 5.
    start.samples = {SampleRef{"a", "a.wav"}, std::nullopt, SampleRef{"c", "c.wav"}};
    const Project p = edited({"--samp", "2=/x/kick.wav", "--samp", "16=factory:tonal/keys/e-piano"}, start);
    ASSERT_EQ(p.samples.size(), 5u);
    EXPECT_EQ(p.samples[3], (SampleRef{"kick", "/x/kick.wav"}));
    EXPECT_EQ(p.samples[4], (SampleRef{"e-piano", "factory:tonal/keys/e-piano"}));
    EXPECT_EQ(p.tracks[1].values[pid::SAMP], 4);
    EXPECT_EQ(p.tracks[15].values[pid::SAMP], 5);

    // When every slot is used the --samp is dropped and the track keeps its sample.
    Project full = Project::create();
    full.samples.assign(MAX_SAMPLE_SLOT, SampleRef{"s", "s.wav"});
    full.tracks[0].values[pid::SAMP] = 7;
    const Project after = edited({"--samp", "1=kick.wav"}, full);
    EXPECT_EQ(after.samples, full.samples);
    EXPECT_EQ(after.tracks[0].values[pid::SAMP], 7);
}

// The name is what follows the last slash, less its last extension. A dot in a folder name does
// not count, nor does one that starts the name, so .hidden.wav gives .hidden and .kick stays
// whole.
TEST(CliEdits, SampleNameOfFile) {
    const std::pair<std::string, std::string> cases[] = {
        {"kick.wav", "kick"},          {"/a/b/loop.take.aif", "loop.take"},
        {".kick", ".kick"},            {"..", ".."},
        {"dir/", ""},                  {"", ""},
        {"noext", "noext"},            {"dir.d/noext", "noext"},
        {".hidden.wav", ".hidden"},    {"factory:drums/kicks/deep", "deep"},
    };
    for (const auto& [file, name] : cases) EXPECT_EQ(sample_name_of_file(file), name) << file;
}

// Each number is cut to its low byte. The two pulse counts are read unsigned and limited, so -1
// becomes 255 and then 128; the rotations are read signed, so 255 becomes -1, 384 becomes -128 and
// -129 becomes 127. The last field is held to 3 at most: 9 gives 3, while 258 gives 2.
TEST(CliEdits, EuclidNumbersTakeTheirLowBytes) {
    struct Case {
        std::array<std::int32_t, 6> in;
        Euclid want;
    };
    const Case cases[] = {
        {{4, 3, 1, -2, 5, 1}, {true, 4, 3, 1, -2, 5, 1}},
        {{200, 129, 0, 0, 0, 9}, {true, 128, 128, 0, 0, 0, 3}},        // pulses <= 128, op <= 3
        {{256 + 7, -1, 255, 384, -129, 258}, {true, 7, 128, -1, -128, 127, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(cli_euclid(c.in), c.want) << ::testing::PrintToString(c.in);
}

// These helpers take indices that start at 0, unlike the command line, and lock_step turns the
// trig on as well.
TEST(CliEdits, HelpersForTheStartUpLimitToTheParameterRange) {
    Project p = Project::create();
    p.set_track_value(0, pid::LEN, 32767);
    EXPECT_EQ(p.tracks[0].values[pid::LEN], PARAM_DEFS[pid::LEN].max);
    p.lock_step(0, 0, pid::NOTE, -300);
    EXPECT_TRUE(p.tracks[0].steps[0].on);
    EXPECT_EQ(p.tracks[0].steps[0].lock(pid::NOTE), PARAM_DEFS[pid::NOTE].min);

    // Ids, tracks and steps that do not exist change nothing.
    const Project before = p;
    // PARAM_COUNT, 16 and STEP_COUNT are each one past the last valid index, the closest values
    // that must be refused.
    p.set_track_value(0, PARAM_COUNT, 1);
    p.set_track_value(16, 0, 1);
    p.lock_step(0, STEP_COUNT, 0, 1);
    p.lock_step(0, 0, 500, 1);
    EXPECT_EQ(p, before);
}

}  // namespace
}  // namespace quill
