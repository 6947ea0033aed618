// The SAMPLE ACTION pop-up: its rows and labels, and every action with its
// edge cases and failures, on real files of the rig's +Rivur.
#include "params/param_defs.hpp"
#include "samples_ui/samples_fixture.hpp"
#include "sds/sds_sender.hpp"

namespace quill::samples_test {
namespace {

using A = SampleAction;

// Puts a small set of real files on the rig's drive and adds two helpers that look into and fill
// the slots of PROJECT RAM. Folder Load ends up with four listed files of which three can be
// decoded, so one test can tick a mixed set and see each outcome counted apart.
class Actions : public SamplesTest {
protected:
    void SetUp() override {
        for (const char* f : {"Load/first.wav", "Load/third.wav", "Load/fourth.wav", "Other/out.wav", "root.wav",
                              "FACTORY/Set/One.wav"})
            write_test_wav(drive() / f);
        // Junk bytes under a .wav name: the row is listed and can be ticked like its neighbours,
        // but decoding it fails. The failure branches of LOAD TO PROJECT, LOAD TO TRK and REPLACE
        // are reached through this file.
        write_junk(drive() / "Load" / "second.wav");
    }

    // Slots count from 1 and the buffers from 0, so slot 1 is sample_buffers[0] and the argument
    // must be at least 1. A slot past the end of the vector gives nullptr, the same answer as a
    // slot that was emptied.
    SharedSample slot_sample(std::uint64_t slot) {
        return slot <= app().sample_buffers.size() ? app().sample_buffers[slot - 1] : nullptr;
    }

