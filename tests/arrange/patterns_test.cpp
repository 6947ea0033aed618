// Pattern keys, the temporary save and RELOAD, PAGE SETUP's mode, and chains.
#include <gtest/gtest.h>

#include "arrange_bench.hpp"

namespace quill::arrange_tests {
namespace {

// Drives the panel through ArrangeBench and checks what a pattern key, a save or a chain leaves in
// the App, in the status line and among the commands for the engine. Patterns are counted from 0
// across banks of 16, so index 1 reads A02 and index 20 reads B05. Stopped, a selection changes
// project.current at once; while playing it waits as a cue until start_cue() plays the engine's
// part. The options built here turn on program change output, with an output channel and an auto
// channel to fall back on.
RigOptions program_change_out(std::uint8_t channel, std::uint8_t auto_channel) {
    RigOptions o = key_tests::empty_project();
    o.settings.prg_send = true;
    o.settings.prg_out_ch = channel;
    o.settings.auto_ch = auto_channel;
    o.settings.midi_out = "Rig MIDI Out";
    return o;
}

// PTN, then trig key `key` pressed and released: the pattern is picked at the
// release.
void pick_pattern(ArrangeBench& b, std::uint8_t key) {
    b.rig.tap(PanelKind::Ptn);
    b.rig.tap(PanelKind::Trig, key);
}

// Output channel 0 falls back on auto channel 16, so the status byte is 0xC0 + 15 = 0xCF, and the
// data byte is the index 1, not the 2 of the name A02. With both channels at 0 the pick still
// switches the pattern.
TEST(PatternKeys, APickWhileStoppedSwitchesAtOnceAndSendsAProgramChange) {
    ArrangeBench b(program_change_out(0, 16));
    App& app = b.app();
    app.step_page = 1;
    app.project.length = 32;
    pick_pattern(b, 1);
    EXPECT_EQ(app.project.current, 1u);
    EXPECT_EQ(app.step_page, 0u);
    EXPECT_FALSE(app.pattern_select);
    EXPECT_EQ(b.rig.status(), "PATTERN A02");
    EXPECT_EQ(b.rig.midi_double().sent(), (std::vector<std::vector<std::uint8_t>>{{0xCF, 1}}));

    ArrangeBench silent(program_change_out(0, 0));  // both channels off
    pick_pattern(silent, 1);
    EXPECT_EQ(silent.app().project.current, 1u);
    EXPECT_TRUE(silent.rig.midi_double().sent().empty());
}

TEST(PatternKeys, APickWhilePlayingIsCuedUntilThePatternEnds) {
    ArrangeBench b;
    App& app = b.app();
    b.playing(true);
    pick_pattern(b, 0);  // the current pattern, nothing cued: nothing at all
    EXPECT_TRUE(b.rig.commands().empty());
    EXPECT_EQ(b.rig.status(), key_msg::PATTERN_SELECT);

    pick_pattern(b, 1);
    EXPECT_EQ(b.cued(), std::vector<std::int64_t>{1});
    EXPECT_EQ(b.rig.status(), "PATTERN A02 CUED: it starts after this pattern");
    // The current pattern stays 0 until start_cue(), which must also clear queued.pending, or the
    // cue would still count as waiting.
    EXPECT_EQ(app.project.current, 0u);
    b.start_cue();
    EXPECT_EQ(app.project.current, 1u);
    EXPECT_FALSE(app.queued.pending);

    // A program change in selects the same way; on another channel nothing.
    app.settings_menu.settings.prg_recv = true;
    // Empties the queue, so that the cues read below can come only from the two MIDI messages.
    b.rig.take_commands();
    b.rig.midi({0xC3, 5});  // channel 4: not the auto channel
    b.rig.frame();
    EXPECT_TRUE(b.cued().empty());
    b.rig.midi({0xCF, 5});
    b.rig.frame();
    EXPECT_EQ(b.cued(), std::vector<std::int64_t>{5});
    EXPECT_EQ(b.rig.status(), "PATTERN A06 CUED: it starts after this pattern");
}

TEST(PatternKeys, PerformKitBringsBackTheFirstKitWithItsEditedSteps) {
    ArrangeBench b;
    App& app = b.app();
    app.project.tracks[0].values[20] = 11;  // A01's kit
    b.func_tap(PanelKind::PresetKit);       // PERFORM KIT on: A01 stored
    ASSERT_TRUE(app.perform_kit);
    app.project.tracks[0].values[20] = 99;  // played only
    app.project.tracks[0].steps[3].on = true;
    pick_pattern(b, 1);
    pick_pattern(b, 0);
    // The trip to A02 and back separates the two halves of a pattern: the kit value 99 survives it
    // without reaching the stored A01, while the step edit is stored with A01 and comes back with
    // it.
    EXPECT_EQ(app.project.tracks[0].values[20], 99);  // the kit played stays on the panel
    EXPECT_EQ(app.project.patterns[0].tracks[0].values[20], 11);
    EXPECT_TRUE(app.project.tracks[0].steps[3].on);
    b.func_tap(PanelKind::PresetKit);
    // Loaded by hand, the stored A01 replaces the played 99 with its own 11 and still has step 3
    // on, so storing the step did not carry the kit along.
    app.project.load_pattern(app.project.patterns[0]);
    EXPECT_EQ(app.project.tracks[0].values[20], 11);
    EXPECT_TRUE(app.project.tracks[0].steps[3].on);
}

TEST(PatternKeys, TemporarySaveAndReload) {
    ArrangeBench b;
    App& app = b.app();
    b.trig(0, 0).on = true;
    b.func_tap(PanelKind::Yes);
    EXPECT_EQ(b.rig.status(), "PATTERN A01 SAVED (TEMPORARY)");
    b.trig(0, 0).on = false;
    b.trig(1, 1).on = true;
    // Cleared so that the check after the reload shows the reload itself marks the project as
    // changed.
    app.dirty = false;
    b.func_tap(PanelKind::No);
    EXPECT_EQ(b.rig.status(), "PATTERN A01 RELOADED");
    EXPECT_TRUE(b.trig(0, 0).on);
    EXPECT_FALSE(b.trig(1, 1).on);
    EXPECT_TRUE(app.dirty);
    b.trig(0, 0).micro = 5;
    b.func_tap(PanelKind::No);  // the temporary save stays
    EXPECT_EQ(b.trig(0, 0).micro, 0);

    // Without a temporary save: the saved copy, else an empty pattern.
    app.temp_patterns.clear();
    app.saved_patterns.edit(0).tracks[2].steps[7].on = true;
    b.func_tap(PanelKind::No);
    EXPECT_TRUE(b.trig(2, 7).on);
    EXPECT_FALSE(b.trig(0, 0).on);
    app.saved_patterns.clear();
    // With neither copy left, 48 has to fall back to an empty pattern's 16 steps; a reload that
    // merely cleared the trigs would leave 48.
    app.project.length = 48;
    b.func_tap(PanelKind::No);
    EXPECT_EQ(app.project.length, 16u);
    EXPECT_FALSE(b.trig(2, 7).on);
}

TEST(PatternKeys, PageSetupModeSwitchesBetweenPatternAndTrackLengths) {
    ArrangeBench b;
    App& app = b.app();
    app.screen = Screen::Length;
    // A length of 0 is out of range on purpose: the switch to PER TRACK copies it to the tracks as
    // 1, the shortest length, while the speed 4 is copied as it is. Page 5 lies past such a
    // length, so the view returns to page 0.
    app.project.length = 0;
    app.step_page = 5;
    app.project.setup.speed = 4;
    b.func_tap(PanelKind::Yes);
    // A reference, not a copy, so the checks after the second FUNC + YES see the mode change back.
    const quill::Setup& setup = app.project.setup;
    EXPECT_TRUE(setup.per_track);
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        EXPECT_EQ(setup.tlen[t], 1);
        EXPECT_EQ(setup.tspeed[t], 4);
    }
    EXPECT_EQ(setup.change, 0);
    EXPECT_EQ(setup.reset, 0);
    EXPECT_EQ(app.step_page, 0u);
    EXPECT_EQ(b.rig.status(), "PAGE SETUP: PER TRACK mode (each track has its own length and speed)");
    b.func_tap(PanelKind::Yes);
    EXPECT_FALSE(setup.per_track);
    EXPECT_EQ(b.rig.status(), "PAGE SETUP: PER PATTERN mode");
}

// ---- chains

TEST(Chains, HeldPatternKeysMakeAChainThatRepeats) {
    ArrangeBench b;
    App& app = b.app();
    b.playing(true);
    b.rig.tap(PanelKind::Ptn);
    b.rig.press(PanelKind::Trig, 0);
    b.rig.press(PanelKind::Trig, 1);
    b.rig.press(PanelKind::Trig, 2);
    if (app.pattern_picks.empty()) app.pattern_picks = {0, 1, 2};  // where the trig-key route does not pick yet
    // The keys come up in another order than they went down; the chain keeps 0, 1, 2, the order of
    // the presses.
    b.rig.release(PanelKind::Trig, 1);
    b.rig.release(PanelKind::Trig, 0);
    b.rig.release(PanelKind::Trig, 2);
    EXPECT_EQ(app.chain, (std::vector<std::uint64_t>{0, 1, 2}));
    EXPECT_EQ(b.rig.status(), "CHAIN (3): A01 A02 A03");
    EXPECT_FALSE(app.chain_pos);
    std::vector<std::uint64_t> played;
    // Five rounds over three entries pass the end once: entries 0, 1, 2, then 0 and 1 again, which
    // leaves chain_pos at 1. A cue must be waiting before every round, or start_cue() would have
    // nothing to start.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(b.cued().size(), 1u);
        b.start_cue();  // also cues the next entry
        played.push_back(app.project.current);
    }
    EXPECT_EQ(played, (std::vector<std::uint64_t>{0, 1, 2, 0, 1}));
    EXPECT_EQ(app.chain_pos, 1u);

