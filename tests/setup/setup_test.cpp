// SETUP's list, pages, knobs and trig keys, and CONTROL ALL with its revert.
#include <gtest/gtest.h>

#include "support/app_rig.hpp"
#include "ui/setup/setup_rows.hpp"

namespace quill::setup_tests {
namespace {

using test_support::AppRig;
using test_support::RigOptions;

RigOptions empty() {
    RigOptions o;
    o.cli.empty = true;
    return o;
}

// Opens SETUP by the key path a user would take. The first frame runs before the start-up commands
// are dropped, so that tests counting commands see only their own. FUNC is released at the end,
// otherwise later taps would count as FUNC combinations.
struct SetupBench {
    SetupBench() : rig(empty()) {
        rig.frame();
        rig.take_commands();
        rig.press(PanelKind::Func);
        rig.tap(PanelKind::PageKey, 2);  // FUNC + FLTR
        rig.release(PanelKind::Func);
    }
    App& app() { return rig.app(); }
    // Reads a stored value of a zero-based track. The default, 0, is the track that the edits in
    // these tests land on.
    std::int16_t value(int id, std::size_t track = 0) { return app().project.tracks[track].values[id]; }
    // Sets the cursor directly, so that a test does not depend on how the keys move through the
    // list.
    void to_row(std::uint64_t row) { app().setup_cursor = row; }
    AppRig rig;
};

TEST(SetupList, RowsAndTheirValues) {
    SetupBench b;
    ASSERT_EQ(b.app().screen, Screen::Setup);
    EXPECT_EQ(b.app().setup_row(0), (MenuRow{"KIT", "CONTROL ALL CONFIG", MenuValue::more()}));
    // The track index is zero-based, so 2 is shown as TRACK 3.
    b.app().track = 2;
    EXPECT_EQ(b.app().setup_row(3), (MenuRow{"TRACK 3", "LEGATO", MenuValue::of_text("OFF")}));
    // Parentheses mark a value that has no effect for now. Value 95 is LEGATO, and switching it on
    // removes them although NOTE PRIORITY itself has not changed.
    EXPECT_EQ(b.app().setup_row(4).value, MenuValue::of_text("(LAST)"));
    b.app().project.tracks[2].values[95] = 1;
    EXPECT_EQ(b.app().setup_row(4).value, MenuValue::of_text("LAST"));
    EXPECT_EQ(b.app().setup_row(13).label, "MODULATION WHEEL");
    EXPECT_EQ(b.app().setup_row(15), (MenuRow{"TRACK 3", "RENAME", MenuValue::more()}));
}

// Rows 3 to 6 edit values 95 to 98 in the same order. How a step ends depends on the row: short
// ranges wrap, while the eleven octaves stop at their ends.
TEST(SetupList, YesStepsRowValues) {
    SetupBench b;
    b.to_row(3);  // LEGATO toggles
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.value(95), 1);
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.value(95), 0);

    b.to_row(4);  // NOTE PRIORITY is refused while LEGATO is off
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.value(96), 0);
    EXPECT_EQ(b.rig.status(), "NOTE PRIORITY: set LEGATO to ON first (manual 9.8.2)");
    // RIGHT steps a value as well and has to obey the same LEGATO condition as YES.
    b.rig.tap(PanelKind::Right);
    EXPECT_EQ(b.value(96), 0);

    b.to_row(6);  // OCTAVE at 5 stays: eleven values do not wrap
    b.app().project.tracks[0].values[98] = 5;
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.value(98), 5);
    b.rig.press(PanelKind::Func);
    // FUNC makes the step ten: 5 - 10 = -5, which is exactly the lowest octave.
    b.rig.tap(PanelKind::Left);  // ten down, kept at -5
    b.rig.release(PanelKind::Func);
    EXPECT_EQ(b.value(98), -5);

    b.to_row(5);  // VELOCITY TO VOL 0..4 wraps from 4
    b.app().project.tracks[0].values[97] = 4;
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.value(97), 0);

    b.rig.tap(PanelKind::Up);
    // The LEVEL knob moves the cursor and stops at the last row, 15, instead of wrapping; DOWN
    // stays there too.
    b.app().setup_knob(LEVEL_KNOB, 40);
    EXPECT_EQ(b.app().setup_cursor, 15u);
    b.rig.tap(PanelKind::Down);
    EXPECT_EQ(b.app().setup_cursor, 15u);
    b.rig.tap(PanelKind::Yes);  // RENAME
    EXPECT_EQ(b.app().screen, Screen::Naming);
    // NO goes back one level at a time: from naming to SETUP, then from SETUP to the main screen.
    b.rig.tap(PanelKind::No);
    EXPECT_EQ(b.app().screen, Screen::Setup);
    b.rig.tap(PanelKind::No);
    EXPECT_EQ(b.app().screen, Screen::Main);
}

