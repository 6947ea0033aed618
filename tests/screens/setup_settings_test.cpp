// SETUP's six pages and SETTINGS' list, routing, SYSEX, STORAGE pages and
// its YES/NO question.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "model/folders.hpp"
#include "model/library_slots.hpp"
#include "model/project_files.hpp"
#include "params/value_text.hpp"
#include "model/project_slots.hpp"
#include "screens/screen_fixture.hpp"
#include "ui/screens/settings_screen.hpp"
#include "ui/screens/setup_screen.hpp"
#include "ui/settings_menu/settings_menu.hpp"

namespace quill {
namespace {

using test_support::lit_count;
using test_support::text_at;
using test_support::text_centered_at;

// The tests set setup_page and setup_item directly and compose() draws from them, so no key
// handling takes part. Page 0 is the list.
class SetupScreen : public test_support::ScreenTest {
protected:
    SetupScreen() { app().screen = Screen::Setup; }
};

TEST_F(SetupScreen, ListAndPortamento) {
    OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 2, "SETUP", 124, 0));
    EXPECT_EQ(app().setup_row(4).value.text, "(" + param_value_text(96, track().values[96], {}) + ")");
    EXPECT_EQ(app().setup_row(9).label, "KEY TRACKING");
    EXPECT_EQ(app().setup_row(3).group, "TRACK 1");
    app().setup_page = 4;
    buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 2, "PORTAMENTO", 124, 0));
}

TEST_F(SetupScreen, GridPages) {
    app().setup_page = 1;
    app().project.fx[53] = 0b11;
    OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 2, "CONTROL ALL CONFIG", 124, 0));
    EXPECT_TRUE(text_centered_at(buf, 64, 13, "SELECT AFFECTED TRACKS:", 126));
    EXPECT_TRUE(text_centered_at(buf, 64, 58, "TRG 1-16", 60));

    app().setup_page = 2;
    app().setup_item = 1;
    buf = compose();
    EXPECT_TRUE(text_at(buf, 4, 13, "-IN-  SEND"));
    EXPECT_EQ(lit_count(buf, 125, 34, 2, 3), 6);  // the line indicator on line 1
    EXPECT_EQ(buf.at(126, 27), 1);
    app().setup_item = 0;
    buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 13, "SELECT TRACKS:", 126));
    EXPECT_EQ(lit_count(buf, 125, 26, 2, 3), 6);
    EXPECT_EQ(buf.at(126, 35), 1);
}

TEST_F(SetupScreen, TrackSwapBar) {
    app().setup_page = 3;
    const auto t0 = rig().clock().now();
    hold(PanelKind::Trig, 4);
    // hold() only marks the key, so the start of the hold is set by hand, from the rig's clock
    // that the bar is later measured against.
    app().swap_hold.since = t0;
    OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 30, 22, "TRACK 5", 56));
    EXPECT_EQ(lit_count(buf, 17, 41, 94, 6), 0);  // one key: an empty bar
    EXPECT_EQ(lit_count(buf, 70, 20, 58, 16), 0);

    hold(PanelKind::Trig, 9);
    hold(PanelKind::Trig, 12);  // three keys: the first two, an empty bar
    buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 98, 22, "TRACK 10", 56));
    EXPECT_TRUE(text_centered_at(buf, 64, 24, "<->", 14));
    EXPECT_EQ(lit_count(buf, 17, 41, 94, 6), 0);

    // The bar grows only with exactly two keys held, so the third must go before the widths are
    // measured.
    app().held_keys.erase(panel_key(PanelKind::Trig, 12));
    EXPECT_EQ(swap_bar_width(app(), t0 - std::chrono::seconds(1)), 0);  // an instant ahead of the clock
    // The bar fills its 94 columns in 1200 ms: 94 * 600 / 1200 = 47. After that it stays full, so
    // the 2 seconds below still give 94.
    EXPECT_EQ(swap_bar_width(app(), t0 + std::chrono::milliseconds(600)), 47);
    EXPECT_EQ(swap_bar_width(app(), t0 + std::chrono::milliseconds(1200)), 94);
    rig().clock().advance_seconds(2.0);
    EXPECT_EQ(lit_count(compose(), 17, 41, 94, 6), 94 * 6);
}

