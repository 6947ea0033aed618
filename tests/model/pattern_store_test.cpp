// Tables below name only the fields that matter to each case.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include "model/labels.hpp"
#include "model/project.hpp"

namespace quill {
namespace {

// A project with 128 stored patterns and a working pattern that differs from
// every default in each of its fields.
struct StoreFixture : ::testing::Test {
    Project p;
    void SetUp() override {
        // A fresh project has no stored patterns, and nothing normalises this one, so the slots
        // that switch_pattern() stores into and loads from are made here.
        p.patterns.resize(PATTERN_COUNT);
        p.tracks[2].steps[5].on = true;
        p.tracks[2].steps[5].set_lock(1, 90);
        p.length = 32;
        p.kb.root = 3;
        p.fx[0] = 11;
        p.quant.ptn = 5;
        p.euc[1].on = true;
        p.setup.reset = 64;
        p.pname = "WORK";
        // The kit slot, tempo and swing are optional, so giving them values shows whether both
        // their presence and their content are carried over.
        p.kit_slot = 7;
        p.pbpm = 99.5f;
        p.pswing = 60;
    }
};

// working_pattern() gathers the project's separate fields into one Pattern, with pname, pbpm and
// pswing becoming name, bpm and swing. load_pattern() spreads them out again but leaves current
// alone, so choosing the slot is up to the caller.
TEST_F(StoreFixture, WorkingPatternRoundTripsThroughLoad) {
    const Pattern w = p.working_pattern();
    EXPECT_EQ(w.name, "WORK");
    EXPECT_EQ(w.kit_slot, 7);
    EXPECT_EQ(w.bpm, 99.5f);
    EXPECT_EQ(w.swing, 60);
    EXPECT_EQ(w.length, 32u);

    Project q;
    q.load_pattern(w);
    EXPECT_EQ(q.working_pattern(), w);
    EXPECT_EQ(q.current, 0u);
}

TEST_F(StoreFixture, SwitchStoresThenLoadsAndClampsTheIndex) {
    const Pattern w = p.working_pattern();
    // The work goes to slot 0, the old current, before the target is loaded over the working
    // fields. Index 200 is held to 127, whose pattern is still a default.
    p.switch_pattern(200);
    EXPECT_EQ(p.current, 127u);
    EXPECT_EQ(p.patterns[0], w);
    EXPECT_EQ(p.working_pattern(), Pattern{});

    p.tracks[0].name = "EDIT";
    // Storing has to come before loading here too: the other way round, the old content of slot
    // 127 would overwrite the name just edited.
    p.switch_pattern(127);  // same pattern: stored and reloaded, content unchanged
    EXPECT_EQ(p.tracks[0].name, "EDIT");
    EXPECT_EQ(p.patterns[127].tracks[0].name, "EDIT");

    p.switch_pattern(0);
    EXPECT_EQ(p.working_pattern(), w);
}

// track_length() limits its result to 1..128 as it reads, so it gives a usable length without
// normalize(). It takes the common length, 300 giving 128, until per_track is set, and then each
// track's own tlen.
TEST_F(StoreFixture, TrackLengthAndClearingTrigs) {
    p.length = 300;
    EXPECT_EQ(p.track_length(0), 128u);
    p.length = 0;
    EXPECT_EQ(p.track_length(0), 1u);
    p.setup.per_track = true;
    p.setup.tlen[3] = 0;
    p.setup.tlen[4] = 200;
    p.setup.tlen[5] = 7;
    EXPECT_EQ(p.track_length(3), 1u);
    EXPECT_EQ(p.track_length(4), 128u);
    EXPECT_EQ(p.track_length(5), 7u);

    // Every track gets a trig with several fields set, so a track that is skipped or only half
    // cleared does not count as empty.
    for (Track& t : p.tracks) {
        t.steps[0].on = true;
        t.steps[0].micro = 3;
        t.steps[0].preset = 1;
        t.steps[0].lock_trig = true;
    }
    const Track kept = p.tracks[4];
    const auto values = p.tracks[1].values;
    // The list names the tracks to keep. On the others the steps are emptied, including the lock
    // that SetUp() put on step 5 of track 2, while the sound values stay.
    p.clear_trigs_except({4, 9});
    EXPECT_EQ(p.tracks[4], kept);
    EXPECT_FALSE(p.tracks[9].steps[0].is_empty());
    EXPECT_TRUE(p.tracks[2].steps[0].is_empty());
    EXPECT_TRUE(p.tracks[2].steps[5].is_empty());
    EXPECT_EQ(p.tracks[1].values, values);
}

// A pattern whose kit and sequence data both differ from the defaults.
Pattern busy_pattern() {
    // Names, mutes and trig positions depend on the track index, so a merge that mixed up two
    // tracks would not compare equal. Track 3, for example, is "K3", unmuted, with its trig on
    // step 3.
    Pattern p;
    for (std::size_t i = 0; i < p.tracks.size(); ++i) {
        Track& t = p.tracks[i];
        t.name = "K" + std::to_string(i);
        t.machine = Machine::Slice;
        t.values[9] = 7;
        t.level = 50;
        t.slices.push_back({1, 2, 3});
        t.muted = i % 2 == 0;
        t.steps[i].on = true;
        t.steps[i].set_lock(0, 61);
    }
    p.length = 64;
    p.kb.scale = 3;
    p.fx[1] = 99;
    p.quant.ptn = 9;
    p.euc[0].on = true;
    p.setup.per_track = true;
    p.name = "BUSY";
    p.kit_slot = 300;
    p.bpm = 140.0f;
    p.swing = 70;
    return p;
}

// The kit half is each track's name, machine, values, level and slices, plus the effects and kit
// slot. The sequence half is steps, mutes, length, tempo, swing and setup. The pattern's name goes
// with both, and what a half lacks is left at its default.
TEST(Merges, KitAndSequenceComeFromTheirSources) {
    const Pattern busy = busy_pattern();
    const Pattern def;

    const Pattern kit = busy.kit_only();
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(kit.tracks[i].name, busy.tracks[i].name);
        EXPECT_EQ(kit.tracks[i].machine, Machine::Slice);
        EXPECT_EQ(kit.tracks[i].values, busy.tracks[i].values);
        EXPECT_EQ(kit.tracks[i].level, 50);
        EXPECT_EQ(kit.tracks[i].slices, busy.tracks[i].slices);
        EXPECT_FALSE(kit.tracks[i].muted);
        for (const Trig& t : kit.tracks[i].steps) EXPECT_TRUE(t.is_empty());
    }
    EXPECT_EQ(kit.fx, busy.fx);
    EXPECT_EQ(kit.kit_slot, 300);
    EXPECT_EQ(kit.name, "BUSY");
    EXPECT_EQ(kit.length, 16u);
    EXPECT_FALSE(kit.bpm || kit.swing);
    // The qualifier is needed: inside a test body, plain Setup would find a private member of that
    // name in ::testing::Test before the model's type.
    EXPECT_EQ(kit.setup, quill::Setup{});

