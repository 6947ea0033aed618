// The engine's copy of the working pattern.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/build_play_snapshot.hpp"
#include "params/param_defs.hpp"

namespace quill {
namespace {

// Checks how build_play_snapshot turns an editable Project into the PlaySnapshot the engine plays.
// Each test starts from Project::create(), changes only the fields it is about, builds a snapshot
// and compares the result with literal values. The decoded samples go in as a separate list, and
// tests that are not about samples pass an empty one. The helper here makes a new empty sample per
// call, so two results differ as pointers even though their contents match.
SharedSample decoded_sample() { return std::make_shared<const SampleData>(); }

TEST(PlaySnapshot, TrackSamplesComeFromTheirDecodedSlot) {
    Project p = Project::create();
    const DecodedSamples decoded{decoded_sample(), decoded_sample()};
    // SAMP counts from 1, with 0 for no sample: 2 picks decoded[1], while 3 lies past the end of
    // the two-entry list and -1 below it. Both out-of-range values must give a null sample, not a
    // read outside the list.
    const std::int16_t samp[] = {0, 2, 3, -1};
    for (std::size_t t = 0; t < 4; ++t) p.tracks[t].values[pid::SAMP] = samp[t];
    const PlaySnapshot s = build_play_snapshot(p, decoded);
    EXPECT_FALSE(s.tracks[0].sample);
    EXPECT_EQ(s.tracks[1].sample, decoded[1]);
    EXPECT_FALSE(s.tracks[2].sample);  // only two slots are decoded
    EXPECT_FALSE(s.tracks[3].sample);
    EXPECT_EQ(s.samples, decoded);
}

TEST(PlaySnapshot, MetronomeGivesStepsPerBeatAndBar) {
    struct Case {
        std::uint8_t sig_n, sig_d;
        std::uint64_t beat, bar;
    };
    // A beat is 16 / sig_d steps and a bar is sig_n beats, so 6/8 gives 16 / 8 = 2 and 6 * 2 = 12.
    // A zero on either side counts as 1, which avoids a division by zero: 4/0 gives 16 and 64. For
    // 99/99 the beat stays at least 1 step and the bar comes out at 16.
    const Case cases[] = {{4, 4, 4, 16}, {6, 8, 2, 12}, {3, 16, 1, 3}, {4, 0, 16, 64}, {0, 4, 4, 4},
                          {99, 99, 1, 16}};
    for (const auto& c : cases) {
        Project p = Project::create();
        p.metro.sig_n = c.sig_n;
        p.metro.sig_d = c.sig_d;
        const PlaySnapshot s = build_play_snapshot(p, {});
        EXPECT_EQ(s.steps_per_beat, c.beat) << int(c.sig_n) << '/' << int(c.sig_d);
        EXPECT_EQ(s.steps_per_bar, c.bar) << int(c.sig_n) << '/' << int(c.sig_d);
    }
}

TEST(PlaySnapshot, EuclidGeneratorWorksOnTheTrackLength) {
    Project p = Project::create();
    p.setup.per_track = true;
    p.setup.tlen[0] = 0;  // counts as 1 step
    p.setup.tlen[1] = 8;
    for (std::size_t t = 0; t < 2; ++t) {
        p.euc[t].on = true;
        // Four pulses are asked of both tracks, but track 0 has room for a single step, so only
        // its step 0 may sound.
        p.euc[t].pl1 = 4;
    }
    // The generator decides which steps are on, yet a lock already set on a step has to survive
    // it.
    p.tracks[1].steps[1].lock_trig = true;
    p.tracks[1].steps[1].set_lock(pid::VOL, 90);
    const PlaySnapshot s = build_play_snapshot(p, {});
    EXPECT_TRUE(s.tracks[0].steps[0].on);
    for (std::size_t i = 1; i < STEP_COUNT; ++i) ASSERT_FALSE(s.tracks[0].steps[i].on) << i;
    int hits = 0;
    for (std::size_t i = 0; i < 8; ++i) hits += s.tracks[1].steps[i].on;
    EXPECT_EQ(hits, 4);
    EXPECT_EQ(s.tracks[1].steps[1].lock(pid::VOL), std::optional<std::int16_t>(90));
}

TEST(PlaySnapshot, PresetTrigsPlayThePresetSoundUnderTheirOwnLocks) {
    Project p = Project::create();
    p.samples = {SampleRef{"a", "/x/a.wav"}, SampleRef{"b", "/x/b.wav"}};
    Preset with_sample;
    with_sample.values = default_values();
    with_sample.values[pid::LEV] = 99;
    with_sample.values[pid::TUNE] = 5;
    // The name differs in case from the project's "b" but the path is the same, so the match rests
    // on the path. It is the second entry, hence SAMP 2 below.
    with_sample.sample = SampleRef{"B", "/x/b.wav"};
    Preset elsewhere = with_sample;
    // This path is not in the project's list, so the step gets a SAMP lock of 0 and plays no
    // sample.
    elsewhere.sample = SampleRef{"c", "/elsewhere/c.wav"};
    p.pool[3] = with_sample;
    p.pool[4] = elsewhere;

    auto& steps = p.tracks[0].steps;
    steps[0].on = true;
    steps[0].preset = 3;
    steps[0].set_lock(pid::NOTE, 64);
    steps[0].set_lock(pid::LEV, 20);
    steps[1].on = true;
    steps[1].preset = 4;
    steps[2].on = true;
    steps[2].preset = 5;  // empty pool slot: unchanged
    steps[3].on = true;
    steps[3].lock_trig = true;
    steps[3].preset = 3;  // lock trigs keep their own locks

    const PlaySnapshot s = build_play_snapshot(p, {});
    const EngineStep& first = s.tracks[0].steps[0];
    // The step's own LEV replaces the preset's 99 instead of adding a second entry; otherwise the
    // count would be 184.
    EXPECT_EQ(first.locks.size(), 183u);  // 182 sound locks and NOTE
    EXPECT_EQ(first.lock(pid::LEV), std::optional<std::int16_t>(20));
    EXPECT_EQ(first.lock(pid::TUNE), std::optional<std::int16_t>(5));
    EXPECT_EQ(first.lock(pid::SAMP), std::optional<std::int16_t>(2));
    EXPECT_EQ(first.locks[first.locks.size() - 1], (Lock{pid::NOTE, 64}));
    EXPECT_EQ(s.tracks[0].steps[1].lock(pid::SAMP), std::optional<std::int16_t>(0));
    EXPECT_TRUE(s.tracks[0].steps[2].locks.empty());
    EXPECT_TRUE(s.tracks[0].steps[3].locks.empty());
}

// The tempo of the tempo mode, limited to 1..1000 BPM (NaN plays at 1).
TEST(PlaySnapshot, TempoFollowsTheTempoModeWithinThePlayableRange) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        bool ptn_tempo;
        std::optional<float> pbpm;
        float bpm;
        float want;
    };
    // The pattern tempo is used only when ptn_tempo is set and pbpm holds a value; otherwise bpm
    // applies. The limit comes after that choice, so an infinite pbpm is caught too.
    const Case cases[] = {
        {false, 90.0f, 120.0f, 120.0f}, {true, 90.0f, 120.0f, 90.0f},
        {true, std::nullopt, 133.0f, 133.0f}, {false, std::nullopt, inf, 1000.0f},
        {true, -inf, 120.0f, 1.0f}, {false, std::nullopt, nan, 1.0f},
        {false, std::nullopt, 0.5f, 1.0f},
    };
    for (const auto& c : cases) {
        Project p = Project::create();
        p.ptn_tempo = c.ptn_tempo;
        p.pbpm = c.pbpm;
        p.bpm = c.bpm;
        p.pswing = 66;
        const PlaySnapshot s = build_play_snapshot(p, {});
        // NaN compares unequal to everything, itself included, so the NaN row passes only if the
        // builder really replaces it with 1.
        EXPECT_EQ(s.bpm, c.want);
        // Swing follows the same switch: without the pattern tempo, pswing is ignored and the
        // neutral 50 is used.
        EXPECT_EQ(s.swing, c.ptn_tempo ? 66 : 50);
    }
}

