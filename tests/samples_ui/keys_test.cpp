// The keys of the SAMPLES screen, its cursors and knob, holding NO, opening the
// screen and QUICK ASSIGN.
#include <functional>

#include "params/param_defs.hpp"
#include "samples_ui/samples_fixture.hpp"

namespace quill::samples_test {
namespace {

// Lays out a small drive whose folder Drums lists four rows in this order: [Claps], [Hats], kick,
// snare. The tests count on these positions. Slot 1 is left empty, so it is the first one a load
// takes.
class Keys : public SamplesTest {
protected:
    void SetUp() override {
        fs::create_directories(drive() / "Drums" / "Hats");
        fs::create_directories(drive() / "Drums" / "Claps");
        write_test_wav(drive() / "Drums" / "kick.wav");
        write_test_wav(drive() / "Drums" / "snare.wav");
        write_test_wav(drive() / "bass.wav");
        // Slot A002 holds a sample.
        app().set_pool_sample(2, SampleRef{"bass", (drive() / "bass.wav").native()},
                              std::make_shared<const SampleData>(SampleData{{0.1f, 0.2f}, {0.1f, 0.2f}, "bass"}));
        // Drops what the setup may have queued, so that kinds() reports what the key under test
        // sends.
        rig_.take_commands();
    }

