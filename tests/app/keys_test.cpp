// Panel keys and knob turns as they enter, from PC keys through the key map
// and from the mouse; the holds the frame times.
#include <gtest/gtest.h>

#include "support/app_rig.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::RigOptions;
using Kind = PanelInput::Kind;

// Pins the count in held_keys: the press makes it 1 and the two repeats leave it there, so the
// panel sees one Press. The first release takes it back to 0 and sends the Release; the second
// finds no press to end and must neither send another nor upset the count.
TEST(AppKeys, HeldKeyPressesOnceAndReleasesOnce) {
    AppRig rig;
    rig.pc_down("1");
    rig.frame();
    rig.pc_repeat("1");
    rig.pc_repeat("1");
    rig.frame();
    EXPECT_EQ(rig.app().held_keys[panel_key(PanelKind::Trig, 0)], 1);
    rig.pc_up("1");
    rig.pc_up("1");  // a release without a press
    rig.frame();
    ASSERT_EQ(rig.inputs().size(), 2u);
    EXPECT_TRUE(rig.inputs()[0].is(Kind::Press, PanelKind::Trig, 0));
    EXPECT_TRUE(rig.inputs()[1].is(Kind::Release, PanelKind::Trig, 0));
    EXPECT_FALSE(rig.app().is_key_down(PanelKind::Trig, 0));
}

// A knob has no held state to keep, so here a repeat counts as much as a press: one press and two
// repeats within a single frame give three turns of -1, and the release adds nothing.
TEST(AppKeys, KnobKeyTurnsOnEveryRepeat) {
    AppRig rig;
    rig.pc_down("A");
    rig.pc_repeat("A");
    rig.pc_repeat("A");
    rig.pc_up("A");
    rig.frame();
    ASSERT_EQ(rig.inputs().size(), 3u);
    for (const auto& seen : rig.inputs()) EXPECT_TRUE(seen.turned(0, -1));
}

// Shift is both a modifier and the key for TRK, so a bound chord has to hide the TRK that Shift
// already holds down. The hiding lasts for the chord's own action only, and an unbound chord plays
// its bare key with TRK held.
TEST(AppKeys, BoundChordActsAloneAndUnboundChordFallsBack) {
    AppRig rig;
    rig.hold_modifiers({.shift = true});
    rig.frame();  // Shift alone presses TRK
    ASSERT_EQ(rig.inputs().size(), 1u);
    EXPECT_TRUE(rig.inputs()[0].is(Kind::Press, PanelKind::Trk));

    rig.pc_down("Minus");  // Shift+Minus: LEVEL down
    rig.pc_down("1");      // Shift+1 is not bound: the bare key
    rig.frame();
    // Three inputs in all, the first being the TRK press from before: hiding TRK for the chord
    // sends no Release and no second Press, it only changes what the turn sees as held.
    ASSERT_EQ(rig.inputs().size(), 3u);
    EXPECT_TRUE(rig.inputs()[1].turned(8, -1));
    EXPECT_FALSE(rig.inputs()[1].was_held(PanelKind::Trk));
    EXPECT_TRUE(rig.inputs()[2].is(Kind::Press, PanelKind::Trig, 0));
    EXPECT_TRUE(rig.inputs()[2].was_held(PanelKind::Trk));
    // The suppression must be gone by the end of the frame, or is_key_down would go on denying TRK
    // while Shift is still held.
    EXPECT_TRUE(rig.app().suppressed_keys.empty());

    rig.hold_modifiers({});
    rig.pc_up("1");
    rig.frame();
    EXPECT_FALSE(rig.app().is_key_down(PanelKind::Trk));
    EXPECT_FALSE(rig.app().is_key_down(PanelKind::Trig, 0));
}

