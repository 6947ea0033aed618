// TRK, PTN, KEYS, SAMPLING, PRESET/KIT, TEMPO and SONG select.
#include <gtest/gtest.h>

#include "params/param_defs.hpp"
#include "key_bench.hpp"

namespace quill::key_tests {
namespace {

// These tests press the mode keys, alone and with FUNC or another key held, and check the flags,
// the screen and the status message that follow. This helper makes one tap of the tempo: FUNC goes
// down first, since a combination is decided when the second key is pressed, and comes up again so
// that later keys act alone. Time passes through the bench clock, which the tests move by hand.
// Most tests run on from one block to the next, so screens and modes left by a block are the start
// of the following one.
void tap_tempo(KeyBench& b) {
    b.rig.press(PanelKind::Func);
    b.rig.tap(PanelKind::Tempo);
    b.rig.release(PanelKind::Func);
}

TEST(ModeKeys, TapTempoCountsFourTapsAndStartsAgainAfterAPause) {
    KeyBench b;
    // Starting away from 120 shows that the new tempo comes from the taps.
    b.app().project.bpm = 100.0f;
    const std::vector<std::string> expected{
        fmt::format(key_msg::TAP, 1), fmt::format(key_msg::TAP, 2), fmt::format(key_msg::TAP, 3),
        fmt::format(key_msg::TAP_TEMPO, 120.0f)};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // There is no wait before the first tap, so four taps enclose three gaps of 0.5 s, and 60
        // / 0.5 = 120. The first three taps only report their count.
        if (i > 0) b.wait(0.5);
        tap_tempo(b);
        EXPECT_EQ(b.rig.status(), expected[i]);
    }
    EXPECT_EQ(b.rig.status(), "TAP TEMPO 120.0");
    EXPECT_FLOAT_EQ(b.next_frame_tempo(), 120.0f);