    // Fills a slot from memory, without reading the disk, so the path may name a file that does
    // not exist. The sample is one frame long, which tells it apart from a decoded test file, and
    // the slot's name is the stem: "/a.wav" gives "a".
    void fill_slot(std::uint64_t slot, const std::string& path) {
        app().set_pool_sample(slot, SampleRef{fs::path(path).stem().native(), path},
                              std::make_shared<const SampleData>(SampleData{{0.5f}, {0.5f}, "x"}));
    }
};

// Turns rows into the text on the screen, so that a failing case prints labels instead of enum
// numbers. The track counts from 0; the default 0 gives "LOAD TO TRK 01".
std::vector<std::string> labels(const std::vector<A>& rows, std::uint64_t track = 0) {
    std::vector<std::string> out;
    for (const A a : rows) out.push_back(sample_action_labels(a, track));
    return out;
}

TEST_F(Actions, PopUpRowsFollowTheViewAndTheTicks) {
    SamplesBrowser b;
    const Project& p = app().project;
    EXPECT_TRUE(b.action_rows(p).empty());  // top menu
    struct Case {
        SamplesView view;
        std::size_t ticks;
        bool moving;
        std::uint64_t ram_cursor;
        std::vector<std::string> rows;
    };
    // LOAD TO TRK and RENAME work on a single file, so they are there with one tick and gone with
    // two. MOVE HERE leads the rows while move_list holds something. In PROJECT RAM, REPLACE needs
    // a cursor off slot 0 and no ticks: cursor 5 shows it, cursor 5 with three ticks does not.
    const std::vector<Case> cases{
        {SamplesView::Drive, 0, false, 0, {"SELECT ALL", "CREATE FOLDER", "UPLOAD HERE", "AUTO-PREVIEW"}},
        {SamplesView::Drive, 0, true, 0, {"MOVE HERE", "SELECT ALL", "CREATE FOLDER", "UPLOAD HERE", "AUTO-PREVIEW"}},
        {SamplesView::Drive, 1, false, 0,
         {"LOAD TO PROJECT", "LOAD TO TRK 01", "SELECT ALL", "DESELECT ALL", "MOVE SELECTED", "RENAME", "DELETE",
          "CREATE FOLDER", "UPLOAD HERE", "AUTO-PREVIEW"}},
        {SamplesView::Drive, 2, true, 0,
         {"MOVE HERE", "LOAD TO PROJECT", "SELECT ALL", "DESELECT ALL", "MOVE SELECTED", "DELETE", "CREATE FOLDER",
          "UPLOAD HERE", "AUTO-PREVIEW"}},
        {SamplesView::Ram, 0, false, 0, {"SELECT ALL", "SELECT UNUSED", "AUTO-PREVIEW"}},
        {SamplesView::Ram, 0, false, 5, {"REPLACE", "SELECT ALL", "SELECT UNUSED", "AUTO-PREVIEW"}},
        {SamplesView::Ram, 3, false, 5, {"SELECT ALL", "SELECT UNUSED", "DESELECT ALL", "UNLOAD", "AUTO-PREVIEW"}},
    };
    for (const Case& c : cases) {
        b = SamplesBrowser{};
        b.view = c.view;
        b.ram_cursor = c.ram_cursor;
        // Both selections get the same number of ticks, so a case need not say which one its view
        // reads. The slots start at 1 because 0 stands for no sample.
        for (std::size_t i = 0; i < c.ticks; ++i) {
            b.drive_selection.insert("f" + std::to_string(i));
            b.ram_selection.insert(i + 1);
        }
        if (c.moving) b.move_list = {"m"};
        EXPECT_EQ(labels(b.action_rows(p)), c.rows) << static_cast<int>(c.view) << " " << c.ticks;
    }
    EXPECT_EQ(sample_action_labels(A::LoadToTrack, 15), "LOAD TO TRK 16");
}

// Three ticks with three different outcomes: first is already in slot 2, second is junk, and third
// goes to the lowest free slot, which is 1. The status line counts each outcome separately.
TEST_F(Actions, LoadToProjectCountsLoadedAlreadyLoadedAndUnreadable) {
    open_drive({"Load"});
    fill_slot(2, path_of("first"));
    tick({"first", "second", "third"});
    run(A::LoadToProject);
    EXPECT_EQ(status(), "1 SAMPLE(S) LOADED TO THE PROJECT; 1 already loaded; 1 not readable");
    EXPECT_EQ(slot_path(1), path_of("third"));
    EXPECT_EQ(app().project.samples[0]->name, "third");
    // 480 frames can only come from the file on disk; a sample made by fill_slot has one.
    EXPECT_EQ(slot_sample(1)->left.size(), 480u);
    // The unreadable file must not use up a slot, and the file already loaded must not get a
    // second one.
    EXPECT_EQ(slot_path(3), "");
    EXPECT_TRUE(browser().drive_selection.empty());
    EXPECT_FALSE(browser().popup_open);
    // Decoded beside the interface: the frame that took the samples over
    // sent the changed project on.
    const std::vector<CommandKind> sent = rig_.kinds();
    EXPECT_NE(std::find(sent.begin(), sent.end(), CommandKind::RefreshPattern), sent.end());
}

// Ticks are kept as whole paths and outlive a change of folder. The action therefore has to work
// from the selection and not from the rows, which at the root show neither of the two ticked
// files.
TEST_F(Actions, LoadToProjectTakesTicksOfOtherFoldersWhenNoneIsListedHere) {
    open_drive({"Other"});
    tick({"out"});
    open_drive({"Load"});
    tick({"third"});
    open_drive();
    run(A::LoadToProject);
    EXPECT_EQ(status(), "2 SAMPLE(S) LOADED TO THE PROJECT");
    // Ascending text order: .../Load/third.wav before .../Other/out.wav.
    EXPECT_EQ(slot_path(1), (drive() / "Load" / "third.wav").native());
    EXPECT_EQ(slot_path(2), (drive() / "Other" / "out.wav").native());
}

TEST_F(Actions, LoadToProjectIntoBankCFillsItFromSlot255AndStopsAtItsEnd) {
    open_drive({"Load"});
    // Banks count from 0, so 2 is C. A bank has 127 slots: C runs from 2 * 127 + 1 = 255 to 3 *
    // 127 = 381.
    browser().dest_bank = 2;
    tick({"first", "third"});
    run(A::LoadToProject);
    EXPECT_EQ(slot_path(255), path_of("first"));
    EXPECT_EQ(slot_path(256), path_of("third"));
    EXPECT_EQ(slot_path(1), "");

    // Bank C with one free slot left: the rest is not loaded, other banks stay free.
    for (std::uint64_t s = 257; s <= 380; ++s) app().project.set_sample(s, SampleRef{"x", "x" + std::to_string(s)});
    // Slots 255 to 380 are now taken and 381 is the last one of the bank. Load/fourth.wav sorts
    // before Other/out.wav and gets it, so out.wav finds no room.
    tick({"fourth"});
    open_drive({"Other"});
    tick({"out"});
    open_drive();
    run(A::LoadToProject);
    EXPECT_EQ(status(), "1 SAMPLE(S) LOADED TO THE PROJECT");
    EXPECT_EQ(slot_path(381), (drive() / "Load" / "fourth.wav").native());
    // Slot 382 is the first of bank D. With a bank chosen, a full bank ends the loading instead of
    // spilling into the next one or back into A.
    EXPECT_EQ(slot_path(382), "");
    EXPECT_EQ(slot_path(1), "");
}

TEST_F(Actions, LoadToTrackSetsTheSlotAndTheSampleMachine) {
    struct Case {
        Machine before;
        Machine after;
    };
    open_drive({"Load"});
    fill_slot(7, path_of("third"));
    // Treska and Midi are switched to Oneshot so that the track can play the sample; Slice stays
    // as it is, because replacing it would throw away the user's choice of machine.
    for (const Case& c : {Case{Machine::Treska, Machine::Oneshot}, Case{Machine::Midi, Machine::Oneshot},
                          Case{Machine::Slice, Machine::Slice}}) {
        // Tracks count from 0 in the project and from 1 on the screen: index 4 is reported as
        // track 5. The tick is set anew in each round because a successful load clears it.
        app().track = 4;
        app().project.tracks[4].machine = c.before;
        tick({"third"});
        run(A::LoadToTrack);
        EXPECT_EQ(app().project.tracks[4].machine, c.after);
        EXPECT_EQ(app().project.tracks[4].values[pid::SAMP], 7);  // the slot that has it, nothing loaded
        EXPECT_EQ(status(), "Sample A007 on track 5");
        EXPECT_TRUE(browser().drive_selection.empty());
        EXPECT_FALSE(browser().popup_open);
    }
    // No slot has this file yet, so it is loaded into the lowest free one, slot 1, and the track
    // is pointed there.
    tick({"first"});
    run(A::LoadToTrack);
    EXPECT_EQ(app().project.tracks[4].values[pid::SAMP], 1);
    EXPECT_EQ(slot_path(1), path_of("first"));

    // On failure the pop-up, the tick and the track's old sample all stay, so the user can choose
    // another row without starting over.
    tick({"second"});
    run(A::LoadToTrack);
    EXPECT_EQ(status(), "The sample was not loaded (no free slot, or the file cannot be read)");
    EXPECT_TRUE(browser().popup_open);
    EXPECT_EQ(browser().drive_selection.size(), 1u);
    EXPECT_EQ(app().project.tracks[4].values[pid::SAMP], 1);
}

TEST_F(Actions, SelectionsAndUnusedSlots) {
    open_drive({"Load"});
    run(A::SelectAll);
    // Four files and not three: SELECT ALL takes the listed rows and does not try to decode them,
    // so the junk file is ticked too.
    EXPECT_EQ(browser().drive_selection.size(), 4u);
    EXPECT_TRUE(browser().popup_open);
    // The rows change with the ticks while the pop-up stays open, so the cursor has to stand on a
    // row that exists in the new list.
    EXPECT_EQ(browser().popup_cursor, 0u);
    run(A::DeselectAll);
    EXPECT_TRUE(browser().drive_selection.empty());

    // Slot 2 unused; 5 used only by a SAMP lock of a stored pattern's trig;
    // 7 by a pool preset's sample; 9 by a working track.
    for (std::uint64_t s : {2, 5, 7, 9}) fill_slot(s, "/s" + std::to_string(s) + ".wav");
    Project& p = app().project;
    // A lock in a stored pattern counts as a use although no working track has the value; an
    // unload after SELECT UNUSED would otherwise silence that trig.
    p.patterns.edit(3).tracks[0].steps[4].set_lock(pid::SAMP, 5);
    p.pool[0] = Preset{};
    // The preset names its sample by path and not by slot number. "/s7.wav" is the path fill_slot
    // gave slot 7, and that match is what marks the slot as used.
    p.pool[0]->sample = SampleRef{"seven", "/s7.wav"};
    p.tracks[1].values[pid::SAMP] = 9;
    // A fresh browser, so that nothing from the +Rivur half of the test reaches the PROJECT RAM
    // half.
    browser() = SamplesBrowser{};
    app().open_samples();
    browser().view = SamplesView::Ram;
    run(A::SelectUnused);
    EXPECT_EQ(browser().ram_selection, std::set<std::uint64_t>{2});
    EXPECT_EQ(status(), "1 unused sample(s) selected");
    // In PROJECT RAM, SELECT ALL ticks the four filled slots and passes over the empty ones.
    run(A::SelectAll);
    EXPECT_EQ(browser().ram_selection, (std::set<std::uint64_t>{2, 5, 7, 9}));
}

TEST_F(Actions, UnloadEmptiesTheTickedSlotsAndTracksKeepTheirValues) {
    fill_slot(2, "/a.wav");
    fill_slot(5, "/b.wav");
    fill_slot(6, "/c.wav");
    app().project.tracks[0].values[pid::SAMP] = 5;
    app().open_samples();
    browser().view = SamplesView::Ram;
    browser().ram_selection = {2, 5};
    run(A::Unload);
    // The action itself changes nothing; it closes the pop-up and leaves a question with the
    // number of ticked slots. The YES that follows does the work.
    EXPECT_EQ(browser().confirm, (SamplesConfirm{SamplesConfirm::Kind::Unload, 2}));
    EXPECT_FALSE(browser().popup_open);
    key(PanelKind::Yes);
    EXPECT_EQ(status(), "2 sample(s) unloaded");
    EXPECT_EQ(slot_path(2), "");
    EXPECT_EQ(slot_path(5), "");
    EXPECT_FALSE(slot_sample(5));
    EXPECT_EQ(slot_path(6), "/c.wav");
    // The track keeps the number 5 although the slot is empty, so a sample put into slot 5 later
    // is heard on it again.
    EXPECT_EQ(app().project.tracks[0].values[pid::SAMP], 5);
    EXPECT_TRUE(browser().ram_selection.empty());
}

TEST_F(Actions, ReplaceFillsTheSlotUnderTheCursor) {
    // With 127 slots to a bank, 137 = 127 + 10, which the status line shows as B010.
    fill_slot(137, "/old.wav");
    app().project.tracks[2].values[pid::SAMP] = 137;
    app().open_samples();
    browser().view = SamplesView::Ram;
    browser().ram_cursor = 137;
    run(A::Replace);
    EXPECT_EQ(status(), "REPLACE: select a sample for slot B010 and press YES");
    EXPECT_EQ(browser().view, SamplesView::Drive);
    EXPECT_TRUE(browser().folder.empty());

    // A file that cannot be read: the slot keeps its sample, REPLACE goes on.
    open_drive({"Load"});
    // Set after open_drive, so that the REPLACE mode stands whatever the helper resets on its way.
    browser().replace_slot = 137;
    // Holding the pointer lets the test compare identity: the very same buffer must survive the
    // failed read, and a different one must be there after the good read.
    const SharedSample before = slot_sample(137);
    browser().list_cursor = row_of("second");
    key(PanelKind::Yes);
    EXPECT_EQ(status(), "This sample cannot be read");
    EXPECT_EQ(slot_sample(137), before);
    EXPECT_EQ(browser().replace_slot, std::optional<std::uint64_t>(137));

    browser().list_cursor = row_of("third");
    key(PanelKind::Yes);
    EXPECT_EQ(status(), "third is now in slot B010");
    EXPECT_EQ(slot_path(137), path_of("third"));
    EXPECT_NE(slot_sample(137), before);
    // Tracks refer to a slot by number, so the track follows the new sample without being written
    // to.
    EXPECT_EQ(app().project.tracks[2].values[pid::SAMP], 137);
    EXPECT_EQ(browser().view, SamplesView::Ram);
    EXPECT_EQ(browser().ram_cursor, 137u);

    // An empty slot is filled just the same.
    browser().ram_cursor = 900;
    // Slot 900 is 7 * 127 + 11, in the last bank, and nothing was ever put there.
    run(A::Replace);
    open_drive({"Load"});
    browser().replace_slot = 900;
    browser().list_cursor = row_of("first");
    key(PanelKind::Yes);
    EXPECT_EQ(slot_path(900), path_of("first"));
}

TEST_F(Actions, MoveHereMovesIntoTheOpenFolderAndRepointsSlots) {
    open_drive({"Load"});
    const std::string first = path_of("first");
    fill_slot(3, first);
    tick({"first", "third"});
    // MOVE SELECTED touches no file. It hands the ticks over to move_list, which has to survive
    // the change of folder until MOVE HERE is run.
    run(A::MoveSelected);
    EXPECT_EQ(status(), "Open the folder for the samples, then RIGHT > MOVE HERE");
    EXPECT_TRUE(browser().drive_selection.empty());
    EXPECT_EQ(browser().move_list.size(), 2u);

    // The root is refused as a target, and the list is kept so that the user can open a folder and
    // try again.
    open_drive();
    run(A::MoveHere);
    EXPECT_EQ(status(), "Open a folder first");
    EXPECT_EQ(browser().move_list.size(), 2u);

    open_drive({"Other"});
    run(A::MoveHere);
    EXPECT_EQ(status(), "2 sample(s) moved");
    EXPECT_TRUE(browser().move_list.empty());
    EXPECT_EQ(row_texts(), (std::vector<std::string>{"first", "out", "third"}));
    EXPECT_FALSE(fs::exists(first));
    // The slot must follow the file to its new path, or the project would point at a file that is
    // gone.
    EXPECT_EQ(slot_path(3), (drive() / "Other" / "first.wav").native());
    EXPECT_EQ(app().project.samples[2]->name, "first");  // no new name
}

TEST_F(Actions, MoveHereOntoASameNamedFileSkipsIt) {
    // The other length makes the two files differ, so an overwrite in either direction shows in
    // the byte comparison below.
    write_test_wav(drive() / "Other" / "third.wav", 999);
    const std::string here = test_support::read_whole_file(drive() / "Load" / "third.wav");
    const std::string there = test_support::read_whole_file(drive() / "Other" / "third.wav");
    open_drive({"Load"});
    tick({"third"});
    run(A::MoveSelected);
    open_drive({"Other"});
    run(A::MoveHere);
    EXPECT_EQ(status(), "0 sample(s) moved");
    EXPECT_EQ(test_support::read_whole_file(drive() / "Load" / "third.wav"), here);
    EXPECT_EQ(test_support::read_whole_file(drive() / "Other" / "third.wav"), there);
    // The list is emptied although nothing was moved: the skip is a finished move, unlike the
    // refusal at the root, which keeps the list.
    EXPECT_TRUE(browser().move_list.empty());
}

TEST_F(Actions, RenameKeepsTheExtensionAndRenamesTheSlots) {
    // The extension is in capitals to show that the rename carries it over as it stands and does
    // not write its own ".wav".
    write_test_wav(drive() / "Kits" / "Kick.WAV");
    write_test_wav(drive() / "Kits" / "Hat.WAV");
    open_drive({"Kits"});
    fill_slot(4, path_of("Kick"));
    tick({"Kick"});
    run(A::Rename);
    EXPECT_EQ(app().screen, Screen::Naming);
    EXPECT_EQ(naming_text(app().name_buffer), "KICK");
    EXPECT_EQ(app().name_buffer.cursor, 0u);
    // The target holds the real path of the file. The buffer shows the name in capitals, so the
    // file could not be found again from the buffer.
    EXPECT_EQ(app().name_target, NameTarget(name_target::RenameFile{(drive() / "Kits" / "Kick.WAV").native()}));
    EXPECT_FALSE(browser().popup_open);

    // The same stem: the path exists already.
    type_name(U"Kick");
    app().naming_key(PanelKind::Yes, false);
    EXPECT_EQ(status(), "Cannot rename to Kick");
    EXPECT_EQ(app().screen, Screen::Samples);
    // Every way out of the naming screen tested here puts the target back to SampleName, or the
    // next name typed would go to this file.
    EXPECT_EQ(app().name_target, NameTarget(name_target::SampleName{}));

    // The name of another file of the folder.
    run(A::Rename);
    type_name(U"Hat");
    app().naming_key(PanelKind::Yes, false);
    EXPECT_EQ(status(), "Cannot rename to Hat");
    EXPECT_TRUE(fs::exists(drive() / "Kits" / "Kick.WAV"));

    // No new tick is needed: a refused rename leaves the file selected.
    run(A::Rename);
    // Spaces around the name are cut off, so the file becomes SNARE.WAV.
    type_name(U"  SNARE ");
    app().naming_key(PanelKind::Yes, false);
    EXPECT_EQ(status(), "Renamed to SNARE");
    EXPECT_EQ(row_texts(), (std::vector<std::string>{"Hat", "SNARE"}));
    EXPECT_TRUE(fs::exists(drive() / "Kits" / "SNARE.WAV"));
    EXPECT_FALSE(fs::exists(drive() / "Kits" / "Kick.WAV"));
    EXPECT_EQ(slot_path(4), (drive() / "Kits" / "SNARE.WAV").native());
    // The slot's name follows a rename, whereas a move changes the path alone.
    EXPECT_EQ(app().project.samples[3]->name, "SNARE");
    EXPECT_TRUE(browser().drive_selection.empty());
    EXPECT_EQ(app().screen, Screen::Samples);

    // A change of letter case alone is a rename on Linux.
    tick({"Hat"});
    run(A::Rename);
    // Nothing is typed here. The buffer opens with HAT, the capitals of Hat, and confirming it as
    // it stands makes the new name.
    app().naming_key(PanelKind::Yes, false);
    EXPECT_EQ(status(), "Renamed to HAT");
    EXPECT_TRUE(fs::exists(drive() / "Kits" / "HAT.WAV"));
    EXPECT_FALSE(fs::exists(drive() / "Kits" / "Hat.WAV"));
}

TEST_F(Actions, ANameThatIsNotUtf8LoadsMovesRenamesAndDeletes) {
    // The byte FC cannot occur in UTF-8, but a Linux file name may hold it. Paths therefore have
    // to be carried as raw bytes, and text made from them is for display alone.
    const fs::path odd = drive() / "Odd" / "d\xFCnn.wav";
    write_test_wav(odd);
    write_test_wav(drive() / "Odd" / "s\xF6rt" / "in.wav");
    // Sorts ahead of the odd folder and puts that one on row 1, so that coming back onto it
    // differs from a cursor that was merely reset to 0.
    fs::create_directories(drive() / "Odd" / "a");
    open_drive({"Odd"});
    // The three bytes EF BF BD are U+FFFD, the replacement character, shown for the byte that is
    // no text. Folders come first, in brackets. The steps below rely on these rows, hence ASSERT.
    ASSERT_EQ(row_texts(), (std::vector<std::string>{"[a]", "[s\xEF\xBF\xBDrt]", "d\xEF\xBF\xBDnn"}));
    // Its folder opens, and NO comes back onto it.
    browser().list_cursor = 1;
    key(PanelKind::Yes);
    EXPECT_EQ(browser().folder, (std::vector<std::string>{"Odd", "s\xF6rt"}));
    EXPECT_EQ(row_texts(), std::vector<std::string>{"in"});
    key(PanelKind::No);
    EXPECT_EQ(browser().list_cursor, 1u);
    tick({"d\xEF\xBF\xBDnn"});
    run(A::LoadToProject);
    // The row was ticked by its display text, yet the slot must hold the original byte, or the
    // file could not be opened again.
    EXPECT_EQ(slot_path(1), odd.native());

    tick({"d\xEF\xBF\xBDnn"});
    run(A::MoveSelected);
    open_drive({"Other"});
    run(A::MoveHere);
    EXPECT_EQ(status(), "1 sample(s) moved");
    const fs::path moved = drive() / "Other" / "d\xFCnn.wav";
    EXPECT_EQ(slot_path(1), moved.native());

    tick({"d\xEF\xBF\xBDnn"});
    run(A::Rename);
    EXPECT_EQ(naming_text(app().name_buffer), "D\xEF\xBF\xBDNN");
    type_name(U"DUNN");
    app().naming_key(PanelKind::Yes, false);
    EXPECT_EQ(status(), "Renamed to DUNN");
    EXPECT_EQ(slot_path(1), (drive() / "Other" / "DUNN.wav").native());

    tick({"DUNN"});
    run(A::Delete);
    key(PanelKind::Yes);
    EXPECT_FALSE(fs::exists(drive() / "Other" / "DUNN.wav"));
}

TEST_F(Actions, DeleteAsksAndSkipsFactorySamples) {
    open_drive({"Load"});
    fill_slot(2, path_of("first"));
    tick({"first", "third"});
    run(A::Delete);
    EXPECT_EQ(browser().confirm, (SamplesConfirm{SamplesConfirm::Kind::Delete, 2}));
    EXPECT_FALSE(browser().popup_open);
    // A factory sample ticked by the time of the answer is skipped.
    browser().drive_selection.insert("factory:Set/One");
    key(PanelKind::Yes);
    EXPECT_EQ(status(), "2 sample(s) deleted from the +Rivur (loaded copies stay in the project RAM)");
    EXPECT_EQ(row_texts(), (std::vector<std::string>{"fourth", "second"}));
    EXPECT_TRUE(fs::exists(drive() / "FACTORY" / "Set" / "One.wav"));
    // The slot keeps its reference and its sample.
    EXPECT_EQ(slot_path(2), (drive() / "Load" / "first.wav").native());
    EXPECT_TRUE(slot_sample(2));
}

TEST_F(Actions, CreateFolderOpensTheNewFolderOrRefusesAnExistingName) {
    open_drive();
    run(A::CreateFolder);
    EXPECT_EQ(app().screen, Screen::Naming);
    EXPECT_EQ(naming_text(app().name_buffer), "FOLDER");
    EXPECT_EQ(app().name_target, NameTarget(name_target::NewFolder{}));
    type_name(U"LOOPS");
    app().naming_key(PanelKind::Yes, false);
    EXPECT_EQ(app().screen, Screen::Samples);
    // Success opens the new folder at once, ready for an upload or a move.
    EXPECT_EQ(browser().folder, std::vector<std::string>{"LOOPS"});
    EXPECT_TRUE(fs::is_directory(drive() / "LOOPS"));
    EXPECT_TRUE(browser().rows.empty());

    open_drive({"Load"});
    const auto before = row_texts();
    run(A::CreateFolder);
    type_name(U"first.wav");  // a file's name counts as taken
    app().naming_key(PanelKind::Yes, false);
    // The refusal also leaves the naming screen, with folder and rows as they were.
    EXPECT_EQ(status(), "Cannot make the folder first.wav");
    EXPECT_EQ(browser().folder, std::vector<std::string>{"Load"});
    EXPECT_EQ(row_texts(), before);
    EXPECT_EQ(app().screen, Screen::Samples);

    // NO leaves the naming screen and makes nothing.
    run(A::CreateFolder);
    app().naming_key(PanelKind::No, false);
    EXPECT_EQ(app().screen, Screen::Samples);
    // FOLDER is the text the buffer starts with, so it is the name a wrongly confirmed NO would
    // have created.
    EXPECT_FALSE(fs::exists(drive() / "Load" / "FOLDER"));
    EXPECT_EQ(app().name_target, NameTarget(name_target::SampleName{}));
}

TEST_F(Actions, EveryWriteIntoFactoryIsRefused) {
    struct Case {
        std::vector<std::string> folder;
        bool tick_factory_file;
        A action;
    };
    // UPLOAD HERE is among the cases although this rig has no MIDI input: the write protection has
    // to be checked first, or another message would appear.
    const std::vector<Case> cases{
        {{"FACTORY", "Set"}, true, A::MoveSelected}, {{"FACTORY", "Set"}, true, A::Rename},
        {{"FACTORY", "Set"}, true, A::Delete},       {{"FACTORY", "Set"}, false, A::CreateFolder},
        {{"FACTORY", "Set"}, false, A::UploadHere},  {{"FACTORY"}, false, A::MoveHere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sample_action_labels(c.action, 0));
        browser() = SamplesBrowser{};
        // MOVE HERE is offered only while something waits to be moved. The file named here must
        // still be at the root after the last case.
        browser().move_list = {(drive() / "root.wav").native()};
        open_drive(c.folder);
        if (c.tick_factory_file) tick({"One"});
        run(c.action);
        EXPECT_EQ(status(), "FACTORY is write protected");
        // The refusal comes before any question, naming screen or reception starts, and the pop-up
        // stays for another choice.
        EXPECT_TRUE(browser().popup_open);
        EXPECT_EQ(app().screen, Screen::Samples);
        EXPECT_EQ(browser().confirm.kind, SamplesConfirm::Kind::None);
        EXPECT_FALSE(browser().upload_folder);
    }
    EXPECT_TRUE(fs::exists(drive() / "root.wav"));
    EXPECT_TRUE(fs::exists(drive() / "FACTORY" / "Set" / "One.wav"));
}

// The rows are a snapshot of the folder, so a file can be gone by the time an action gets to it.
// Load, delete, move and replace must each count or report that and carry on.
TEST_F(Actions, FilesDeletedBehindTheList) {
    open_drive({"Load"});
    fill_slot(9, "/nine.wav");
    const SharedSample nine = slot_sample(9);
    const std::string third = path_of("third");
    const std::string fourth = path_of("fourth");
    tick({"third", "fourth"});
    fs::remove(third);
    fs::remove(fourth);
    fs::create_directory(fourth);  // a folder in the file's place
    run(A::LoadToProject);
    EXPECT_EQ(status(), "0 SAMPLE(S) LOADED TO THE PROJECT; 2 not readable");

    tick({"third", "fourth"});
    run(A::Delete);
    key(PanelKind::Yes);
    EXPECT_EQ(status(), "0 sample(s) deleted from the +Rivur (loaded copies stay in the project RAM)");
    // fs::remove deletes an empty folder as well, so this fails if the delete does not look at
    // what stands at the path.
    EXPECT_TRUE(fs::is_directory(fourth));

    write_test_wav(third);
    open_drive({"Load"});
    tick({"third"});
    run(A::MoveSelected);
    // Removed between MOVE SELECTED and MOVE HERE, while move_list still names it.
    fs::remove(third);
    open_drive({"Other"});
    run(A::MoveHere);
    EXPECT_EQ(status(), "0 sample(s) moved");

    app().open_samples();
    browser().view = SamplesView::Ram;
    browser().ram_cursor = 9;
    run(A::Replace);
    write_test_wav(third);
    open_drive({"Load"});
    browser().replace_slot = 9;
    browser().list_cursor = row_of("third");
    // Removed after the cursor was set on its row: YES goes by the stale list, and the slot must
    // keep both its sample and its path.
    fs::remove(third);
    key(PanelKind::Yes);
    EXPECT_EQ(status(), "This sample cannot be read");
    EXPECT_EQ(slot_sample(9), nine);
    EXPECT_EQ(slot_path(9), "/nine.wav");
}

// UPLOAD HERE with the rig's MIDI input open.
class Upload : public SamplesTest {
protected:
    // Static, because the result goes to the base constructor before the object itself exists.
    static RigOptions with_midi_in() {
        RigOptions o;
        o.settings.midi_in = "Rig MIDI In";
        return o;
    }
    Upload() : SamplesTest(with_midi_in()) {}
};

// The rig of this fixture opens no MIDI input. Unlike the FACTORY refusal, this one closes the
// pop-up, since the remedy lies on another screen.
TEST_F(Actions, UploadHereNeedsAMidiInput) {
    open_drive({"Load"});
    run(A::UploadHere);
    EXPECT_EQ(status(), "UPLOAD HERE: select a MIDI input (SETTINGS > MIDI CONFIG > PORT CONFIG > PC MIDI IN)");
    EXPECT_FALSE(browser().upload_folder);
    EXPECT_FALSE(browser().popup_open);
}

TEST_F(Upload, ADumpNamedLikeAFileOfTheFolderGetsANumberedName) {
    ASSERT_TRUE(app().midi_ports && app().midi_ports->receiver);
    open_drive();
    run(A::UploadHere);
    // Uploading to the root is allowed, although MOVE HERE refuses it.
    EXPECT_EQ(browser().upload_folder, drive());  // the root itself

    write_test_wav(drive() / "Dumps" / "KICK.wav");
    open_drive({"Dumps"});
    app().sds.transfer.emplace();  // a half-received dump is dropped
    run(A::UploadHere);
    EXPECT_EQ(status(), "UPLOAD HERE: send a sample dump (SDS or Extended SDS) to the MIDI input now");
    EXPECT_EQ(browser().upload_folder, drive() / "Dumps");
    EXPECT_FALSE(app().sds.transfer);

    // Name, header (48000 Hz, 16 bits, 2 words) and one data packet.
    rig_.midi(sds_test::name_message(1, "KICK"));
    // The header gives the time between samples in nanoseconds: 1000000000 / 20833 is about 48000.
    // Its length of 2 words matches the two in the packet, so that single packet completes the
    // dump.
    rig_.midi(sds_test::header(1, 16, 20833, 2));
    rig_.midi(sds_test::data_packet(0, 16, {0x8000, 0x9000}));
    rig_.frame();
    EXPECT_EQ(status(), "UPLOAD HERE: KICK_2 saved");
    EXPECT_TRUE(fs::exists(drive() / "Dumps" / "KICK.wav"));
    EXPECT_TRUE(fs::exists(drive() / "Dumps" / "KICK_2.wav"));
    EXPECT_EQ(row_texts(), (std::vector<std::string>{"KICK", "KICK_2"}));
    EXPECT_FALSE(browser().upload_folder);  // the reception has ended
}

}  // namespace
}  // namespace quill::samples_test