    const Pattern seq = busy.sequence_only();
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(seq.tracks[i].name, "T" + std::to_string(i + 1));
        EXPECT_EQ(seq.tracks[i].values, def.tracks[i].values);
        EXPECT_EQ(seq.tracks[i].steps, busy.tracks[i].steps);
        EXPECT_EQ(seq.tracks[i].muted, busy.tracks[i].muted);
    }
    EXPECT_EQ(seq.name, "BUSY");
    EXPECT_EQ(seq.fx, def.fx);
    EXPECT_FALSE(seq.kit_slot);
    EXPECT_EQ(seq.length, 64u);
    EXPECT_EQ(seq.bpm, 140.0f);
    EXPECT_EQ(seq.swing, 70);

    // Merging both halves back gives the original.
    EXPECT_EQ(seq.with_kit_of(busy), busy);
    // Rebuilding from the kit side as well proves that no field is missing from both halves; such
    // a field would come back as a default here.
    EXPECT_EQ(kit.with_sequence_of(busy), busy);
}

// Tracks are merged one by one as far as the other pattern reaches, so 0 to 2 take its kit and 3
// to 15 stay whole. The effects are replaced as one list, leaving just two entries, because
// merging does not normalise.
TEST(Merges, ShorterOtherChangesOnlyItsTracks) {
    const Pattern busy = busy_pattern();
    Pattern other;
    other.tracks.resize(3);
    other.fx = {1, 2};
    other.kit_slot = 4;
    const Pattern m = busy.with_kit_of(other);
    EXPECT_EQ(m.tracks[0].name, "T1");
    EXPECT_EQ(m.tracks[2].name, "T3");
    EXPECT_EQ(m.tracks[2].steps, busy.tracks[2].steps);
    EXPECT_EQ(m.tracks[3], busy.tracks[3]);
    EXPECT_EQ(m.fx, other.fx);
    EXPECT_EQ(m.kit_slot, 4);
    EXPECT_EQ(m.tracks.size(), 16u);
}

// for_pattern() refits a row to a pattern: len follows the pattern's length within 2..1024, mutes
// are rebuilt, and the row's own tempo and swing are dropped. Label, pattern and count stay.
TEST(Rows, ForPatternTakesLengthAndMutes) {
    Pattern p;
    p.length = 1;
    p.tracks[0].muted = true;
    p.tracks[15].muted = true;
    p.tracks.push_back(Track{.muted = true});  // a 17th track contributes nothing
    Row r{.label = 3, .pattern = 9, .count = 4, .len = 64, .bpm = 90.0f, .mutes = 0x0f0f, .swing = 55};
    r.for_pattern(p);
    // Tracks 0 and 15 are muted, so bits 0 and 15 give 0x8001, replacing the old 0x0f0f. A 17th
    // track would need bit 16, which the 16-bit mask does not have.
    EXPECT_EQ(r, (Row{.label = 3, .pattern = 9, .count = 4, .len = 2, .mutes = 0x8001}));
    p.length = 5000;
    r.for_pattern(p);
    EXPECT_EQ(r.len, 1024);
}

TEST(Labels, PatternsRowsAndSongs) {
    const std::pair<std::uint64_t, const char*> patterns[] = {
        {0, "A01"}, {15, "A16"}, {16, "B01"}, {127, "H16"}, {200, "H09"}};
    // A bank holds 16 patterns. 127 is 7 * 16 + 15, hence H16. For 200 the division gives 12,
    // which is held to the last bank, H, while the remainder 8 still gives 09.
    for (auto [i, text] : patterns) EXPECT_EQ(pattern_label(i), text) << i;

    // Label 0 stands for no label of its own, so the row shows its pattern instead: 17 is the
    // second of bank B. Labels above 11 read as the last one.
    EXPECT_EQ(row_label_text(Row{.label = 0, .pattern = 17}), "B02");
    EXPECT_EQ(row_label_text(Row{.label = 3}), "CHORUS");
    EXPECT_EQ(row_label_text(Row{.label = 11}), "OUTRO");
    EXPECT_EQ(row_label_text(Row{.label = 200}), "OUTRO");

    // The number shown is the index plus one and serves only while the song has no name.
    EXPECT_EQ(song_display_name(Song{}, 0), "SONG 1");
    EXPECT_EQ(song_display_name(Song{}, 15), "SONG 16");
    EXPECT_EQ(song_display_name(Song{.name = "MINE"}, 3), "MINE");
}

}  // namespace
}  // namespace quill