    // A gap of 3 s is taken as a pause: the next tap counts as number 1 and is not averaged with
    // the old ones.
    b.wait(3.0);
    tap_tempo(b);
    EXPECT_EQ(b.rig.status(), fmt::format(key_msg::TAP, 1));
}

TEST(ModeKeys, TapTempoUsesTheLastFiveTapsAndThePatternTempoWhenInForce) {
    KeyBench b;
    // With the pattern tempo in force the result goes to pbpm, and the project's own bpm must stay
    // at 120.
    b.app().project.ptn_tempo = true;
    for (int i = 0; i < 6; ++i) {
        // Evenly spaced taps 0.4 s apart give 60 / 0.4 = 150.
        if (i > 0) b.wait(0.4);
        tap_tempo(b);
    }
    EXPECT_EQ(b.rig.status(), "TAP TEMPO 150.0");
    ASSERT_TRUE(b.app().project.pbpm.has_value());
    EXPECT_FLOAT_EQ(*b.app().project.pbpm, 150.0f);
    EXPECT_FLOAT_EQ(b.app().project.bpm, 120.0f);

    // A clock that goes backwards never leaves the tempo range.
    b.wait(-10.0);
    tap_tempo(b);
    // The time between the taps is now negative and gives no usable tempo. The tap still counts as
    // part of the series, and the result is held at 30.
    EXPECT_EQ(b.rig.status(), "TAP TEMPO 30.0");
}

TEST(ModeKeys, PerformKitReloadsTheStoredKitAndKeepsTheSequence) {
    KeyBench b;
    App& app = b.app();
    b.rig.press(PanelKind::Func);
    b.rig.tap(PanelKind::PresetKit);
    b.rig.release(PanelKind::Func);
    ASSERT_TRUE(app.perform_kit);
    EXPECT_EQ(b.rig.status(), key_msg::PERFORM_KIT_ON);
    // Read after PERFORM KIT is turned on, as the value that the reload has to bring back.
    const std::int16_t stored_vol = app.project.tracks[2].values[pid::VOL];

    app.project.tracks[2].values[pid::VOL] = stored_vol + 10;  // a kit edit
    app.project.tracks[2].steps[5].on = true;                  // a sequence edit
    // PRESET/KIT stays held while NO is tapped, which makes the reload. Its press has already
    // opened the menu, so NO must also return to the main screen.
    b.rig.press(PanelKind::PresetKit);
    EXPECT_EQ(app.screen, Screen::PresetKit);
    b.rig.tap(PanelKind::No);
    b.rig.release(PanelKind::PresetKit);
    EXPECT_EQ(b.rig.status(), key_msg::KIT_RELOADED);
    EXPECT_EQ(app.screen, Screen::Main);
    EXPECT_EQ(app.project.tracks[2].values[pid::VOL], stored_vol);
    EXPECT_TRUE(app.project.tracks[2].steps[5].on);
    EXPECT_TRUE(app.dirty);

    // Without PERFORM KIT, NO with PRESET/KIT held is the menu's NO.
    b.rig.press(PanelKind::Func);
    b.rig.tap(PanelKind::PresetKit);
    b.rig.release(PanelKind::Func);
    EXPECT_EQ(b.rig.status(), key_msg::PERFORM_KIT_OFF);
    // The same edit as before, but now NO must leave it in place.
    app.project.tracks[2].values[pid::VOL] = stored_vol + 10;
    b.rig.press(PanelKind::PresetKit);
    b.rig.tap(PanelKind::No);
    EXPECT_EQ(app.project.tracks[2].values[pid::VOL], stored_vol + 10);
}

TEST(ModeKeys, PresetKitPutsAPendingSampleBackBeforeItsMenu) {
    KeyBench b;
    App& app = b.app();
    app.project.tracks[1].values[pid::SAMP] = 7;
    // The pending change carries its own track, so slot 3 has to go back to track index 1.
    app.pending_confirm = PendingConfirm{true, 1, pid::SAMP, 3};
    b.rig.tap(PanelKind::PresetKit);
    EXPECT_EQ(app.project.tracks[1].values[pid::SAMP], 3);
    EXPECT_FALSE(app.pending_confirm.active);
    EXPECT_EQ(b.rig.status(), key_msg::SAMPLE_NOT_SELECTED);
    EXPECT_EQ(app.screen, Screen::PresetKit);
}

TEST(ModeKeys, TogglesAndTheirMessages) {
    KeyBench b;
    App& app = b.app();
    // PTN twice: on with its message, then off silently.
    b.rig.tap(PanelKind::Ptn);
    EXPECT_TRUE(app.pattern_select);
    EXPECT_EQ(b.rig.status(), key_msg::PATTERN_SELECT);
    // A marker text: if it is still shown after the next key, that key wrote no message.
    b.set_message("-");
    b.rig.tap(PanelKind::Ptn);
    EXPECT_FALSE(app.pattern_select);
    EXPECT_EQ(b.rig.status(), "-");

    // FUNC + PTN chooses a bank first; PTN then ends both.
    app.project.current = 37;
    b.rig.press(PanelKind::Func);
    b.rig.tap(PanelKind::Ptn);
    b.rig.release(PanelKind::Func);
    EXPECT_TRUE(app.pattern_select && app.bank_select);
    EXPECT_EQ(app.pattern_bank, 2u);
    EXPECT_EQ(b.rig.status(), key_msg::BANK_CHOICE);
    b.rig.tap(PanelKind::Ptn);
    EXPECT_FALSE(app.pattern_select || app.bank_select);

    // KEYS toggles; FUNC + KEYS only turns it on and shows KEYBOARD SETUP.
    app.pattern_select = true;
    b.rig.tap(PanelKind::Keyboard);
    EXPECT_TRUE(app.keyboard_mode);
    EXPECT_FALSE(app.pattern_select);
    EXPECT_EQ(b.rig.status(), key_msg::KEYBOARD_ON);
    b.rig.tap(PanelKind::Keyboard);
    EXPECT_EQ(b.rig.status(), key_msg::KEYBOARD_OFF);
    b.rig.press(PanelKind::Func);
    // Two taps under FUNC would end with the keyboard off if this were a toggle.
    b.rig.tap(PanelKind::Keyboard);
    b.rig.tap(PanelKind::Keyboard);
    b.rig.release(PanelKind::Func);
    EXPECT_TRUE(app.keyboard_mode);
    EXPECT_EQ(app.screen, Screen::KbSetup);

    // FUNC + TRK: MUTE mode.
    b.rig.press(PanelKind::Func);
    b.rig.tap(PanelKind::Trk);
    EXPECT_EQ(b.rig.status(), key_msg::MUTE_ON);
    b.rig.tap(PanelKind::Trk);
    EXPECT_EQ(b.rig.status(), key_msg::MUTE_OFF);
    b.rig.release(PanelKind::Func);

    // SONG: select on with its message, off silently; PTN ends it.
    b.rig.tap(PanelKind::Song);
    EXPECT_TRUE(app.song_select);
    EXPECT_EQ(b.rig.status(), key_msg::SONG_SELECT);
    b.set_message("-");
    b.rig.tap(PanelKind::Song);
    EXPECT_FALSE(app.song_select);
    EXPECT_EQ(b.rig.status(), "-");
    b.rig.tap(PanelKind::Song);
    b.rig.tap(PanelKind::Ptn);
    EXPECT_FALSE(app.song_select);
}

TEST(ModeKeys, TempoAndSamplingOpenAndCloseTheirScreens) {
    KeyBench b;
    App& app = b.app();
    b.rig.tap(PanelKind::Tempo);
    EXPECT_EQ(app.screen, Screen::Tempo);
    b.rig.tap(PanelKind::Tempo);
    EXPECT_EQ(app.screen, Screen::Main);

    // The TEMPO screen of a song row goes back to SONG EDIT.
    app.screen = Screen::Tempo;
    // A row index in row_tempo means the screen was opened for that song row. Closing it must
    // clear the index, or the next visit would still belong to the row.
    app.row_tempo = 2;
    b.rig.tap(PanelKind::Tempo);
    EXPECT_EQ(app.screen, Screen::Song);
    EXPECT_FALSE(app.row_tempo.has_value());

    b.rig.tap(PanelKind::Samples);
    EXPECT_EQ(app.screen, Screen::Sampling);
    // With a sampler view present, the same key leads from the RECORDER to TRIM.
    app.sampler_view.emplace();
    b.rig.tap(PanelKind::Samples);
    EXPECT_EQ(app.screen, Screen::Trim);
}

}  // namespace
}  // namespace quill::key_tests