TEST(SetupPages, PortamentoWrapsAndSubPagesReturn) {
    SetupBench b;
    b.to_row(8);
    b.rig.tap(PanelKind::Yes);
    ASSERT_EQ(b.app().setup_page, 4u);
    b.rig.tap(PanelKind::Down);
    b.rig.tap(PanelKind::Down);  // STYLE (102), GLIDE or GLISSANDO
    // Taken from the project instead of assuming a default. With two styles, two steps must lead
    // back to whichever was set.
    const std::int16_t style = b.value(102);
    b.rig.tap(PanelKind::Yes);
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.value(102), style);
    b.rig.tap(PanelKind::No);
    EXPECT_EQ(b.app().setup_page, 0u);

    b.to_row(1);
    b.rig.tap(PanelKind::Yes);
    // This page has two items, so a second UP wraps from 1 back to 0.
    b.rig.tap(PanelKind::Up);
    EXPECT_EQ(b.app().setup_item, 1u);
    b.rig.tap(PanelKind::Up);
    EXPECT_EQ(b.app().setup_item, 0u);
    b.rig.tap(PanelKind::No);
    EXPECT_EQ(b.app().setup_page, 0u);
}

// A trig key flips one bit of a routing mask, and page and item choose which mask: page 1 edits
// value 53, page 2 edits 54 or 55. The tests compare with XOR, so they hold whatever the masks
// start as.
TEST(SetupPages, TrigKeysToggleTheRoutingMasks) {
    SetupBench b;
    App& app = b.app();
    // The unsigned 16-bit cast makes the top bit read as 0x8000 and not as a sign, which the
    // comparison for key 15 needs.
    const auto fx = [&](std::size_t i) { return static_cast<std::uint16_t>(app.project.fx[i]); };
    const std::uint16_t ctrl = fx(53), comp = fx(54), other = fx(55);
    app.setup_page = 1;
    app.setup_trig_key(15);
    EXPECT_EQ(fx(53), ctrl ^ 0x8000);
    app.setup_page = 2;
    app.setup_item = 0;
    app.setup_trig_key(2);
    EXPECT_EQ(fx(54), comp ^ 0x4);
    app.setup_item = 1;
    app.setup_trig_key(2);
    // Three sources use bits 0 to 2, so key 3 must leave the mask with only the change made by key
    // 2.
    app.setup_trig_key(3);  // only three other sources
    EXPECT_EQ(fx(55), other ^ 0x4);
    // Page 0 is the list and has no mask, so the key must not reach the mask edited earlier.
    app.setup_page = 0;
    app.setup_trig_key(0);
    EXPECT_EQ(fx(53), ctrl ^ 0x8000);
}

