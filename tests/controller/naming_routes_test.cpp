// The naming screen and the samples browser take their keys whatever modes
// and keys are held; the screen-independent routes never see them.
#include <gtest/gtest.h>

#include "key_bench.hpp"

namespace quill::naming_route_tests {
namespace {

using key_tests::KeyBench;

struct HeldCase {
    const char* name;
    std::vector<PanelKind> held;
    bool keyboard = false;
    bool song = false;
    bool pattern_select = false;
};

const HeldCase HELD_CASES[] = {
    {"nothing held", {}},
    {"KEYBOARD mode (arrows step octaves)", {}, true},
    {"SONG held in SONG mode", {PanelKind::Song}, false, true},
    {"FUNC in PATTERN select (chain)", {PanelKind::Func}, false, false, true},
    {"PAGE in GRID RECORDING", {PanelKind::Page}},
};

TEST(NamingRoutes, EveryKeyGoesToNameEntry) {
    for (const HeldCase& c : HELD_CASES) {
        SCOPED_TRACE(c.name);
        KeyBench b;
        App& app = b.app();
        app.screen = Screen::Trim;
        b.rig.tap(PanelKind::Yes);  // TRIM's YES names the take
        ASSERT_EQ(app.screen, Screen::Naming);
        app.grid_recording = true;
        app.keyboard_mode = c.keyboard;
        app.song_mode = c.song;
        app.pattern_select = c.pattern_select;
        const std::int32_t octave = app.kb_octave;
        for (PanelKind k : c.held) b.rig.press(k);
        for (PanelKind k : {PanelKind::Up, PanelKind::Down, PanelKind::Left, PanelKind::Right, PanelKind::Yes,
                            PanelKind::Settings}) {
            b.rig.tap(k);
            EXPECT_EQ(app.screen, Screen::Naming) << static_cast<int>(k);
        }
        for (PanelKind k : c.held) b.rig.release(k);
        EXPECT_EQ(app.kb_octave, octave);
        EXPECT_TRUE(app.chain_entry.empty());
        // NO leaves to TRIM (the take stays unsaved), not to the main screen.
        b.rig.tap(PanelKind::No);
        EXPECT_EQ(app.screen, Screen::Trim);
    }
}

TEST(NamingRoutes, FuncPicksFromTheGridAndItsReleaseEntersTheCharacter) {
    KeyBench b;
    App& app = b.app();
    app.screen = Screen::Naming;
    app.name_buffer.chars = {U'A', U'B'};
    app.name_buffer.cursor = 0;
    b.rig.press(PanelKind::Func);
    b.rig.tap(PanelKind::Right);  // the grid cursor moves; the text cursor stays
    EXPECT_EQ(app.name_buffer.cursor, 0u);
    EXPECT_TRUE(app.name_buffer.grid_picked);
    b.rig.release(PanelKind::Func);
    EXPECT_EQ(app.name_buffer.chars[0], U'B');
    EXPECT_EQ(app.screen, Screen::Naming);
}

TEST(SamplesRoutes, KeysReachTheBrowserAndNoIsTimed) {
    for (const HeldCase& c : HELD_CASES) {
        SCOPED_TRACE(c.name);
        KeyBench b;
        App& app = b.app();
        app.open_samples();
        ASSERT_EQ(app.screen, Screen::Samples);
        app.keyboard_mode = c.keyboard;
        app.song_mode = c.song;
        app.pattern_select = c.pattern_select;
        const std::int32_t octave = app.kb_octave;
        for (PanelKind k : c.held) b.rig.press(k);
        b.rig.tap(PanelKind::Down);
        b.rig.tap(PanelKind::Up);
        EXPECT_EQ(app.screen, Screen::Samples);
        EXPECT_EQ(app.kb_octave, octave);
        b.rig.press(PanelKind::No);
        EXPECT_EQ(app.no_hold_since, app.now());
        EXPECT_EQ(app.screen, Screen::Main);  // NO on the top menu leaves the browser
        b.rig.release(PanelKind::No);
        for (PanelKind k : c.held) b.rig.release(k);
    }
}

TEST(SamplesRoutes, TrigKeysChooseABankOnlyWhileTheBrowsersBankPopupIsOpen) {
    KeyBench b;
    App& app = b.app();
    app.open_samples();
    app.samples_browser.bank_select = true;
    b.rig.tap(PanelKind::Trig, 11);  // trig key 12: bank D
    EXPECT_EQ(app.samples_browser.dest_bank, std::optional<std::uint8_t>{3});
    EXPECT_EQ(app.screen, Screen::Samples);

    // The App's own bank flag does not open the browser's pop-up.
    app.samples_browser.bank_select = false;
    app.bank_select = true;
    b.rig.tap(PanelKind::Trig, 12);
    EXPECT_EQ(app.samples_browser.dest_bank, std::optional<std::uint8_t>{3});
}

}  // namespace
}  // namespace quill::naming_route_tests
