// The trig keys: selecting and playing tracks, PATTERN select and banks,
// PAGE with a trig key, KEYBOARD notes, mutes, the CHAIN screen, Euclidean
// grids, and the GRID RECORDING gesture from press to release.
#include <gtest/gtest.h>

#include "params/keyboard.hpp"
#include "params/param_defs.hpp"
#include "ui/controller/knob_messages.hpp"
#include "key_bench.hpp"

namespace quill::key_tests {
namespace {

using Commands = std::vector<std::string>;

// Returns a reference into the live project, so tests both plant trigs with it and read them back
// after a gesture. Track and step count from zero: the panel's track 4 is index 3.
Trig& step_of(App& app, std::size_t track, std::size_t step) { return app.project.tracks[track].steps[step]; }

TEST(TrigKeys, TrkSelectInvertedSelectsAloneAndPlaysWithTrk) {
    RigOptions o = empty_project();
    // Value 3 is the inverted mode: a trig key alone selects, and TRK with a trig key plays
    // without selecting.
    o.settings.trk_select = 3;
    KeyBench b(o);
    b.rig.tap(PanelKind::Trig, 4);
    EXPECT_EQ(b.app().track, 4u);
    // Reading commands() also empties the list, so each check sees only what was sent since the
    // one before. The order of the checks therefore matters.
    EXPECT_TRUE(b.rig.commands().empty());  // selected silently

    b.rig.press(PanelKind::Trk);
    b.rig.tap(PanelKind::Trig, 6);
    EXPECT_EQ(b.rig.commands(), (Commands{"TriggerTrack(track 6)"}));
    EXPECT_EQ(b.app().track, 4u);

    // TRK is still down from above. With GRID RECORDING on, the same two keys swap their effect:
    // the track is selected and nothing is played.
    b.app().grid_recording = true;
    b.rig.tap(PanelKind::Trig, 6);
    EXPECT_EQ(b.app().track, 6u);
    EXPECT_TRUE(b.rig.commands().empty());
    b.rig.release(PanelKind::Trk);
}

TEST(TrigKeys, NormalSelectsAndPlaysManualOnlyPlays) {
    KeyBench b;
    b.rig.tap(PanelKind::Trig, 2);
    EXPECT_EQ(b.app().track, 2u);
    EXPECT_EQ(b.rig.commands(), (Commands{"TriggerTrack(track 2)"}));
    // Changed in the running app, not in the options, so the next key press must already follow
    // it. With 2 the key plays track 9 while track 2 stays selected.
    b.app().settings_menu.settings.trk_select = 2;
    b.rig.tap(PanelKind::Trig, 9);
    EXPECT_EQ(b.app().track, 2u);
    EXPECT_EQ(b.rig.commands(), (Commands{"TriggerTrack(track 9)"}));
}

TEST(TrigKeys, PatternPicksOverlappingMakeAChainList) {
    KeyBench b;
    b.app().pattern_select = true;
    b.app().pattern_bank = 1;
    // The keys are pressed and not released, so the picks overlap and gather in one list. A pick
    // is bank * 16 + key: bank 1 and key 2 give 18, shown as B03 because the name counts from one.
    b.rig.press(PanelKind::Trig, 2);
    EXPECT_EQ(b.app().pattern_picks, (std::vector<std::uint64_t>{18}));
    b.rig.press(PanelKind::Trig, 4);
    b.rig.press(PanelKind::Trig, 6);
    EXPECT_EQ(b.rig.status(), "CHAIN: B03 B05 B07");
    EXPECT_EQ(b.app().pattern_picks.size(), 3u);
}

TEST(TrigKeys, BankChoiceTakesOnlyKeys9To16) {
    KeyBench b;
    b.app().pattern_select = true;
    b.app().bank_select = true;
    // Key index 4 is the fifth key, outside 9 to 16: the bank choice stays open and the bank stays
    // 0.
    b.rig.tap(PanelKind::Trig, 4);
    EXPECT_TRUE(b.app().bank_select);
    EXPECT_EQ(b.app().pattern_bank, 0u);
    // Index 11 is the twelfth key. The banks start at index 8, so 11 - 8 = 3, which is bank D.
    b.rig.press(PanelKind::Trig, 11);
    EXPECT_FALSE(b.app().bank_select);
    EXPECT_EQ(b.app().pattern_bank, 3u);
    EXPECT_EQ(b.rig.status(), "BANK D: press a trig key (1-16)");
    EXPECT_TRUE(b.app().bank_key_used);
}

TEST(TrigKeys, PageWithTrigKeyPicksPagesAndLoops) {
    KeyBench b;
    b.app().grid_recording = true;
    // 32 steps at 16 a page make two pages, so key index 2, which would be page 3, is refused with
    // a message.
    b.app().project.length = 32;
    b.rig.press(PanelKind::Page);
    b.rig.tap(PanelKind::Trig, 2);
    EXPECT_EQ(b.rig.status(), "The pattern has 2 pages. FUNC + PAGE sets the length");
    b.rig.tap(PanelKind::Trig, 1);
    EXPECT_EQ(b.app().step_page, 1u);
    EXPECT_EQ(b.rig.status(), "PAGE 2/2");
    // Keys from index 8 on toggle pages in the loop, one bit a page: 9 - 8 = 1 sets bit 1, value
    // 2. Key 8 then adds bit 0, and tapping both again brings the mask back to 0, which means no
    // loop.
    b.rig.tap(PanelKind::Trig, 9);
    EXPECT_EQ(b.app().page_loop, 2);
    // The mask in the shared state has to follow the app's own page_loop, both when a loop is set
    // and when it is cleared.
    EXPECT_EQ(load(b.rig.shared().page_mask), 2u);
    EXPECT_EQ(b.rig.status(), "PAGE LOOP: page 2 (PAGE + NO = all pages)");
    b.rig.tap(PanelKind::Trig, 8);
    EXPECT_EQ(b.rig.status(), "PAGE LOOP: page 1, 2 (PAGE + NO = all pages)");
    b.rig.tap(PanelKind::Trig, 8);
    b.rig.tap(PanelKind::Trig, 9);
    EXPECT_EQ(b.rig.status(), key_msg::PAGE_LOOP_OFF);
    EXPECT_EQ(load(b.rig.shared().page_mask), 0u);
    b.rig.release(PanelKind::Page);
    EXPECT_EQ(b.app().step_page, 1u);  // PAGE was used: no page turn

    b.app().project.length = 16;
    b.rig.press(PanelKind::Page);
    b.rig.tap(PanelKind::Trig, 5);
    EXPECT_EQ(b.rig.status(), "The pattern has 1 page. FUNC + PAGE sets the length");
    b.rig.release(PanelKind::Page);
}

TEST(TrigKeys, KeyboardNotesStartAtThePressAndStopAtTheRelease) {
    KeyBench b;
    b.app().keyboard_mode = true;
    b.app().track = 3;
    const auto note = kb_key_note(8, 0, 0, 0, false);
    // The note is dereferenced below, so an empty result must end the test here. The expected
    // texts use the same function, so this test checks the track, the velocity and the timing, not
    // the note layout.
    ASSERT_TRUE(note);
    b.rig.press(PanelKind::Trig, 8);
    EXPECT_EQ(b.rig.commands(), (Commands{fmt::format("NoteOn(track 3, note {}, velocity 100)", *note)}));
    b.rig.release(PanelKind::Trig, 8);
    EXPECT_EQ(b.rig.commands(), (Commands{fmt::format("NoteOff(track 3, note {})", *note)}));
}

TEST(TrigKeys, MidiOnlyMuteSendsTheCcAndLeavesTheTrack) {
    RigOptions o = empty_project();
    o.settings.mute_dest = 2;  // EXT
    o.settings.midi_out = "Rig MIDI Out";
    KeyBench b(o);
    b.app().mute_mode = true;
    // Cleared first, so that the later check shows the tap itself left the project unchanged.
    b.app().dirty = false;
    b.rig.tap(PanelKind::Trig, 0);
    EXPECT_FALSE(b.app().project.tracks[0].muted);
    EXPECT_FALSE(b.app().dirty);
    ASSERT_FALSE(b.rig.midi_double().sent().empty());
    // 0xBF is a MIDI control change on channel 16; 94 is the controller and 127 its value.
    EXPECT_EQ(b.rig.midi_double().sent().back(), (std::vector<std::uint8_t>{0xBF, 94, 127}));

    b.app().settings_menu.settings.mute_dest = 0;
    b.rig.press(PanelKind::Func);  // FUNC + trig outside GRID mutes too
    // Mute mode goes off while FUNC is down, so the mute that follows comes from FUNC with the
    // trig key alone.
    b.app().mute_mode = false;
    b.rig.tap(PanelKind::Trig, 5);
    b.rig.release(PanelKind::Func);
    EXPECT_TRUE(b.app().project.tracks[5].muted);
    EXPECT_TRUE(b.app().dirty);
}

TEST(TrigKeys, ChainScreenRefusesThe65thPattern) {
    KeyBench b;
    b.app().screen = Screen::Chain;
    b.app().chain_bank = 2;
    b.rig.tap(PanelKind::Trig, 0);
    // Chain entries use the same numbering as pattern picks: bank 2 * 16 + key 0 = 32.
    EXPECT_EQ(b.app().chain_entry, (std::vector<std::uint64_t>{32}));
    // Filled to the limit, so the next tap would be the 65th entry. It must be turned away, with
    // the list left at 64.
    b.app().chain_entry.assign(64, 1);
    b.rig.tap(PanelKind::Trig, 3);
    EXPECT_EQ(b.app().chain_entry.size(), 64u);
    EXPECT_EQ(b.rig.status(), "CHAIN: 64 patterns is the maximum");
}

TEST(TrigKeys, LengthScreenSetsTheLengthOnTheLastPage) {
    KeyBench b;
    b.app().project.length = 32;
    b.app().screen = Screen::Length;
    // The last page of 32 steps starts at index 16, so key index 4 gives 16 + 4 + 1 = 21 steps,
    // which still need two pages.
    b.rig.tap(PanelKind::Trig, 4);
    EXPECT_EQ(b.app().project.length, 21u);
    EXPECT_EQ(b.rig.status(), "LENGTH 21 (2 pages)");
}

TEST(TrigKeys, EuclideanGridTakesOnlyHits) {
    KeyBench b;
    App& app = b.app();
    app.grid_recording = true;
    app.project.euc[0] = Euclid{true, 4, 0, 0, 0, 0, 0};  // hits on steps 0, 4, 8, 12
    // The lock is set while the step is still off; turning the trig on must keep it.
    step_of(app, 0, 4).set_lock(pid::FREQ, 30);
    b.rig.tap(PanelKind::Trig, 4);
    EXPECT_TRUE(step_of(app, 0, 4).on);
    EXPECT_EQ(step_of(app, 0, 4).lock(pid::FREQ), std::optional<std::int16_t>(30));
    // Step 5 lies between the hits at 4 and 8, so the key places nothing and only the message
    // appears.
    b.rig.tap(PanelKind::Trig, 5);
    EXPECT_FALSE(step_of(app, 0, 5).on);
    EXPECT_EQ(b.rig.status(), knob_msg::EUCLID_GRID);
    EXPECT_TRUE(app.track_euclid_hits(0).has_value());
    EXPECT_FALSE(app.track_euclid_hits(1).has_value());
}

// Past the length the press still enters the trig, after the message: a
// note trig, with FUNC a lock trig, and a short tap on a held note trig
// takes it away as anywhere else.
TEST(TrigKeys, StepPastTheLengthTakesTrigs) {
    struct Case {
        const char* name;
        bool func;
        bool placed_before;  // a note trig already on the step
        bool on, lock_trig;
        std::string_view status;
    };
    const Case cases[] = {
        {"note trig", false, false, true, false, knob_msg::PAST_LENGTH},
        {"lock trig with FUNC", true, false, true, true, knob_msg::LOCK_TRIG},
        {"short tap clears", false, true, false, false, knob_msg::PAST_LENGTH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh bench for each case, so no trig or status is left over from the one before.
        KeyBench b;
        b.app().grid_recording = true;
        // With 12 steps, index 13 is past the end but still on the first page, so its key can
        // reach it.
        b.app().project.length = 12;
        if (c.placed_before) step_of(b.app(), 0, 13).on = true;
        if (c.func) b.rig.press(PanelKind::Func);
        b.rig.tap(PanelKind::Trig, 13);
        if (c.func) b.rig.release(PanelKind::Func);
        EXPECT_EQ(step_of(b.app(), 0, 13).on, c.on);
        EXPECT_EQ(step_of(b.app(), 0, 13).lock_trig, c.lock_trig);
        EXPECT_EQ(b.rig.status(), c.status);
        // In GRID RECORDING a trig key edits steps, so the track must not change to 13.
        EXPECT_EQ(b.app().track, 0u);
    }
}

// The GRID RECORDING gesture: the press places or holds a trig, a knob turn
// while it is held keeps it, a short tap on a held note trig removes it.
TEST(GridGesture, ShortTapRemovesLongPressAndLockEditsKeep) {
    KeyBench b;
    App& app = b.app();
    app.grid_recording = true;
    b.rig.tap(PanelKind::Trig, 0);
    ASSERT_TRUE(step_of(app, 0, 0).on);  // placed; its own release keeps it
    EXPECT_FALSE(step_of(app, 0, 0).lock_trig);

    b.rig.press(PanelKind::Trig, 0);
    // 0.2 s still counts as a short tap and 0.4 s below as a long press; the limit lies somewhere
    // between them.
    b.wait(0.2);
    b.rig.release(PanelKind::Trig, 0);
    EXPECT_FALSE(step_of(app, 0, 0).on);

    b.rig.tap(PanelKind::Trig, 0);
    b.rig.press(PanelKind::Trig, 0);
    b.wait(0.4);
    b.rig.release(PanelKind::Trig, 0);
    EXPECT_TRUE(step_of(app, 0, 0).on);

    app.page = Page::Fltr;
    app.subpage = 0;
    const std::optional<std::uint8_t> id = app.page_knob_values()[0];
    ASSERT_TRUE(id);
    b.rig.press(PanelKind::Trig, 0);
    // There is no wait in this hold, so it is the knob turn that keeps the trig, not the length of
    // the press.
    b.rig.turn(0, 1);
    b.rig.release(PanelKind::Trig, 0);
    EXPECT_TRUE(step_of(app, 0, 0).on);
    EXPECT_TRUE(step_of(app, 0, 0).lock(*id).has_value());
}

TEST(GridGesture, FuncMakesLockTrigsAndBack) {
    KeyBench b;
    App& app = b.app();
    app.grid_recording = true;
    b.rig.press(PanelKind::Func);
    b.rig.tap(PanelKind::Trig, 2);
    EXPECT_TRUE(step_of(app, 0, 2).on && step_of(app, 0, 2).lock_trig);
    EXPECT_EQ(b.rig.status(), knob_msg::LOCK_TRIG);
    // FUNC is still held: a second tap turns the lock trig back into a note trig instead of
    // removing it.
    b.rig.tap(PanelKind::Trig, 2);
    EXPECT_TRUE(step_of(app, 0, 2).on);
    EXPECT_FALSE(step_of(app, 0, 2).lock_trig);
    EXPECT_EQ(b.rig.status(), knob_msg::NOTE_TRIG);
    b.rig.release(PanelKind::Func);

    // Without FUNC a lock trig becomes a note trig and stays at a short tap.
    step_of(app, 0, 3) = Trig{true, true, {}, 0, std::nullopt};
    b.rig.tap(PanelKind::Trig, 3);
    EXPECT_TRUE(step_of(app, 0, 3).on);
    EXPECT_FALSE(step_of(app, 0, 3).lock_trig);
}

TEST(GridGesture, TrkSelectAfterAHeldTrigClearsNothingOnTheNewTrack) {
    KeyBench b;
    App& app = b.app();
    app.grid_recording = true;
    // Both tracks have a trig on the same step, so a hold wrongly carried over from the first
    // track would show as a missing trig on the other.
    step_of(app, 0, 3).on = true;
    step_of(app, 3, 3).on = true;
    b.rig.press(PanelKind::Trig, 3);  // holds track 1's trig
    b.wait(0.5);
    b.rig.release(PanelKind::Trig, 3);
    EXPECT_TRUE(step_of(app, 0, 3).on);

    b.rig.press(PanelKind::Trk);
    // The same key again, this time to select a track. Its quick release must not be taken for the
    // short tap that removes a held trig.
    b.rig.tap(PanelKind::Trig, 3);  // selects track 4 with a short tap
    b.rig.release(PanelKind::Trk);
    EXPECT_EQ(app.track, 3u);
    EXPECT_TRUE(step_of(app, 3, 3).on);
}

}  // namespace
}  // namespace quill::key_tests