TEST(PlaySnapshot, FxValuesAreLimitedToTheirRowsButMasksAndEmptyRowsStay) {
    Project p = Project::create();
    p.fx[10] = 300;    // reverb DEC 0..127
    p.fx[9] = -5;      // reverb PRE
    p.fx[2] = -100;    // delay WID -64..63
    // An empty row has no range to limit to, so the value passes through unchanged.
    p.fx[7] = 1234;    // empty row
    p.fx[55] = 200;    // COMP OTH, a mask
    p.fx.resize(50);   // missing values count as 0
    const PlaySnapshot s = build_play_snapshot(p, {});
    EXPECT_EQ(s.fx[10], 127);
    EXPECT_EQ(s.fx[9], 0);
    EXPECT_EQ(s.fx[2], -64);
    EXPECT_EQ(s.fx[7], 1234);
    EXPECT_EQ(s.fx[55], 0);
    EXPECT_EQ(p.fx[10], 300);  // the project keeps its value
}

TEST(PlaySnapshot, CopiesThePatternFields) {
    Project p = Project::create();
    // The values differ from one another where they can, so a field copied from the wrong source
    // shows up. Track 2 is used so that a mix-up of track indices shows as well.
    p.current = 37;
    p.length = 48;
    p.master = 90;
    p.metro.on = true;
    p.metro.vol = 33;
    p.setup.reset = 32;
    p.quant.ptn = 64;
    p.tracks[2].muted = true;
    p.tracks[2].level = 70;
    p.tracks[2].machine = Machine::Slice;
    p.tracks[2].slices = {Slice{1, 2, 3}};
    const PlaySnapshot s = build_play_snapshot(p, {});
    EXPECT_EQ(s.pattern, 37u);
    EXPECT_EQ(s.length, 48u);
    EXPECT_EQ(s.master, 90);
    EXPECT_TRUE(s.metro_on);
    EXPECT_EQ(s.metro_vol, 33);
    EXPECT_EQ(s.setup.reset, 32);
    EXPECT_EQ(s.quant.ptn, 64);
    EXPECT_TRUE(s.tracks[2].muted);
    EXPECT_EQ(s.tracks[2].level, 70);
    EXPECT_EQ(s.tracks[2].machine, Machine::Slice);
    EXPECT_EQ(s.tracks[2].slices, p.tracks[2].slices);
    // The project edits above set nothing for these two; a freshly built snapshot carries no queue
    // id and does not ask to stop at its end.
    EXPECT_EQ(s.queue_id, 0u);
    EXPECT_FALSE(s.stop_at_end);
}

}  // namespace
}  // namespace quill