TEST_F(SetupScreen, ModulationMeterAndKnobs) {
    app().setup_page = 5;
    app().setup_item = 3;  // PITCH BEND: bipolar
    app().mod_test_value = -0.5f;
    // Each source has 8 parameters, counted from 105: those of source 3 start at 129, and offset 4
    // gives 133. The stored -64 is shown as half, -32.
    track().values[105 + 8 * 3 + 4] = -64;
    OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 7, "PITCH BEND", 126));
    EXPECT_EQ(lit_count(buf, 4, 42, 7, 6), 7 * 5);  // rows 42..46
    EXPECT_EQ(lit_count(buf, 4, 31, 7, 11), 0);
    EXPECT_TRUE(text_centered_at(buf, 8, 57, "-32", 16));
    // Both end positions lie 4 columns to the side of the centre and 4 rows below it, as y grows
    // downward: -64 gives 33 - 4 = 29 and 41 + 4 = 45, and 63 mirrors it at x 37.
    const ScreenPoint down_left = knob_pointer_end(33, 41, -64);
    EXPECT_EQ(down_left, (ScreenPoint{29, 45}));   // -135 degrees
    EXPECT_EQ(knob_pointer_end(33, 41, 63), (ScreenPoint{37, 45}));
    EXPECT_EQ(buf.at(29, 45), 1);

    app().mod_test_value = 0.0f;
    buf = compose();
    EXPECT_EQ(lit_count(buf, 4, 31, 7, 22), 7);  // only the zero line

    app().setup_item = 40;  // past the six sources: the last one shows
    EXPECT_TRUE(text_centered_at(compose(), 64, 7, "BREATH CTRL", 126));
}

TEST_F(SetupScreen, PendingDestinationBlinks) {
    app().setup_page = 5;
    app().setup_item = 1;
    // Slots 0 and 2 of source 1 hold the same value, so only the pending state tells them apart.
    // Slot 2, at x 76, vanishes in blink phase 1; slot 0, at x 20, must keep its pixel count.
    app().pending_dest = PendingDest{2, 0};
    track().values[105 + 8 + 0] = 5;
    track().values[105 + 8 + 2] = 5;
    const OledBuffer on = compose(0);
    const OledBuffer off = compose(1);
    EXPECT_GT(lit_count(on, 76, 18, 26, 12), 0);
    EXPECT_EQ(lit_count(off, 76, 18, 26, 12), 0);
    EXPECT_EQ(lit_count(on, 20, 18, 26, 12), lit_count(off, 20, 18, 26, 12));
}

class SettingsScreen : public test_support::ScreenTest {
protected:
    SettingsScreen() { app().screen = Screen::Settings; }
    // Replaces the path with the root and one page, without going through enter_settings_menu(),
    // so whatever entering a page sets off does not happen here.
    void open(std::uint8_t id, std::uint64_t arg = 0, std::uint64_t cursor = 0) {
        app().settings_menu.path = {MenuPos{0, 0, 0, 0}, MenuPos{id, 0, arg, cursor}};
    }
};

TEST_F(SettingsScreen, EmptyPathAnd255AreDark) {
    app().settings_menu.path.clear();
    EXPECT_EQ(lit_count(compose()), 0);
    open(255);
    EXPECT_EQ(lit_count(compose()), 0);
}

TEST_F(SettingsScreen, ProjectInfoBox) {
    open(menu_id::PROJECT);
    app().project.name = "";
    // Slots count from 0 in the code and from 1 on the display, so slot 3 reads 004. The empty
    // name falls back to QUILL.BT, and a path that is no slot leaves the number's place dark.
    app().project_path = project_slot_path(3);
    OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 15, 40, "QUILL.BT", 30));
    EXPECT_TRUE(text_centered_at(buf, 15, 48, "004", 30));
    app().project_path = std::filesystem::path("/elsewhere/song.json");
    buf = compose();
    EXPECT_EQ(lit_count(buf, 0, 48, 30, 5), 0);
}

TEST_F(SettingsScreen, ConfirmLines) {
    // a first word of 109 pixels or more leaves line 1 empty
    std::string wide(27, 'W');
    while (text_width(FONT_SMALL, wide) < 109) wide += 'W';
    const std::vector<std::string> lines = confirm_lines(wide + " OK");
    EXPECT_EQ(lines, (std::vector<std::string>{"", wide, "OK"}));
    EXPECT_EQ(confirm_lines("SAVE PROJECT TO SLOT 004?"), (std::vector<std::string>{"SAVE PROJECT TO SLOT 004?"}));

    open(menu_id::PROJECT);
    const std::string four = "AAAAAAAAAAAAAAAAAA BBBBBBBBBBBBBBBBBB CCCCCCCCCCCCCCCCCC DDDDDDDDDDDDDDDDDD";
    ASSERT_EQ(confirm_lines(four).size(), 4u);
    app().settings_menu.confirm = SettingsConfirm{four, confirm_action::PurgeAll{}};
    const OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 18, "AAAAAAAAAAAAAAAAAA", 110));
    EXPECT_TRUE(text_centered_at(buf, 64, 32, "CCCCCCCCCCCCCCCCCC", 110));
    EXPECT_TRUE(text_centered_at(buf, 64, 42, "YES / NO", 60));
    EXPECT_EQ(lit_count(buf, 7, 39, 114, 2), 0);  // no fourth line
}

