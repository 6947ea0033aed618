// How presses and releases reach the dispatcher: once per held key, FUNC
// tested at the press, suppressed keys not held; and every key on every
// screen in odd states without a fault.
#include <gtest/gtest.h>

#include "key_bench.hpp"

namespace quill::key_tests {
namespace {

using Kind = PanelInput::Kind;

std::size_t count_inputs(const AppRig& rig, Kind kind) {
    std::size_t n = 0;
    for (const auto& seen : rig.inputs()) n += seen.input.kind == kind;
    return n;
}

TEST(KeyEntry, MouseAndPcKeyOnOneKeyDispatchOnceAndReleaseOnce) {
    KeyBench b;
    b.app().project.length = 48;
    b.rig.press(PanelKind::Page);  // the mouse
    b.rig.pc_down("P");            // the key map's PAGE
    b.rig.frame();
    EXPECT_EQ(b.app().held_keys[panel_key(PanelKind::Page)], 2);

    b.rig.release(PanelKind::Page);
    EXPECT_EQ(b.app().step_page, 0u);  // still held by the PC key
    b.rig.pc_up("P");
    b.rig.frame();
    EXPECT_EQ(count_inputs(b.rig, Kind::Press), 1u);
    EXPECT_EQ(count_inputs(b.rig, Kind::Release), 1u);
    EXPECT_EQ(b.app().step_page, 1u);
    EXPECT_EQ(b.rig.status(), fmt::format(key_msg::PAGE_OF, 2, 3));

    b.rig.release(PanelKind::Page);  // a release at count 0
    EXPECT_EQ(count_inputs(b.rig, Kind::Release), 1u);
    EXPECT_EQ(b.app().step_page, 1u);
}

TEST(KeyEntry, FuncHiddenByABoundChordDoesNotCombine) {
    KeyBench b;
    Keymap& map = b.app().keymap;
    map.entries.push_back(KeyBinding{KeyCombo{KeyCombo::Kind::Ctrl, {}}, Action::press({PanelKind::Func, 0})});
    map.entries.insert(map.entries.begin(), KeyBinding{KeyCombo::chord("Ctrl+T"), Action::press({PanelKind::Trk, 0})});
    b.rig.hold_modifiers({.ctrl = true});
    b.rig.frame();  // Ctrl alone presses FUNC
    ASSERT_TRUE(b.app().is_key_down(PanelKind::Func));
    b.rig.pc_down("T");  // the chord presses TRK while FUNC reads as up
    b.rig.frame();
    EXPECT_FALSE(b.app().mute_mode);

    KeyBench plain;
    plain.rig.press(PanelKind::Func);
    plain.rig.press(PanelKind::Trk);
    EXPECT_TRUE(plain.app().mute_mode);
}

TEST(KeyEntry, FuncPressedAfterAKeyMakesNoCombination) {
    KeyBench b;
    b.rig.press(PanelKind::Trk);
    b.rig.press(PanelKind::Func);
    EXPECT_FALSE(b.app().mute_mode);
    b.rig.release(PanelKind::Trk);
    b.rig.release(PanelKind::Func);

    b.rig.press(PanelKind::Ptn);
    b.rig.press(PanelKind::Func);
    EXPECT_TRUE(b.app().pattern_select);
    EXPECT_FALSE(b.app().bank_select);
    EXPECT_EQ(b.rig.status(), key_msg::PATTERN_SELECT);
}

// Every key, alone and with FUNC, on every screen, from a state whose cursors
// and pages point past what the project holds (as after installing a smaller
// project): no route reads outside a list (the sanitizer build checks every
// access), and what a route moves it moves into range.
TEST(KeyEntry, EveryKeyOnEveryScreenKeepsItsIndexesInRange) {
    KeyBench b;
    App& app = b.app();
    app.project.songs[0].rows.resize(2);
    const std::vector<PanelKey> keys = [] {
        std::vector<PanelKey> all;
        for (int k = 0; k <= static_cast<int>(PanelKind::PresetKit); ++k) {
            const auto kind = static_cast<PanelKind>(k);
            all.push_back({kind, 0});
            if (kind == PanelKind::Trig) all.push_back({kind, 15});
            if (kind == PanelKind::PageKey) all.push_back({kind, 5});
        }
        all.push_back({PanelKind::Trig, 16});
        all.push_back({PanelKind::PageKey, 6});
        return all;
    }();
    for (int s = 0; s <= static_cast<int>(Screen::Settings); ++s) {
        for (const bool func : {false, true}) {
            for (const PanelKey& key : keys) {
                app.screen = static_cast<Screen>(s);
                app.song_cursor = 40;
                app.song_row = 30;
                app.mixer_page = 9;
                app.send_fx_page = 7;
                app.step_page = 7;
                app.chain_bank = 12;
                app.pattern_bank = 11;
                app.song_column = 9;
                app.queued.from_sequence = true;
                app.queued.position = 50;
                if (func) b.rig.press(PanelKind::Func);
                b.rig.tap(key.kind, key.index);
                if (func) b.rig.release(PanelKind::Func);
                // A route that moves a page or cursor brings it back into range.
                EXPECT_TRUE(app.mixer_page == 9 || app.mixer_page < 6);
                EXPECT_TRUE(app.send_fx_page == 7 || app.send_fx_page < 3);
                EXPECT_TRUE(app.chain_bank == 12 || app.chain_bank < 8);
                EXPECT_TRUE(app.pattern_bank == 11 || app.pattern_bank < 8);
                EXPECT_TRUE(app.song_column == 9 || app.song_column <= 6);
                EXPECT_LE(app.song_row, 31u);  // an inserted row moves it down by one
                EXPECT_GE(app.kb_octave, -5);
                EXPECT_LE(app.kb_octave, 4);
            }
        }
    }
    for (const auto& [key, count] : app.held_keys) EXPECT_EQ(count, 0) << key.fmt_debug();
    b.rig.frame();
}

}  // namespace
}  // namespace quill::key_tests