// A turned destination takes effect in the value at once but stays pending until confirmed. Only
// one can be pending: turning B settles A, so NO restores B alone.
TEST(SetupModulation, PendingDestinationAndTestValue) {
    SetupBench b;
    App& app = b.app();
    b.to_row(9);  // KEY TRACKING
    b.rig.tap(PanelKind::Yes);
    ASSERT_EQ(app.setup_page, 5u);
    const std::int16_t a0 = b.value(105), b0 = b.value(106);

    app.setup_knob(0, 2);
    app.setup_knob(1, 3);
    b.rig.tap(PanelKind::No);  // B back, A kept
    EXPECT_EQ(b.rig.status(), "DEST not confirmed: the old destination is back");
    EXPECT_EQ(b.value(106), b0);
    EXPECT_EQ(b.value(105), a0 + 2);
    // The first NO is used up by the pending destination and leaves the page open; a later NO
    // closes it.
    EXPECT_EQ(app.setup_page, 5u);

    app.setup_knob(1, 3);
    app.setup_knob(1, -3);  // back at the start: nothing pending
    EXPECT_FALSE(app.pending_dest);
    // Clears the earlier message, so that the check after YES proves that nothing was left to
    // confirm.
    app.set_status_message_owned("");
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.rig.status(), "");
    app.setup_knob(2, -500);
    EXPECT_EQ(b.value(107), 0);
    app.setup_knob(4, 500);
    EXPECT_EQ(b.value(109), 63);

    // Empties the command list, so the check below concerns the test value alone.
    b.rig.take_commands();
    app.setup_knob(LEVEL_KNOB, -100);
    EXPECT_EQ(app.mod_test_value, -1.0f);
    EXPECT_TRUE(b.rig.commands().empty());  // KEY TRACKING is not sent
    b.rig.tap(PanelKind::No);
    EXPECT_EQ(app.setup_page, 0u);
    // Leaving the page returns the test value to rest, so that it does not carry over to the next
    // source.
    EXPECT_EQ(app.mod_test_value, 0.0f);

    b.to_row(11);  // AFTERTOUCH stops at 0 and reaches the engine
    b.rig.tap(PanelKind::Yes);
    app.setup_knob(LEVEL_KNOB, -100);
    EXPECT_EQ(app.mod_test_value, 0.0f);
    // 64 knob steps cover the full range, so 16 from zero give 16 / 64 = 0.25.
    app.setup_knob(LEVEL_KNOB, 16);
    EXPECT_EQ(app.mod_test_value, 0.25f);
    b.rig.tap(PanelKind::No);
    const std::vector<EngineCommand> sent = b.rig.take_commands();
    // Two turns and the return to zero on leaving make three commands. Without the last one the
    // engine would keep the 0.25 after the page is closed.
    ASSERT_EQ(sent.size(), 3u);
    const auto* last = std::get_if<cmd::SetPerformValue>(&sent[2].payload);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->source, 2u);
    EXPECT_EQ(last->value, 0.0f);
    EXPECT_EQ(std::get<cmd::SetPerformValue>(sent[1].payload).value, 0.25f);
}

// While TRK is held, a turn changes the current track and the tracks in mask 53. The values from
// before the first turn are kept until TRK is released, and NO brings them back.
TEST(ControlAll, TurnsChangeTheSelectedTracksAndNoRevertsThem) {
    AppRig rig(empty());
    rig.frame();
    App& app = rig.app();
    app.project.fx[53] = 0b0110;  // tracks 2 and 3
    // Index 2 is in the mask, but a MIDI track must be skipped.
    app.project.tracks[2].machine = Machine::Midi;
    // Index 5 is not in the mask; it follows the knob because it is the current track.
    app.track = 5;
    app.page = Page::Amp;
    const auto knob_id = *app.page_knob_values()[0];
    const std::vector<Track> before = app.project.tracks;
    const auto v = [&](std::size_t t) { return app.project.tracks[t].values[knob_id]; };

    rig.press(PanelKind::Trk);
    app.control_all_knob(0, 3);
    EXPECT_EQ(v(5), before[5].values[knob_id] + 3);
    EXPECT_EQ(v(1), before[1].values[knob_id] + 3);
    EXPECT_EQ(v(2), before[2].values[knob_id]);  // MIDI
    EXPECT_EQ(v(0), before[0].values[knob_id]);
    app.control_all_knob(0, 2);
    // The turns add up, 3 + 2 = 5, and NO must undo both and not just the last.
    EXPECT_EQ(v(5), before[5].values[knob_id] + 5);
    rig.tap(PanelKind::No);
    EXPECT_EQ(rig.status(), "CONTROL ALL: changes reverted");
    EXPECT_EQ(app.project.tracks, before);

    // After TRK's release the saved values are gone and NO is the screen's own.
    app.control_all_knob(0, 1);
    rig.release(PanelKind::Trk);
    EXPECT_FALSE(app.control_all_undo);
    // Any screen that NO leaves for the main one would show that the key reached it. TRK is held
    // again but no knob was turned, so there is nothing to revert, and the +1 from before the
    // release stays.
    app.screen = Screen::Tempo;
    app.set_status_message_owned("");
    rig.press(PanelKind::Trk);
    rig.tap(PanelKind::No);
    EXPECT_EQ(rig.status(), "");
    EXPECT_EQ(app.screen, Screen::Main);
    EXPECT_EQ(v(5), before[5].values[knob_id] + 1);
    rig.release(PanelKind::Trk);
}

}  // namespace
}  // namespace quill::setup_tests