TEST_F(SettingsScreen, RoutingPages) {
    app().settings_menu.settings.main_trk = 0b1010;
    open(menu_id::TO_MAIN);
    OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 2, "TO MAIN", 124, 0));
    EXPECT_TRUE(text_centered_at(buf, 64, 13, "SELECT TRACKS:", 126));
    EXPECT_EQ(lit_count(buf, 125, 26, 2, 3), 6);
    EXPECT_EQ(lit_count(buf, 123, 10, 5, 54), 6);  // nothing beside the line indicator
    // Argument 1 picks the second line, which puts the marker at y 34 instead of 26. The total of
    // 6 pixels shows that the first line leaves no mark, unlike on SETUP's page with two lines.
    open(menu_id::TO_SEND_FX, 1);
    buf = compose();
    EXPECT_TRUE(text_at(buf, 4, 13, "SEND FX    -IN-"));
    EXPECT_EQ(lit_count(buf, 123, 10, 5, 54), 6);
    EXPECT_EQ(lit_count(buf, 125, 34, 2, 3), 6);
}

TEST_F(SettingsScreen, SysexPages) {
    const std::vector<std::string> seven(7, "ITEM");
    OledBuffer buf;
    // The list shows seven rows, 9 pixels apart from y 2 to y 56, so seven items need no scroll
    // bar.
    draw_sysex_page(buf, SysexPageView{false, 1, false, 6, TextList(seven), true});
    EXPECT_EQ(lit_count(buf, 123, 0, 5, 64), 0);  // no scroll bar
    EXPECT_TRUE(text_at(buf, 56, 56, "ITEM"));
    EXPECT_EQ(lit_count(buf, 11, 51, 40, 10), 0);  // no LISTENING on SEND
    EXPECT_TRUE(text_at(buf, 2, 10, "PATTERN", 0));

    std::vector<std::string> many;
    for (int i = 0; i < 20; ++i) many.push_back("P" + std::to_string(i));
    buf = OledBuffer{};
    // With the cursor on item 15 in the bottom row, the top row is 15 - 6 = 9. PATTERN is lit here
    // because the list has the focus; on the SEND page above it is dark, as the list has not.
    draw_sysex_page(buf, SysexPageView{true, 0, true, 15, TextList(many), false});
    EXPECT_TRUE(text_at(buf, 56, 56, "P15", 0));  // the cursor on the last row, focused
    EXPECT_TRUE(text_at(buf, 56, 2, "P9"));
    EXPECT_GT(lit_count(buf, 124, 0, 4, 64), 0);
    EXPECT_TRUE(text_at(buf, 2, 2, "PATTERN", 1));
    // The buffer is not cleared before this call, so the LISTENING text has to replace the list
    // rows already drawn there.
    draw_sysex_page(buf, SysexPageView{true, 0, true, 15, TextList(many), true});
    EXPECT_TRUE(text_centered_at(buf, 64, 53, "LISTENING... NO = STOP", 104));

    open(menu_id::SYSEX_SEND);
    app().sysex_listen = SysexListen{};
    buf = compose();
    EXPECT_TRUE(text_at(buf, 56, 2, "ACTIVE PROJECT"));
    EXPECT_EQ(lit_count(buf, 11, 51, 106, 10), 0);
}

// Adds nothing to SettingsScreen but a suite name of its own.
class StoragePage : public SettingsScreen {};

TEST_F(StoragePage, NoSamples) {
    open(menu_id::STORAGE);
    app().sample_buffers.clear();
    app().project.samples.clear();
    const OledBuffer buf = compose();
    EXPECT_TRUE(text_at(buf, 1, 38, "SAMPLES: 0"));
    EXPECT_TRUE(text_at(buf, 1, 54, "00:00/72:49"));
    EXPECT_EQ(lit_count(buf, 74, 15, 8, 10), 0);
    EXPECT_TRUE(text_centered_at(buf, 78, 31, "0%", 28));
    EXPECT_TRUE(text_centered_at(buf, 78, 48, "400MB", 30));
}