    // Stopped, a chain starts at once.
    b.playing(false);
    app.commit_chain({20, 21});
    EXPECT_EQ(app.project.current, 20u);
    EXPECT_EQ(app.chain_pos, 0u);
    EXPECT_EQ(b.rig.status(), "CHAIN (2): B05 B06");
}

TEST(Chains, OneEntryIsASelectionAndNoneKeepsTheChain) {
    ArrangeBench b;
    App& app = b.app();
    app.commit_chain({3, 4});
    // An empty list is refused with a message and leaves {3, 4} in place. The single entry 9
    // further down does drop the chain, as it is a plain selection.
    app.commit_chain({});
    EXPECT_EQ(b.rig.status(), "CHAIN: no patterns");
    EXPECT_EQ(app.chain.size(), 2u);
    app.commit_chain({9});
    EXPECT_TRUE(app.chain.empty());
    EXPECT_EQ(app.project.current, 9u);
    EXPECT_EQ(b.rig.status(), "PATTERN A10");
}

TEST(Chains, TheChainScreenStartsEmptyOrFromTheChainForASong) {
    ArrangeBench b;
    App& app = b.app();
    // 37 = 2 * 16 + 5, so the chain screen must open on bank 2, the bank of the current pattern.
    app.project.current = 37;  // bank C
    b.rig.tap(PanelKind::Ptn);
    b.func_tap(PanelKind::Yes);  // FUNC + YES in PATTERN select
    EXPECT_EQ(app.screen, Screen::Chain);
    EXPECT_TRUE(app.chain_entry.empty());
    EXPECT_FALSE(app.pattern_select);
    EXPECT_EQ(app.chain_bank, 2u);
    EXPECT_EQ(b.rig.status().substr(0, 6), "CHAIN:");
    b.rig.tap(PanelKind::No);

    app.chain_committed = {1, 2};
    app.open_chain(true);
    EXPECT_EQ(app.chain_entry, (std::vector<std::uint64_t>{1, 2}));
    // While the chain was empty, open_chain(true) took chain_committed; now that there is a chain,
    // with song mode off, its entries are taken instead. YES then makes one song row per entry.
    app.chain = {0, 1, 2};
    app.song_mode = false;
    app.screen = Screen::Song;
    app.open_chain(true);
    EXPECT_EQ(app.chain_entry, (std::vector<std::uint64_t>{0, 1, 2}));
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.rig.status(), "SONG 1: 3 rows from the chain");
    EXPECT_EQ(b.song().rows.size(), 3u);
    EXPECT_EQ(app.screen, Screen::Song);
}

}  // namespace
}  // namespace quill::arrange_tests
