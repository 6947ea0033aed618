// The panel's lights as functions of the App and the blink clocks: the REC
// key's flashes, the page LEDs, and the trig keys' cascade of rules.
#include <gtest/gtest.h>

#include <functional>

#include "fx/fx_ids.hpp"
#include "support/app_rig.hpp"
#include "ui/panel/leds.hpp"

namespace quill::panel {
namespace {

using test_support::AppRig;
using PK = PanelKey::Kind;

// An App on an empty project with one trig, the engine stopped.
class Lights : public ::testing::Test {
protected:
    // The lights depend on both the project and the screen, so each test starts from a known pair.
    void SetUp() override {
        app().set_project(Project::create());
        app().screen = Screen::Main;
    }
    App& app() { return rig_.app(); }
    Trig& step(std::size_t t, std::size_t s) { return app().project.tracks[t].steps[s]; }
    AppRig rig_;
};

TEST_F(Lights, RecFlashesTwiceASecondInStepRecordingAndBlinksInLiveRecording) {
    app().step_recording = true;
    // Reads the App anew on each call, so a mode changed between two checks takes effect. Only the
    // UI clock moves; the wall clock stays at 0.
    const auto rec = [&](double t) { return function_key_led(app(), {PK::Rec, 0}, BlinkClocks{t, 0}); };
    // The samples at 0.1, 0.2 and 0.3 s catch bright, dim, bright, which are two separate flashes
    // close together. Between flashes the key drops to 0.15 and does not go out.
    EXPECT_EQ(rec(0.1), LedState::lit(LED_RED, 1.0f));
    EXPECT_EQ(rec(0.2), LedState::lit(LED_RED, 0.15f));
    EXPECT_EQ(rec(0.3), LedState::lit(LED_RED, 1.0f));
    EXPECT_EQ(rec(1.5), LedState::lit(LED_RED, 0.15f));

    app().step_recording = false;
    app().live_recording = true;
    // The phase is floor(t x 3), so each one lasts a third of a second; phase 0 is bright and
    // phase 1 falls to 0.2.
    EXPECT_FLOAT_EQ(rec(0.2).intensity, 1.0f);   // floor(0.6) = 0
    EXPECT_FLOAT_EQ(rec(0.4).intensity, 0.2f);   // floor(1.2) = 1

    app().live_recording = false;
    // Euclid sets the colour and grid recording the brightness: blue at 0.35 with Euclid alone,
    // blue at 1 with both, red at 1 with grid recording alone.
    app().project.euc[0].on = true;
    EXPECT_EQ(rec(0), LedState::lit(LED_BLUE, 0.35f));
    app().grid_recording = true;
    EXPECT_EQ(rec(0), LedState::lit(LED_BLUE, 1.0f));
    app().project.euc[0].on = false;
    EXPECT_EQ(rec(0), LedState::lit(LED_RED, 1.0f));
}

TEST_F(Lights, FunctionKeysFollowTheirModesAndScreens) {
    const BlinkClocks clocks{};
    const auto led = [&](PK kind, std::uint8_t index = 0) { return function_key_led(app(), {kind, index}, clocks); };
    EXPECT_FALSE(led(PK::Func).on);
    rig_.press(PK::Func);
    EXPECT_EQ(led(PK::Func), LedState::lit(LED_YELLOW, 1.0f));
    rig_.release(PK::Func);  // FUNC + TRK would switch MUTE mode
    rig_.press(PK::Trk);
    EXPECT_EQ(led(PK::Trk), LedState::lit(LED_WHITE, 0.6f));
    // TRK is still held from above, so this shows MUTE mode's green winning over the held key's
    // white.
    app().mute_mode = true;
    EXPECT_EQ(led(PK::Trk), LedState::lit(LED_GREEN, 1.0f));
    // The page key's index follows the page, here 2, and the other page keys stay dark.
    app().page = Page::Fltr;
    EXPECT_EQ(led(PK::PageKey, 2), LedState::lit(LED_RED, 0.8f));
    EXPECT_FALSE(led(PK::PageKey, 1).on);
    // The page is still Fltr; the change of screen alone darkens its key.
    app().screen = Screen::Tempo;
    EXPECT_FALSE(led(PK::PageKey, 2).on);
    EXPECT_EQ(led(PK::Tempo), LedState::lit(LED_WHITE, 0.7f));
    EXPECT_FALSE(led(PK::Play).on);
    // Writing the shared flag directly lights the key without an engine running.
    store(rig_.shared().playing, 1);
    EXPECT_EQ(led(PK::Play), LedState::lit(LED_GREEN, 1.0f));
    // Checked while the playing flag is set and the Tempo screen is open, so STOP, for one, stays
    // dark during playback too.
    for (const PK never : {PK::Settings, PK::Stop, PK::Yes, PK::No, PK::Up, PK::Down, PK::Left, PK::Right})
        EXPECT_FALSE(led(never).on);
}

TEST_F(Lights, PageLedsShowTheTracksPagesAndBlinkThePlayingOne) {
    // 64 steps make four pages of 16, so LEDs 0 to 3 are in use and 4 to 7 dark. The page on view,
    // index 1, is at full brightness and the other used pages at 0.3.
    app().project.length = 64;
    app().step_page = 1;
    const BlinkClocks clocks{};
    const float expected[8] = {0.3f, 1.0f, 0.3f, 0.3f, 0, 0, 0, 0};
    for (std::size_t j = 0; j < 8; ++j) EXPECT_FLOAT_EQ(page_led_brightness(app(), j, clocks), expected[j]) << j;

    // Playing page 3 (step 40): bright in even quarter-seconds, 0.25 in odd ones.
    store(rig_.shared().playing, 1);
    // 40 / 16 = 2 in whole pages, so LED index 2 is the one that blinks.
    store(rig_.shared().playing_step[0], 40);
    EXPECT_FLOAT_EQ(page_led_brightness(app(), 2, BlinkClocks{0.1, 0}), 1.0f);
    // floor(0.3 / 0.25) = 1 is odd, hence the dark phase; at 0.1 s the quotient is 0. The dark
    // level lies below the 0.3 of a page that is merely in use.
    EXPECT_FLOAT_EQ(page_led_brightness(app(), 2, BlinkClocks{0.3, 0}), 0.25f);
    // Without a playhead the playing page counts as any other used page, so the same instant now
    // gives 0.3.
    app().no_playhead = true;
    EXPECT_FLOAT_EQ(page_led_brightness(app(), 2, BlinkClocks{0.3, 0}), 0.3f);

    // A one-page track does not blink: its LED stays at full brightness.
    app().no_playhead = false;
    app().project.length = 12;
    // Twelve steps fit on page 0, so the view has to leave page 1, which is no longer in use.
    app().step_page = 0;
    store(rig_.shared().playing_step[0], 5);
    EXPECT_FLOAT_EQ(page_led_brightness(app(), 0, BlinkClocks{0.3, 0}), 1.0f);
    EXPECT_FLOAT_EQ(page_led_brightness(app(), 1, BlinkClocks{0.3, 0}), 0.0f);
}

TEST_F(Lights, ScreenshotRunsFixEveryBlinkClock) {
    // A fixed time replaces both live clocks: 0.4 s becomes 0.4 for the UI clock and 400 ms for
    // the wall clock, and the other two arguments are ignored.
    const BlinkClocks fixed = blink_clocks(0.4, 123.456, 1'700'000'000'321);
    EXPECT_EQ(fixed.ui_seconds, 0.4);
    EXPECT_EQ(fixed.wall_ms, 400);
    // 0.4 s is the dark phase of the 250 ms, 300 ms and quarter-second clocks.
    EXPECT_FLOAT_EQ(blink(fixed.wall_ms, 250, 1.0f, 0.2f), 0.2f);
    // 400 / 300 gives whole phase 1, as 400 / 250 does, and phase 1 selects the last argument, the
    // dimmer level.
    EXPECT_FLOAT_EQ(blink(fixed.wall_ms, 300, 1.0f, 0.35f), 0.35f);
    // With no fixed time both live values pass through unchanged.
    const BlinkClocks live = blink_clocks(std::nullopt, 2.5, 99);
    EXPECT_EQ(live.ui_seconds, 2.5);
    EXPECT_EQ(live.wall_ms, 99);
}

// One rule of the trig keys' cascade: the App set up, and what keys show.
struct TrigCase {
    // Printed with a failed check, as all the cases share one expectation.
    const char* name;
    // Runs on a rig of its own, after the empty project is in place.
    std::function<void(AppRig&)> setup;
    // Key index from 0 and its light; keys not listed are not checked.
    std::vector<std::pair<std::size_t, LedState>> expected;
    // Zero is the bright phase of the blinking rules, so a case that wants the dim one has to give
    // its own time.
    std::int64_t wall_ms = 0;
};

TEST_F(Lights, TrigKeysTakeTheFirstRuleThatApplies) {
    const std::vector<TrigCase> cases = {
        {"a trig, a lock trig, nothing",
         [](AppRig& r) {
             auto& s = r.app().project.tracks[0].steps;
             s[0].on = true;
             // The step is both a trig and a lock trig, so yellow has to win over red.
             s[1].on = s[1].lock_trig = true;
         },
         {{0, LedState::lit(LED_RED, 0.4f)}, {1, LedState::lit(LED_YELLOW, 0.4f)}, {2, LedState::off()}}},
        {"grid recording: bright, locked trigs blink in 300 ms phases",
         [](AppRig& r) {
             r.app().grid_recording = true;
             auto& s = r.app().project.tracks[0].steps;
             s[0].on = s[1].on = true;
             // Only step 1 gets a lock. At 300 ms the blink is in phase 300 / 300 = 1, so that key
             // is at 0.35 while step 0 stays at full brightness.
             s[1].set_lock(10, 5);
         },
         {{0, LedState::lit(LED_RED, 1.0f)}, {1, LedState::lit(LED_RED, 0.35f)}},
         300},
        {"the visible page of steps",
         [](AppRig& r) {
             r.app().project.length = 32;
             r.app().step_page = 1;
             // On page 1 a key shows step 16 + key, so step 17 appears on key 1 and key 0 shows
             // the empty step 16.
             r.app().project.tracks[0].steps[17].on = true;
         },
         {{0, LedState::off()}, {1, LedState::lit(LED_RED, 0.4f)}}},
        {"TRK held: the active track bright",
         [](AppRig& r) {
             r.app().track = 2;
             r.press(PK::Trk);
         },
         {{2, LedState::lit(LED_RED, 1.0f)}, {0, LedState::lit(LED_RED, 0.15f)}}},
        {"MUTE mode: unmuted tracks green",
         [](AppRig& r) {
             r.app().mute_mode = true;
             r.app().project.tracks[3].muted = true;
         },
         {{0, LedState::lit(LED_GREEN, 1.0f)}, {3, LedState::off()}}},
        {"FUNC held outside grid recording is MUTE's view",
         [](AppRig& r) { r.press(PK::Func); },
         {{5, LedState::lit(LED_GREEN, 1.0f)}}},
        {"Euclid: hits blue, the rest dark",
         [](AppRig& r) {
             Euclid& e = r.app().project.euc[0];
             e.on = true;
             e.pl1 = 4;
             // A trig off the Euclid hits at 0 and 4: key 1 has to stay dark, as the hits replace
             // the track's own trigs in this view.
             r.app().project.tracks[0].steps[1].on = true;
         },
         {{0, LedState::lit(LED_BLUE, 0.4f)}, {1, LedState::off()}, {4, LedState::lit(LED_BLUE, 0.4f)}}},
        {"step recording: the cursor flashes by its trig",
         [](AppRig& r) {
             r.app().step_recording = true;
             // The cursor sits on a step with a trig, so it flashes in the trig's red; 150 ms
             // catches the dim part.
             r.app().step_cursor = 2;
             r.app().project.tracks[0].steps[2].on = true;
         },
         {{2, LedState::lit(LED_RED, 0.15f)}},
         150},
        {"PATTERN select: current red, the cue blinking, patterns with trigs white",
         [](AppRig& r) {
             r.app().pattern_select = true;
             // The working pattern has a trig as well, so key 0 also shows that the current
             // pattern's red wins over white.
             r.app().project.tracks[0].steps[0].on = true;  // the working pattern A01
             r.app().project.patterns.edit(3).tracks[1].steps[5].on = true;
             // Pattern 5 is cued; at 250 ms its blink is in phase 1, hence 0.2 and not full red.
             r.app().queued = QueuedPattern{true, 5, false, 0};
         },
         {{0, LedState::lit(LED_RED, 1.0f)},
          {3, LedState::lit(LED_WHITE, 0.5f)},
          {5, LedState::lit(LED_RED, 0.2f)},
          {6, LedState::off()}},
         250},
        {"BANK select: the current bank red",
         [](AppRig& r) {
             // Both flags are set, and the bank view wins over the pattern view.
             r.app().pattern_select = r.app().bank_select = true;
             // Pattern 17 lies in bank 17 / 16 = 1. Banks start at key index 8, so key 9 turns red
             // while bank 0, which is not current, is white on key 8.
             r.app().project.switch_pattern(17);
         },
         {{0, LedState::off()}, {8, LedState::lit(LED_WHITE, 0.5f)}, {9, LedState::lit(LED_RED, 1.0f)}}},
        {"KEYBOARD mode, folded: the root blue, a held key bright",
         [](AppRig& r) {
             r.app().keyboard_mode = true;
             r.app().project.kb.fold = true;
             r.press(PK::Trig, 9);
         },
         {{8, LedState::lit(LED_BLUE, 0.35f)}, {9, LedState::lit(LED_WHITE, 1.0f)}}},
        {"SONG select: the current song red, songs with rows white",
         [](AppRig& r) {
             r.app().song_select = r.app().song_mode = true;
             r.app().project.song = 2;
             // A single row is enough for a song to count as used. Song 2 has none added here and
             // is red as the current one.
             r.app().project.songs[4].rows.push_back(Row{});
         },
         {{2, LedState::lit(LED_RED, 1.0f)}, {4, LedState::lit(LED_WHITE, 0.5f)}, {5, LedState::off()}}},
        {"SETUP TRACK SWAP: held keys red, over everything below",
         [](AppRig& r) {
             r.app().screen = Screen::Setup;
             r.app().setup_page = positions::SETUP_TRACK_SWAP;
             // MUTE mode would light key 0 green, so the dark key 0 proves that the swap rule
             // comes first.
             r.app().mute_mode = true;
             r.press(PK::Trig, 6);
         },
         {{6, LedState::lit(LED_RED, 1.0f)}, {0, LedState::off()}}},
        {"SETUP COMPRESSOR ROUTING, second line: keys 1-3 only",
         [](AppRig& r) {
             r.app().screen = Screen::Setup;
             r.app().setup_page = positions::SETUP_COMPRESSOR;
             r.app().setup_item = 1;
             // Sets the four lowest bits, yet key 3 stays dark: a bit beyond the line's three keys
             // is not shown.
             r.app().project.fx[fxid::COMP_OTH] = 0x0F;
         },
         {{2, LedState::lit(LED_GREEN, 1.0f)}, {3, LedState::off()}}},
        {"SETTINGS TO MAIN, other sources: keys 6-16 dark",
         [](AppRig& r) {
             r.app().screen = Screen::Settings;
             // No routing value is changed here: key 4 is lit with the settings as the rig makes
             // them, and key 5 is the first one past this line's keys.
             r.app().settings_menu.path = {MenuPos{positions::MENU_TO_MAIN, 0, 1, 0}};
         },
         {{4, LedState::lit(LED_GREEN, 1.0f)}, {5, LedState::off()}}},
        {"SETTINGS USB OUT pairing: left blue, right red",
         [](AppRig& r) {
             r.app().screen = Screen::Settings;
             r.app().settings_menu.path = {MenuPos{positions::MENU_AUDIO_ROUTING, 0, 0, 3}};
             Settings& s = r.app().settings_menu.settings;
             s.usb_config = 2;
             s.usb_out = 3;
             // Left and right are stored as separate key indices, so the pair need not be
             // neighbours; key 0 belongs to neither and stays dark.
             s.usb_out_l = 1;
             s.usb_out_r = 7;
         },
         {{1, LedState::lit(LED_BLUE, 1.0f)}, {7, LedState::lit(LED_RED, 1.0f)}, {0, LedState::off()}}},
    };
    for (const TrigCase& c : cases) {
        // A new rig for each case, so that held keys and modes do not leak into the next one; the
        // fixture's own rig is not used.
        AppRig rig;
        rig.app().set_project(Project::create());
        // Has to follow set_project, which would otherwise replace the tracks the setup edits.
        c.setup(rig);
        // The table counts keys from 0, while a failure message counts them from 1.
        for (const auto& [key, led] : c.expected)
            EXPECT_EQ(trig_key_led(rig.app(), key, BlinkClocks{0, c.wall_ms}), led) << c.name << ", key " << key + 1;
    }
}

}  // namespace
}  // namespace quill::panel