TEST_F(StoragePage, TimeAndRate) {
    auto s = std::make_shared<SampleData>();
    // 61 seconds and 100 frames: the remainder is dropped, giving 1:01. Only the left channel has
    // frames, so the length comes from it. With one frame a second, 2928100 / 60 gives 48801
    // minutes.
    s->left.assign(48000 * 61 + 100, 0.0f);
    app().sample_buffers = {s};
    app().sample_rate = 48000;
    StorageTime t = storage_time(app());
    EXPECT_EQ(t.minutes, 1u);
    EXPECT_EQ(t.seconds, 1u);
    app().sample_rate = 0;  // counts as 1
    t = storage_time(app());
    EXPECT_EQ(t.minutes, (48000u * 61 + 100) / 60);
}

// The figures are read as the page opens: its first frame shows them, also
// when the page opens again after the disk changed.
TEST_F(StoragePage, FiguresAreReadBeforeTheFirstFrame) {
    namespace fs = std::filesystem;
    fs::create_directories(drive_root());
    std::ofstream(drive_root() / "BIG.wav").close();
    // The shift turns MiB into bytes and needs the wide type: 4000 << 20 is 4194304000, beyond a
    // 32-bit int.
    fs::resize_file(drive_root() / "BIG.wav", std::uintmax_t{4000} << 20);  // sparse: 20 % of the gauge
    struct Case {
        const char* name;
        std::uint8_t id;
        std::size_t slot;  // written before the second opening
    };
    // Each case writes its own slot, so the second case's second opening also meets a file that
    // was not there before.
    const Case cases[] = {{"STORAGE", menu_id::STORAGE, 2}, {"SYSEX RECEIVE presets", menu_id::SYSEX_RECEIVE, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app().settings_menu.sysex_kind = 1;
        for (int opening = 0; opening < 2; ++opening) {
            if (opening == 1) {
                ASSERT_TRUE(save_project_file(project_slot_path(c.slot), Project::create()).ok());
                fs::create_directories(presets_dir());
                std::ofstream(preset_slot_path(presets_dir(), c.slot)) << "{}";  // found, though it does not read
            }
            app().open_settings();
            // Unlike open(), this really enters the page, which is what reads the figures; they
            // must be in place when compose() runs.
            app().enter_settings_menu(MenuPos{c.id, 0, 0, 0});
            const OledBuffer buf = compose();  // no frame ran
            // Gathered afresh from the disk, so figures kept from the first opening would not
            // match on the second.
            const StorageFigures disk = gather_storage_figures();
            if (c.id == menu_id::STORAGE) {
                EXPECT_TRUE(text_at(buf, 1, 14, ShortText("PROJECTS: {}", disk.projects)));
                EXPECT_TRUE(text_at(buf, 1, 22, ShortText("PRESETS: {}", disk.presets)));
                EXPECT_TRUE(text_at(buf, 1, 30, ShortText("KITS: {}", disk.kits)));
                EXPECT_TRUE(text_centered_at(buf, 108, 31, "20%", 28));
            } else {
                EXPECT_TRUE(text_at(buf, 56, 2, "ANYWHERE"));
                EXPECT_TRUE(text_at(buf, 56, 11, disk.receive_banks.at(1)));
            }
            app().settings_panel_key(false);  // closed
        }
    }
}

TEST_F(StoragePage, SlotWrittenWhileShownAppearsWithinASecond) {
    open(menu_id::STORAGE);
    // The gathering runs off this thread: wait for its end, however busy the
    // machine, then let a frame take its figures.
    const auto settle = [&] {
        ASSERT_TRUE(app().storage_cache.gathering.wait_idle(std::chrono::seconds(60)));
        rig().frame(0.0);
    };
    // This frame sets the gathering off; settle() waits for it, and its frame of zero seconds
    // takes the result without moving the time on.
    rig().frame(0.0);
    settle();
    ASSERT_TRUE(app().storage_cache.figures);
    const std::uint64_t before = app().storage_cache.figures->projects;
    ASSERT_TRUE(save_project_file(project_slot_path(5), Project::create()).ok());
    std::ofstream(project_slot_path(6)) << "not a project";  // unreadable: not counted
    // 0.5 s is under the one-second interval; the 0.6 s below makes 1.1 s, and the new count
    // appears. It grows by one, not two, as a project file must be readable to count.
    rig().frame(0.5);
    settle();
    EXPECT_EQ(app().storage_cache.figures->projects, before);  // not yet: under a second
    rig().frame(0.6);
    settle();
    EXPECT_EQ(app().storage_cache.figures->projects, before + 1);
    EXPECT_TRUE(text_at(compose(), 1, 14, ShortText("PROJECTS: {}", before + 1)));
}

}  // namespace
}  // namespace quill