// Zooming is the fallback for these chords, taken when the key map has no entry for them. Equals
// and Plus both zoom in, so the three presses give -1, 1, 1 and none of them reaches the panel.
TEST(AppKeys, CtrlMinusAndPlusZoomWhenUnbound) {
    AppRig rig;
    rig.hold_modifiers({.ctrl = true});
    rig.pc_down("Minus");
    rig.pc_down("Equals");
    rig.pc_down("Plus");
    rig.frame();
    EXPECT_EQ(rig.window().zooms, (std::vector<int>{-1, 1, 1}));
    EXPECT_TRUE(rig.inputs().empty());

    rig.app().keymap.entries.insert(rig.app().keymap.entries.begin(),
                                    KeyBinding{KeyCombo::chord("Ctrl+Minus"), Action::press({PanelKind::Play, 0})});
    rig.pc_down("Minus");
    rig.frame();
    // The count stays at the three zooms from before: once Ctrl+Minus is bound, the press goes to
    // PLAY and does not zoom as well.
    EXPECT_EQ(rig.window().zooms.size(), 3u);
    ASSERT_EQ(rig.inputs().size(), 1u);
    EXPECT_TRUE(rig.inputs()[0].is(Kind::Press, PanelKind::Play));
}

// A PC key released while another window has the focus is not reported here, so losing the focus
// must let go of everything, the mouse's hold included. A screenshot run keeps the panel keys down
// instead.
TEST(AppKeys, FocusLossReleasesHeldKeysExceptInScreenshotRuns) {
    for (const bool screenshot : {false, true}) {
        SCOPED_TRACE(screenshot);
        RigOptions o;
        if (screenshot) o.cli.screenshot = "";
        AppRig rig(o);
        rig.hold_modifiers({.shift = true});
        rig.pc_down("Minus");
        rig.pc_down("2");
        rig.frame();
        rig.press(PanelKind::Play);  // and the mouse holds PLAY
        rig.lose_focus();
        rig.frame();
        EXPECT_EQ(rig.app().is_key_down(PanelKind::Trig, 1), screenshot);
        EXPECT_EQ(rig.app().is_key_down(PanelKind::Play), screenshot);
        // The PC side is forgotten in both kinds of run, even where the panel keys stay down. That
        // is why the late release of "2" finds no press to end, and a screenshot run counts 0
        // releases.
        EXPECT_TRUE(rig.app().pc_key_presses.empty());
        EXPECT_EQ(rig.app().modifier_states, ModifierStates{});

        // Back in focus, the PC key's release presses nothing more.
        rig.focus();
        rig.pc_up("2");
        rig.frame();
        std::size_t releases = 0;
        for (const auto& s : rig.inputs()) releases += s.input.kind == Kind::Release;
        EXPECT_EQ(releases, screenshot ? 0u : 3u);  // TRK, trig 2, PLAY
    }
}

// Two holders share one count: mouse and PC key bring trig 3 to 2, the mouse's release leaves 1
// and sends nothing, and the PC key's release reaches 0 and sends the single Release.
TEST(AppKeys, MouseAndPcKeyHoldTheSameKey) {
    AppRig rig;
    rig.press(PanelKind::Trig, 3);
    rig.pc_down("4");
    rig.frame();
    EXPECT_EQ(rig.app().held_keys[panel_key(PanelKind::Trig, 3)], 2);
    rig.release(PanelKind::Trig, 3);
    EXPECT_TRUE(rig.app().is_key_down(PanelKind::Trig, 3));
    rig.pc_up("4");
    rig.frame();
    ASSERT_EQ(rig.inputs().size(), 2u);
    EXPECT_TRUE(rig.inputs()[1].is(Kind::Release, PanelKind::Trig, 3));
}

TEST(AppKeys, KeysAndKnobsThePanelLacksGoNowhere) {
    AppRig rig;
    auto& entries = rig.app().keymap.entries;
    // These go in at the front because the first matching entry wins: "1" still has its default
    // entry for trig 0 further back, and that one must not act either.
    entries.insert(entries.begin(), {KeyBinding{KeyCombo::key("1"), Action::press({PanelKind::Trig, 20})},
                                     KeyBinding{KeyCombo::key("F5"), Action::press({PanelKind::PageKey, 6})},
                                     KeyBinding{KeyCombo::key("A"), Action::turn(12, true)}});
    rig.pc_down("1");
    rig.pc_down("F5");
    rig.pc_down("A");
    rig.frame();
    rig.pc_up("1");
    rig.frame();
    // The mouse path needs the same bounds check as the key map: indexes count from 0, so trig 16
    // is one past the sixteenth trig.
    rig.tap(PanelKind::Trig, 16);
    rig.turn(10, 1);
    EXPECT_TRUE(rig.inputs().empty());
    // Entries may exist in held_keys, but a count left above 0 would be a key held for good that
    // the panel does not have.
    for (const auto& [key, count] : rig.app().held_keys) EXPECT_EQ(count, 0);
}