    std::vector<CommandKind> kinds() { return rig_.kinds(); }
};

// One rule of the screen as a table row: given brings the screen into a state, one key is pressed,
// and then checks the result. The two functions capture locals of the test by reference, so the
// table must not outlive it.
struct KeyCase {
    const char* name;
    std::function<void()> given;
    PanelKind key;
    bool func;
    std::function<void()> then;
};

// Runs every case on the same rig, one after the other. Each case builds its own starting state,
// and the end of the loop undoes what a case can leave behind on disk, in the browser or in the
// project.
TEST_F(Keys, EveryRuleOfTheScreen) {
    // The reference stays good through the whole test, because the reset in the loop assigns a new
    // value to the same object.
    SamplesBrowser& b = browser();
    const std::string kick = (drive() / "Drums" / "kick.wav").native();
    // The cursor goes onto a file, since folders are listed first and YES on a folder would enter
    // it.
    const auto in_drums = [&] {
        open_drive({"Drums"});
        b.list_cursor = row_of("kick");
    };
    // The view and cursor are set after open_samples, which would otherwise put the view back to
    // the top menu.
    const auto in_ram = [&](std::uint64_t cursor) {
        app().open_samples();
        b.view = SamplesView::Ram;
        b.ram_cursor = cursor;
    };
    const auto nothing_changed_in_drums = [&] {
        EXPECT_EQ(b.view, SamplesView::Drive);
        EXPECT_EQ(b.folder, std::vector<std::string>{"Drums"});
        EXPECT_FALSE(b.popup_open);
    };

    // The groups follow the order in which a key is claimed: a question first, then the bank
    // choice, then the pop-up, and last the view beneath. The bank choice is a ring of nine
    // places, none and A to H, so LEFT from none gives H (7) and RIGHT from H gives none. LEFT in
    // PROJECT RAM goes back 127 slots and stops at 0: 200 gives 73, 100 gives 0.
    const std::vector<KeyCase> cases{
        // 1: a question stands
        {"YES on the DELETE question deletes the ticked file",
         [&] { in_drums(); b.drive_selection = {kick}; b.confirm = {SamplesConfirm::Kind::Delete, 1}; },
         PanelKind::Yes, false,
         [&] {
             EXPECT_EQ(b.confirm.kind, SamplesConfirm::Kind::None);
             EXPECT_FALSE(fs::exists(kick));
             // The rows are read again after the delete, so the file is gone from the screen as
             // well as from the disk.
             EXPECT_EQ(row_texts(), (std::vector<std::string>{"[Claps]", "[Hats]", "snare"}));
         }},
        {"NO on a question only cancels it",
         [&] { in_drums(); b.drive_selection = {kick}; b.confirm = {SamplesConfirm::Kind::Delete, 1}; },
         PanelKind::No, false,
         [&] {
             EXPECT_EQ(b.confirm.kind, SamplesConfirm::Kind::None);
             // A cancelled question must leave the file on disk; the cursor and folder are where
             // they were.
             EXPECT_TRUE(fs::exists(kick));
             nothing_changed_in_drums();
         }},
        {"other keys wait for the answer",
         [&] { in_drums(); b.confirm = {SamplesConfirm::Kind::Unload, 3}; }, PanelKind::Right, false,
         [&] { EXPECT_EQ(b.confirm.count, 3u); nothing_changed_in_drums(); }},
        // 2: the bank choice
        {"trig key 12 chooses bank D",
         [&] { in_drums(); b.popup_open = true; b.bank_select = true; }, PanelKind::Trig, false,
         [&] { EXPECT_EQ(b.dest_bank, std::optional<std::uint8_t>(3)); }},
        {"RIGHT from H gives none",
         [&] { in_drums(); b.popup_open = true; b.bank_select = true; b.dest_bank = 7; }, PanelKind::Right, false,
         [&] { EXPECT_EQ(b.dest_bank, std::nullopt); }},
        {"LEFT from none gives H",
         [&] { in_drums(); b.popup_open = true; b.bank_select = true; }, PanelKind::Left, false,
         [&] { EXPECT_EQ(b.dest_bank, std::optional<std::uint8_t>(7)); }},
        {"LEFT from A gives none",
         [&] { in_drums(); b.popup_open = true; b.bank_select = true; b.dest_bank = 0; }, PanelKind::Left, false,
         [&] { EXPECT_EQ(b.dest_bank, std::nullopt); }},
        {"UP changes nothing in the bank choice",
         [&] { in_drums(); b.popup_open = true; b.bank_select = true; b.dest_bank = 2; }, PanelKind::Up, false,
         [&] { EXPECT_TRUE(b.bank_select); EXPECT_EQ(b.dest_bank, std::optional<std::uint8_t>(2)); }},
        {"NO ends the bank choice; the pop-up stays",
         [&] { in_drums(); b.popup_open = true; b.bank_select = true; }, PanelKind::No, false,
         [&] { EXPECT_FALSE(b.bank_select); EXPECT_TRUE(b.popup_open); }},
        // 3: the pop-up
        {"FUNC + YES in the +RIVUR pop-up starts the bank choice",
         [&] { in_drums(); key(PanelKind::Right); }, PanelKind::Yes, true,
         [&] { EXPECT_TRUE(b.bank_select); EXPECT_TRUE(b.popup_open); }},
        {"YES runs the row under the cursor (SELECT ALL)",
         [&] { in_drums(); key(PanelKind::Right); }, PanelKind::Yes, false,
         [&] { EXPECT_EQ(b.drive_selection.size(), 2u); EXPECT_TRUE(b.popup_open); }},
        {"FUNC + YES in the PROJECT RAM pop-up runs its row (REPLACE)",
         [&] { in_ram(2); key(PanelKind::Right); }, PanelKind::Yes, true,
         [&] { EXPECT_FALSE(b.bank_select); EXPECT_EQ(b.replace_slot, std::optional<std::uint64_t>(2)); }},
        {"LEFT closes the pop-up", [&] { in_drums(); key(PanelKind::Right); }, PanelKind::Left, false,
         [&] { nothing_changed_in_drums(); }},
        {"DOWN moves the pop-up's cursor", [&] { in_drums(); key(PanelKind::Right); }, PanelKind::Down, false,
         [&] { EXPECT_EQ(b.popup_cursor, 1u); EXPECT_EQ(b.list_cursor, row_of("kick")); }},
        {"RIGHT does nothing in the pop-up", [&] { in_drums(); key(PanelKind::Right); b.popup_cursor = 2; },
         PanelKind::Right, false, [&] { EXPECT_TRUE(b.popup_open); EXPECT_EQ(b.popup_cursor, 2u); }},
        // 4: the views
        {"YES on +RIVUR opens the folder last shown",
         [&] { in_drums(); b.view = SamplesView::Menu; b.menu_cursor = 0; }, PanelKind::Yes, false,
         [&] { nothing_changed_in_drums(); EXPECT_EQ(row_texts().size(), 4u); }},
        {"YES on PROJECT RAM", [&] { app().open_samples(); b.menu_cursor = 1; }, PanelKind::Yes, false,
         [&] { EXPECT_EQ(b.view, SamplesView::Ram); }},
        {"NO on the top menu leaves to the main screen", [&] { app().open_samples(); }, PanelKind::No, false,
         [&] { EXPECT_EQ(app().screen, Screen::Main); }},
        {"RIGHT on the top menu does nothing", [&] { app().open_samples(); }, PanelKind::Right, false,
         [&] { EXPECT_FALSE(b.popup_open); EXPECT_EQ(b.view, SamplesView::Menu); }},
        {"FUNC + YES previews the file without ticking it", [&] { in_drums(); }, PanelKind::Yes, true,
         [&] {
             EXPECT_TRUE(b.drive_selection.empty());
             // Compared as a whole list: the preview must be the one command sent, with no pattern
             // refresh beside it.
             EXPECT_EQ(kinds(), std::vector<CommandKind>{CommandKind::PreviewSample});
         }},
        {"YES on a folder enters it", [&] { in_drums(); b.list_cursor = row_of("[Hats]"); }, PanelKind::Yes, false,
         [&] { EXPECT_EQ(b.folder, (std::vector<std::string>{"Drums", "Hats"})); EXPECT_TRUE(b.rows.empty()); }},
        {"YES on a file ticks it", [&] { in_drums(); }, PanelKind::Yes, false,
         [&] { EXPECT_EQ(b.drive_selection, std::set<std::string>{kick}); }},
        {"YES on a ticked file unticks it", [&] { in_drums(); b.drive_selection = {kick}; }, PanelKind::Yes, false,
         [&] { EXPECT_TRUE(b.drive_selection.empty()); }},
        {"YES on a file in REPLACE mode fills the slot",
         [&] { in_drums(); b.replace_slot = 5; }, PanelKind::Yes, false,
         [&] {
             EXPECT_EQ(slot_path(5), kick);
             EXPECT_EQ(b.view, SamplesView::Ram);
             // The cursor lands on the slot just filled, wherever it stood before REPLACE.
             EXPECT_EQ(b.ram_cursor, 5u);
             EXPECT_FALSE(b.replace_slot);
             EXPECT_EQ(status(), "kick is now in slot A005");
         }},
        {"YES on a file in QUICK ASSIGN loads it to the track and leaves",
         [&] { in_drums(); b.quick_assign = true; app().preview_track = 0; }, PanelKind::Yes, false,
         [&] {
             EXPECT_EQ(app().screen, Screen::Main);
             EXPECT_FALSE(b.quick_assign);
             // Slot 2 is taken by the setup, so the sample goes into slot 1, and the track's value
             // is the number of that slot.
             EXPECT_EQ(app().project.tracks[app().track].values[pid::SAMP], 1);
             // The case starts with a preview running. Leaving has to end it, which is where the
             // StopPreview below comes from.
             EXPECT_FALSE(app().preview_track);
             // The sample is decoded beside the interface; the frame that
             // takes it over sends the changed pattern.
             EXPECT_EQ(kinds(), (std::vector<CommandKind>{CommandKind::StopPreview, CommandKind::RefreshPattern}));
         }},
        {"NO in a folder goes up onto the folder left",
         [&] { open_drive({"Drums", "Hats"}); }, PanelKind::No, false,
         [&] {
             EXPECT_EQ(b.folder, std::vector<std::string>{"Drums"});
             // Row 1 is [Hats], the folder just left, and not the top of the list.
             EXPECT_EQ(b.list_cursor, 1u);
             EXPECT_EQ(row_texts()[1], "[Hats]");
         }},
        {"NO at the root in REPLACE mode goes back to PROJECT RAM",
         [&] { open_drive(); b.replace_slot = 137; }, PanelKind::No, false,
         [&] { EXPECT_EQ(b.view, SamplesView::Ram); EXPECT_FALSE(b.replace_slot); }},
        {"NO at the root goes to the top menu", [&] { open_drive(); }, PanelKind::No, false,
         [&] { EXPECT_EQ(b.view, SamplesView::Menu); EXPECT_EQ(app().screen, Screen::Samples); }},
        {"LEFT does nothing on +RIVUR", [&] { in_drums(); }, PanelKind::Left, false,
         [&] { nothing_changed_in_drums(); EXPECT_EQ(b.list_cursor, row_of("kick")); }},
        {"RIGHT opens the pop-up at its first row", [&] { in_drums(); b.popup_cursor = 4; }, PanelKind::Right, false,
         [&] { EXPECT_TRUE(b.popup_open); EXPECT_EQ(b.popup_cursor, 0u); }},
        {"YES on a slot with a sample ticks it", [&] { in_ram(2); }, PanelKind::Yes, false,
         [&] { EXPECT_EQ(b.ram_selection, std::set<std::uint64_t>{2}); }},
        {"YES on an empty slot does nothing", [&] { in_ram(3); }, PanelKind::Yes, false,
         [&] { EXPECT_TRUE(b.ram_selection.empty()); }},
        {"YES on A000 does nothing", [&] { in_ram(0); }, PanelKind::Yes, false,
         [&] { EXPECT_TRUE(b.ram_selection.empty()); }},
        {"NO on PROJECT RAM goes to the top menu", [&] { in_ram(2); }, PanelKind::No, false,
         [&] { EXPECT_EQ(b.view, SamplesView::Menu); }},
        {"LEFT on PROJECT RAM goes one bank back", [&] { in_ram(200); }, PanelKind::Left, false,
         [&] { EXPECT_EQ(b.ram_cursor, 73u); }},
        {"LEFT from slot 100 goes to A000", [&] { in_ram(100); }, PanelKind::Left, false,
         [&] { EXPECT_EQ(b.ram_cursor, 0u); }},
    };

    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.given();
        // Some starting states press keys themselves, so their commands are dropped before the key
        // that counts.
        rig_.take_commands();
        // A Trig case stands for trig key 12, index 11. Keys 9 to 16 choose the banks A to H, so
        // it gives 11 - 8 = 3, bank D.
        if (c.key == PanelKind::Trig) trig(11);
        else key(c.key, c.func);
        c.then();
        // Put back what the cases change on disk.
        write_test_wav(kick);
        b = SamplesBrowser{};
        // Two cases end on the main screen, where the keys of the next case would not reach the
        // browser.
        app().screen = Screen::Samples;
        app().preview_track.reset();
        // QUICK ASSIGN fills slot 1 and REPLACE fills slot 5. Left in place, they would change
        // which slot is free or already holds the file in a later case.
        app().project.set_sample(1, std::nullopt);
        app().project.set_sample(5, std::nullopt);
    }
}

// The first eight trig keys must leave the chosen bank alone, neither clearing it nor counting as
// A to H. Index 8, the ninth key, is the first that chooses: bank 0.
TEST_F(Keys, TrigKeysOneToEightDoNotChooseABank) {
    open_drive();
    browser().bank_select = true;
    browser().dest_bank = 2;
    for (std::uint8_t t = 0; t < 8; ++t) trig(t);
    EXPECT_EQ(browser().dest_bank, std::optional<std::uint8_t>(2));
    trig(8);
    EXPECT_EQ(browser().dest_bank, std::optional<std::uint8_t>(0));
}

TEST_F(Keys, CursorsStopAtTheirEndsAndTheKnobMovesAtMost64Rows) {
    // Eighty files make rows 0 to 79, more than one turn of the knob can cross.
    for (int i = 0; i < 80; ++i) write_test_wav(drive() / "Many" / ("f" + std::to_string(i) + ".wav"), 1);
    open_drive({"Many"});
    key(PanelKind::Up);
    EXPECT_EQ(browser().list_cursor, 0u);
    // A turn of 200 is cut to 64, so the cursor goes from 0 to 64. The second turn would reach 128
    // and stops at the last row, 79.
    app().samples_knob(200);
    EXPECT_EQ(browser().list_cursor, 64u);
    app().samples_knob(200);
    EXPECT_EQ(browser().list_cursor, 79u);
    key(PanelKind::Down);
    EXPECT_EQ(browser().list_cursor, 79u);

    browser().view = SamplesView::Ram;
    // Stepping back from 0 has to stop there and must not wrap round to a huge slot number.
    app().samples_move_cursor(-5);
    EXPECT_EQ(browser().ram_cursor, 0u);
    // Twenty turns of 64 add up to 1280, past the last slot, 8 * 127 = 1016.
    for (int i = 0; i < 20; ++i) app().samples_knob(64);
    EXPECT_EQ(browser().ram_cursor, 1016u);

    browser().view = SamplesView::Menu;
    // The top menu has two rows, +RIVUR at 0 and PROJECT RAM at 1, so three steps down end on 1.
    app().samples_move_cursor(3);
    EXPECT_EQ(browser().menu_cursor, 1u);
    app().samples_move_cursor(-1);
    EXPECT_EQ(browser().menu_cursor, 0u);

    // In the bank choice a turn steps the bank once, whatever its size.
    browser().bank_select = true;
    // From no bank, one step up gives A (0). The turn of -3 then takes one step back to none, and
    // a turn of 0 takes no step at all.
    app().samples_knob(200);
    EXPECT_EQ(browser().dest_bank, std::optional<std::uint8_t>(0));
    app().samples_knob(-3);
    EXPECT_EQ(browser().dest_bank, std::nullopt);
    app().samples_knob(0);
    EXPECT_EQ(browser().dest_bank, std::nullopt);
}

TEST_F(Keys, HoldingNoFor600MillisecondsShowsTheTopMenuAndKeepsTheFolder) {
    open_drive({"Drums", "Hats"});
    key(PanelKind::Right);
    rig_.press(PanelKind::No);  // the dispatcher hands it on: the pop-up closes
    EXPECT_FALSE(browser().popup_open);
    // Opened a second time so that the test can see the hold itself close the pop-up, apart from
    // the press that closed it before.
    key(PanelKind::Right);  // open again, still held
    // 590 ms is just short and must change nothing; the 10 ms further down bring it to exactly
    // 600, which already counts as held.
    rig_.clock().advance(std::chrono::milliseconds(590));
    rig_.frame(0);
    EXPECT_EQ(browser().view, SamplesView::Drive);
    EXPECT_TRUE(browser().popup_open);
    rig_.clock().advance(std::chrono::milliseconds(10));
    rig_.frame(0);
    EXPECT_EQ(browser().view, SamplesView::Menu);
    EXPECT_FALSE(browser().popup_open);
    // The stamp is cleared when the hold takes effect. Otherwise the next frame, with NO still
    // down, would trigger it again.
    EXPECT_FALSE(app().no_hold_since);
    EXPECT_EQ(browser().folder, (std::vector<std::string>{"Drums", "Hats"}));
    rig_.release(PanelKind::No);

    // +RIVUR opens the sub-folder again.
    key(PanelKind::Yes);
    EXPECT_EQ(row_texts(), std::vector<std::string>{});
    EXPECT_EQ(browser().folder, (std::vector<std::string>{"Drums", "Hats"}));

    // Released before the time: nothing happens and the stamp is gone.
    browser().replace_slot = 9;
    // A short press still acts as an ordinary NO and goes up one folder, which changes neither the
    // view nor the REPLACE mode. A second later the frame must find no stamp to act on.
    rig_.press(PanelKind::No);
    rig_.release(PanelKind::No);
    rig_.clock().advance(std::chrono::seconds(1));
    rig_.frame(0);
    EXPECT_FALSE(app().no_hold_since);
    EXPECT_EQ(browser().view, SamplesView::Drive);
    EXPECT_EQ(browser().replace_slot, std::optional<std::uint64_t>(9));
}

// A parameter turned but not yet confirmed is undone when the screen opens, with a message that
// depends on the parameter. The modes of an earlier visit are cleared as well, while the folder
// and the ticks are kept.
TEST_F(Keys, OpeningPutsBackAnUnconfirmedChangeAndResetsTheModes) {
    struct Case {
        std::uint64_t param;
        std::int16_t old_value;
        const char* message;
    };
    for (const Case& c : {Case{pid::SAMP, 2, "SAMPLE not selected: the old sample is back"},
                          Case{pid::LFO1_DEST, 5, "DEST not confirmed: the old destination is back"}}) {
        app().project.tracks[3].values[c.param] = 40;
        // An open change on track index 3: the value 40 is already in the project, and old_value
        // is what must come back.
        app().pending_confirm = PendingConfirm{true, 3, c.param, c.old_value};
        // Cleared first, so that the check below proves that putting the value back marks the
        // project as changed.
        app().dirty = false;
        SamplesBrowser& b = browser();
        // Every mode is switched on at once, a state the keys would not produce, so that one
        // opening shows each of them being reset.
        b.quick_assign = b.bank_select = b.popup_open = true;
        b.replace_slot = 4;
        b.confirm = {SamplesConfirm::Kind::Unload, 1};
        b.view = SamplesView::Ram;
        b.folder = {"Drums"};
        b.ram_selection = {2};
        app().open_samples();
        EXPECT_EQ(app().project.tracks[3].values[c.param], c.old_value);
        EXPECT_TRUE(app().dirty);
        EXPECT_EQ(status(), c.message);
        EXPECT_FALSE(app().pending_confirm.active);
        EXPECT_FALSE(b.quick_assign || b.bank_select || b.popup_open || b.replace_slot);
        EXPECT_EQ(b.confirm.kind, SamplesConfirm::Kind::None);
        EXPECT_EQ(b.view, SamplesView::Menu);
        EXPECT_EQ(app().screen, Screen::Samples);
        // What the user browsed to and ticked is no mode and survives the opening.
        EXPECT_EQ(b.folder, std::vector<std::string>{"Drums"});
        EXPECT_EQ(b.ram_selection, std::set<std::uint64_t>{2});
    }
}

// The slot has to be read from the unconfirmed value before the screen opens, because opening puts
// the old value back. Reading it afterwards would find slot 0 and lose the folder.
TEST_F(Keys, QuickAssignOpensTheFolderOfTheSampleTheChangeSelects) {
    const fs::path factory_file = drive() / "FACTORY" / "drums" / "kicks" / "round.wav";
    write_test_wav(factory_file);
    app().project.set_sample(3, SampleRef{"snare", (drive() / "Drums" / "snare.wav").native()});
    // A factory reference has no drive path and no extension; it has to be turned into the folders
    // FACTORY, drums, kicks and the row round.
    app().project.set_sample(4, SampleRef{"round", "factory:drums/kicks/round"});
    // A path outside the drive has no folder to open, so the browser falls back to the root, as it
    // does for an empty slot.
    app().project.set_sample(6, SampleRef{"far", "/elsewhere/far.wav"});
    struct Case {
        std::int16_t samp;
        std::vector<std::string> folder;
        std::string row;  // "" : the cursor keeps its row
    };
    const std::vector<Case> cases{
        {3, {"Drums"}, "snare"},
        {4, {"FACTORY", "drums", "kicks"}, "round"},
        {6, {}, ""},
        {9, {}, ""},  // an empty slot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samp);
        // A leftover folder and a cursor far down, so that a case cannot pass just because the
        // browser already stood in the right place.
        browser().folder = {"Drums", "Hats"};
        browser().list_cursor = 40;
        app().track = 2;
        app().project.tracks[2].values[pid::SAMP] = c.samp;
        app().pending_confirm = PendingConfirm{true, 2, pid::SAMP, 0};
        app().screen = Screen::Main;
        app().quick_assign();
        EXPECT_EQ(app().screen, Screen::Samples);
        EXPECT_TRUE(browser().quick_assign);
        EXPECT_EQ(browser().view, SamplesView::Drive);
        EXPECT_EQ(browser().folder, c.folder);
        // The change itself is put back by the opening.
        EXPECT_EQ(app().project.tracks[2].values[pid::SAMP], 0);
        // Without a row to go to, the cursor keeps its 40, cut to the last row of the root.
        if (c.row.empty()) EXPECT_EQ(browser().list_cursor, browser().rows.size() - 1);
        else EXPECT_EQ(browser().list_cursor, row_of(c.row));
        // This message must be set after the opening, whose own line about the old sample would
        // otherwise stay on the screen.
        EXPECT_EQ(status(), "QUICK ASSIGN: YES loads the sample to the track. FUNC + YES = preview");
    }
}

// Sets the screen up without any key presses. The row or slot under the cursor is ticked, and the
// last argument opens the pop-up, except on the top menu, which has none.
TEST_F(Keys, TheCommandLineScreensPrepareTheBrowser) {
    // Row 99 is past the end of Drums and is cut to the last of its four rows, snare.
    open_samples_screen(app(), "drive", std::string("Drums"), 99, true);
    EXPECT_EQ(browser().folder, std::vector<std::string>{"Drums"});
    EXPECT_EQ(browser().list_cursor, row_of("snare"));
    EXPECT_EQ(browser().drive_selection, std::set<std::string>{path_of("snare")});
    EXPECT_TRUE(browser().popup_open);

    open_samples_screen(app(), "ram", std::nullopt, 2, false);
    EXPECT_EQ(browser().view, SamplesView::Ram);
    EXPECT_EQ(browser().ram_cursor, 2u);
    EXPECT_EQ(browser().ram_selection, std::set<std::uint64_t>{2});
    EXPECT_FALSE(browser().popup_open);

    open_samples_screen(app(), "samples", std::nullopt, 0, true);
    EXPECT_EQ(browser().view, SamplesView::Menu);
    EXPECT_FALSE(browser().popup_open);
    EXPECT_EQ(app().screen, Screen::Samples);
}

}  // namespace
}  // namespace quill::samples_test