TEST(AppKeys, IsKeyDownComparesIndexesOfTrigAndPageKeysOnly) {
    AppRig rig;
    App& app = rig.app();
    app.held_keys[PanelKey{PanelKind::Trig, 4}] = 1;
    app.held_keys[PanelKey{PanelKind::Func, 0}] = 1;
    EXPECT_FALSE(app.is_key_down(PanelKind::Trig, 3));
    EXPECT_TRUE(app.is_key_down(PanelKind::Trig, 4));
    // Only Func 0 is held, yet asking for Func 7 succeeds, since the index is ignored for kinds
    // other than trigs and page keys. A suppressed key reads as up although its count is still 1.
    EXPECT_TRUE(app.is_key_down(PanelKind::Func, 7));
    app.suppressed_keys = {PanelKey{PanelKind::Func, 0}};
    EXPECT_FALSE(app.is_key_down(PanelKind::Func));
    EXPECT_TRUE(app.is_key_down(PanelKind::Trig, 4));
}

// The hold is timed by frames: 1.1 seconds are too short, and 0.15 more make 1.25, past the limit
// of 1.2. Names, track lengths and the per-track bits of the FX masks must all move together, or a
// track would lose its settings in the swap.
TEST(AppKeys, TrackSwapHoldSwapsOnceAfterASecondAndAFifth) {
    AppRig rig;
    App& app = rig.app();
    app.screen = Screen::Setup;
    app.setup_page = 3;
    app.project.tracks[0].name = "ZERO";
    app.project.tracks[1].name = "ONE";
    app.project.setup.tlen[0] = 5;
    app.project.fx[53] = 0b01;  // CONTROL ALL: track 1 only
    app.project.fx[54] = 0b11;  // COMP TRK: both
    rig.frame();
    rig.press(PanelKind::Trig, 0);
    rig.press(PanelKind::Trig, 1);
    rig.frame();
    rig.frame(1.1);
    EXPECT_EQ(app.project.tracks[0].name, "ZERO");
    rig.frame(0.15);
    EXPECT_EQ(app.project.tracks[0].name, "ONE");
    EXPECT_EQ(app.project.tracks[1].name, "ZERO");
    EXPECT_EQ(app.project.setup.tlen[1], 5);
    // Bits 0 and 1 trade places, so 0b01 becomes 0b10, while 0b11 has both set and reads the same
    // after the swap.
    EXPECT_EQ(app.project.fx[53], 0b10);
    EXPECT_EQ(app.project.fx[54], 0b11);
    EXPECT_EQ(rig.status(), "TRACKS 1 AND 2 SWAPPED");
    EXPECT_EQ(rig.commands().back(), "RefreshPattern(pattern " + std::to_string(app.project.current) + ")");
    rig.frame(5.0);
    EXPECT_EQ(app.project.tracks[0].name, "ONE");  // held on: no swap back
}

// The hold of NO fires between 0.5 and 0.7 seconds and clears no_hold_since, so that it acts once.
// It also drops the popup and the slot waiting to be replaced, which belong to the view being
// left.
TEST(AppKeys, SamplesNoHeldBringsTheBrowserBackToItsMenu) {
    AppRig rig;
    App& app = rig.app();
    app.screen = Screen::Samples;
    app.samples_browser.view = SamplesView::Drive;
    app.samples_browser.popup_open = true;
    app.samples_browser.replace_slot = 3;
    rig.press(PanelKind::No);
    app.no_hold_since = app.now();
    rig.frame(0.5);
    EXPECT_EQ(app.samples_browser.view, SamplesView::Drive);
    rig.frame(0.2);
    EXPECT_EQ(app.samples_browser.view, SamplesView::Menu);
    EXPECT_FALSE(app.samples_browser.popup_open);
    EXPECT_FALSE(app.samples_browser.replace_slot);
    EXPECT_FALSE(app.no_hold_since);

    app.samples_browser.view = SamplesView::Ram;
    app.no_hold_since = app.now();
    rig.release(PanelKind::No);
    // A full second is well past the limit, but NO is already up: the frame has to check the key
    // before the time, and drops the hold without leaving the view.
    rig.frame(1.0);
    EXPECT_FALSE(app.no_hold_since);
    EXPECT_EQ(app.samples_browser.view, SamplesView::Ram);
}

}  // namespace
}  // namespace quill
