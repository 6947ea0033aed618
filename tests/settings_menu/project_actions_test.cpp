// PROJECT, SONG and PATTERN in SETTINGS with real slot files: loading,
// creating, saving, clearing, deleting, protecting and renaming project slots;
// the pool purge; songs and pattern parts moved to and from the project file;
// FUNC + SETTINGS.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "params/param_defs.hpp"
#include "settings_menu/menu_rig.hpp"
#include "util/utf8.hpp"

namespace quill {
namespace {

using test_support::MenuRig;
using test_support::read_whole_file;

// Fills the name buffer as an opener does.
void type_name(App& app, std::string_view text) {
    // Starts from an empty buffer, so the text replaces the name that the opener offered and is
    // not added to it.
    app.name_buffer = NameBuffer{};
    for (std::size_t pos = 0; pos < text.size();) {
        // One entry for each character and not for each byte: a sharp s takes two bytes but gives
        // one entry. The position moves on by the length decoded, which has to be at least 1 for
        // the loop to end.
        const Utf8Char c = utf8_decode(text, pos);
        app.name_buffer.chars.push_back(c.c);
        pos += c.len;
    }
}

// The name as it is on disk, whatever the App holds in memory. A file that fails to load gives a
// text that no test expects, so the comparison fails with a readable message.
std::string file_name_of(std::size_t slot) {
    Result<Project> p = load_project_slot(slot);
    return p ? p->name : "(unreadable)";
}

// False also for a slot that does not load.
bool file_protected(std::size_t slot) {
    Result<Project> p = load_project_slot(slot);
    return p && p->protected_;
}

// Rows of the LOAD list are not slot numbers: with slots 002 and 009 used, row 0 is 002, row 1 is
// 009 and row 2 creates a new project. The first YES asks and the second one carries it out.
TEST(ProjectSlots, LoadListAndCreateNew) {
    MenuRig rig;
    App& app = rig.app();
    rig.put_slot(1, "two");
    Project nine = Project::create();
    nine.name = "nine";
    // A sample whose file does not exist. The project loads all the same, and the missing file is
    // counted in the message.
    nine.samples = {SampleRef{"gone", (rig.data_dir() / "gone.wav").string()}};
    ASSERT_TRUE(save_project_file(project_slot_path(8), nine).ok());

    rig.walk({0, 0, 0});
    EXPECT_EQ(rig.page().rows.size(), 3u);
    rig.yes();
    EXPECT_EQ(rig.prompt(), "LOAD PROJECT 002? UNSAVED CHANGES ARE LOST");
    rig.no();
    // NO left the cursor on row 0, so this reaches the last row, the new project; one step back is
    // then slot 009.
    rig.knob(2);
    rig.yes();
    EXPECT_EQ(rig.prompt(), "CREATE A NEW PROJECT? UNSAVED CHANGES ARE LOST");
    rig.no();
    rig.knob(-1);
    rig.yes();
    EXPECT_EQ(rig.prompt(), "LOAD PROJECT 009? UNSAVED CHANGES ARE LOST");
    rig.yes();
    EXPECT_EQ(app.project.name, "nine");
    EXPECT_EQ(app.project_path, project_slot_path(8));
    EXPECT_EQ(app.screen, Screen::Main);
    EXPECT_TRUE(app.settings_menu.path.empty());
    EXPECT_EQ(rig.status(), "Project loaded; 1 sample file(s) not found");
    // Loading also takes the patterns over as the saved state, so right after it there is no
    // difference between the two.
    EXPECT_EQ(app.saved_patterns, app.project.patterns);

    rig.walk({0, 0, 0});
    rig.yes();
    rig.yes();
    EXPECT_EQ(rig.status(), "Project 002 loaded");
    rig.walk({0, 0, 2});
    rig.yes();
    rig.yes();
    EXPECT_EQ(rig.status(), "New project");
    // A new project has no file until it is saved to a slot.
    EXPECT_FALSE(app.project_path);
    EXPECT_EQ(app.project.name, "");
    EXPECT_EQ(app.screen, Screen::Main);
}

// Slot files written behind the program's back and too large to read in a
// frame: the slot list, STORAGE and SAVE PROJECT AS open in the frame that
// takes the summaries over from the reading beside the interface. Until then
// the screen stays as it was, and the keys and knob turns pressed meanwhile
// act after the opening, in order.
TEST(ProjectSlots, LargeFilesNotReadYetAreReadBesideTheInterface) {
    namespace fs = std::filesystem;
    MenuRig rig;
    App& app = rig.app();
    // Waits up to 30 seconds (3000 times 10 ms). The start-up reading has to be over before the
    // files below are written, or it could pick them up and there would be nothing left to wait
    // for.
    for (int i = 0; i < 3000 && app.slot_reading.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(app.slot_reading.running());  // the reading at start-up found no files
    // Writes the file directly, past the App's own saving. The padding is 3 * 2^19 = 1572864
    // characters; the name comes after it, so it is reached only by reading through the whole
    // text.
    const auto write_large = [](std::size_t slot, const std::string& name) {
        fs::create_directories(project_slot_path(slot).parent_path());
        std::ofstream(project_slot_path(slot))
            << R"({"pad":")" << std::string(std::size_t{3} << 19, 'x') << R"(","name":")" << name << R"("})";
    };
    write_large(3, "BIG");
    write_large(6, "HUGE");
    rig.put_slot(0, "small");
    // Runs frames until the opening no longer waits. The frames are needed, not just the time,
    // since a frame is what takes the finished reading over. Gives up after about 30 seconds.
    const auto settle = [&] {
        for (int i = 0; i < 3000 && app.slot_list_wait; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            rig.frame();
        }
        ASSERT_FALSE(app.slot_list_wait);
    };

    rig.walk({0, 0});
    rig.yes();  // LOAD
    // The panel's input waits for the list.
    rig.turn(LEVEL_KNOB, 1);
    rig.tap(PanelKind::Down);
    rig.tap(PanelKind::Yes);
    EXPECT_EQ(rig.top_id(), menu_id::PROJECT);
    EXPECT_EQ(rig.top().cursor, 0u);
    EXPECT_EQ(rig.prompt(), "(none)");
    settle();
    ASSERT_EQ(rig.top_id(), menu_id::SLOT_LIST);
    // The list holds what a direct reading of the folder gives, and it is indexed by slot from 0,
    // so entry 6 is slot 007.
    EXPECT_EQ(app.settings_menu.slots, read_slot_list());
    EXPECT_EQ(app.settings_menu.slots[6].name, "HUGE");
    EXPECT_EQ(rig.prompt(), "LOAD PROJECT 007? UNSAVED CHANGES ARE LOST");  // row 2 of the used slots

    // Changed again: STORAGE counts the slots once they are read.
    rig.no();
    write_large(6, "HUGER");
    write_large(9, "MORE");
    rig.walk({7, 3});
    rig.yes();
    // Still on SYSTEM: STORAGE needs the same summaries and opens after the rewritten slots have
    // been read.
    EXPECT_EQ(rig.top_id(), menu_id::SYSTEM);
    settle();
    ASSERT_EQ(rig.top_id(), menu_id::STORAGE);
    ASSERT_TRUE(app.storage_cache.figures);
    // Slots 001, 004, 007 and 010.
    EXPECT_EQ(app.storage_cache.figures->projects, 4u);

    // FUNC + SETTINGS without a slot: SAVE PROJECT AS, then its message.
    write_large(9, "MOST");
    app.project_path.reset();
    rig.settings(true);
    EXPECT_EQ(rig.top_id(), menu_id::PROJECT);
    const std::string no_slot_yet = "The project has no slot yet: pick one (SAVE PROJECT AS)";
    // The message belongs to the opened list, so it must not appear while the list is still waited
    // for.
    EXPECT_NE(app.status_message.value_or(""), no_slot_yet);
    settle();
    EXPECT_EQ(rig.top_id(), menu_id::SLOT_LIST);
    // The slot list is one page for several uses; its sub tells that this one is SAVE PROJECT AS.
    EXPECT_EQ(rig.top().sub, SLOT_LIST_SAVE_AS);
    EXPECT_EQ(app.settings_menu.slots[9].name, "MOST");
    EXPECT_EQ(app.status_message.value_or(""), no_slot_yet);

    // Leaving the menu meanwhile ends the opening.
    write_large(9, "LEFT");
    rig.walk({0, 0});
    rig.yes();
    // Closes SETTINGS while the reading still runs. When the summaries arrive, they must not bring
    // the slot list back onto the main screen.
    rig.settings();
    settle();
    EXPECT_EQ(app.screen, Screen::Main);
    EXPECT_TRUE(app.settings_menu.path.empty());
}

TEST(ProjectSlots, SaveAsNamesAndWritesTheSlot) {
    MenuRig rig;
    App& app = rig.app();
    app.project.name = "";
    app.project.pname = "WORKING";
    // The open project's own protection does not stop SAVE AS; what counts is the protection of
    // the slot that is picked. The copy that is written is unprotected, and so is the open project
    // from then on.
    app.project.protected_ = true;
    rig.put_slot(6, "old", true);

    rig.walk({0, 1, 6});
    rig.yes();
    EXPECT_EQ(rig.status(), "The project slot is write protected");
    EXPECT_EQ(app.screen, Screen::Settings);

    // From slot 007 to slot 005. The naming target carries the slot's index, 4, so the later step
    // knows where to write, and a project without a name is offered as UNTITLED.
    rig.knob(-2);
    rig.yes();
    ASSERT_EQ(app.screen, Screen::Naming);
    EXPECT_EQ(naming_text(app.name_buffer), "UNTITLED");
    EXPECT_EQ(app.name_target, NameTarget(name_target::Setting{SettingKind::ProjectName, 4}));
    type_name(app, " live set ");
    app.rename_from_settings();
    // rename_from_settings is called on the App and not through a key of the rig, so the file work
    // it starts has to be settled here before the results are read.
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(rig.status(), "Project saved to slot 005");
    EXPECT_EQ(app.screen, Screen::Settings);
    // The target goes back to its resting value once the name has been used.
    EXPECT_EQ(app.name_target, NameTarget(name_target::SampleName{}));
    EXPECT_EQ(app.project_path, project_slot_path(4));
    EXPECT_FALSE(app.project.protected_);  // saved unprotected
    Result<Project> written = load_project_slot(4);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written->name, "live set");
    // The working pattern's name is stored in the list of patterns on saving, so the file has
    // WORKING under its current pattern too.
    EXPECT_EQ(written->patterns[written->current].name, "WORKING");
    // The > sign marks the slot of the open project, and the label shows the name in capitals.
    EXPECT_EQ(rig.page().rows[4].label, ">005 LIVE SET");

    // A readable slot is written over without a question.
    app.project.name = "second";
    rig.yes();
    type_name(app, "second");
    app.rename_from_settings();
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(file_name_of(4), "second");
}

TEST(ProjectSlots, SaveAsKeepsAFileThatDoesNotRead) {
    MenuRig rig;
    App& app = rig.app();
    const auto slot = project_slot_path(2);
    std::filesystem::create_directories(slot.parent_path());
    // Two ways of not being readable: text that is not JSON, and bytes that are not UTF-8. The
    // second round writes over the good file that the first one saved, so there is again something
    // to set aside.
    for (const char* garbage : {"{ not json", "\xff\xfe"}) {
        {
            std::ofstream(slot, std::ios::binary) << garbage;
        }
        app.project_path.reset();
        rig.walk({0, 1, 2});
        // A file that does not read is listed like an empty slot, so the list does not tell that
        // there is something to lose. Saving there moves the file aside first.
        EXPECT_EQ(rig.page().rows[2].label, " 003 ----");
        rig.yes();
        type_name(app, "kept");
        app.rename_from_settings();
        ASSERT_TRUE(rig.settle_files());
        EXPECT_EQ(rig.status(), "Project saved to slot 003");
        EXPECT_EQ(file_name_of(2), "kept");
        rig.settings();
    }
    auto aside = slot;
    // The += changes the path in place, so it is set back to the slot before the next suffix. The
    // second file gets a number because the first name is taken, and both keep their exact bytes.
    EXPECT_EQ(read_whole_file(aside += ".unreadable"), "{ not json");
    aside = slot;
    EXPECT_EQ(read_whole_file(aside += ".unreadable-2"), "\xff\xfe");
}

TEST(ProjectSlots, SlotOperations) {
    MenuRig rig;
    App& app = rig.app();
    rig.put_slot(2, "three");
    rig.put_slot(3, "locked", true);
    app.project.name = "open";
    // Makes slot 003 the open one without loading it: the project in memory is called open, the
    // file three.
    app.project_path = project_slot_path(2);

    const auto manage = [&](int slot) {
        rig.walk({0, 2, slot});
        rig.yes();
    };
    const auto ops = [&] {
        std::string out;
        for (const MenuRow& row : rig.page().rows) out += row.label + "|";
        return out;
    };

    manage(2);
    // PURGE ALL works on the open project, so it is offered for its slot alone. The other used
    // slots below have six rows.
    EXPECT_EQ(ops(), "CLEAR|DELETE|RENAME|LOAD FROM|SAVE TO|TOGGLE|PURGE ALL|");
    manage(9);
    // An empty slot has nothing to clear, delete, rename or load, so its menu is a different,
    // shorter one. The row numbers differ as well: SAVE TO is row 0 here and row 4 on a used slot.
    EXPECT_EQ(ops(), "SAVE TO|INIT NEW|");
    rig.knob(1);
    rig.yes();
    EXPECT_EQ(rig.prompt(), "INIT A NEW PROJECT IN 010?");
    rig.yes();
    EXPECT_EQ(rig.status(), "Project slot 010 is a clean project");
    EXPECT_EQ(file_name_of(9), "UNTITLED");
    EXPECT_EQ(ops(), "CLEAR|DELETE|RENAME|LOAD FROM|SAVE TO|TOGGLE|");  // the list was read afresh

    // A protected slot refuses what would change it.
    manage(3);
    // CLEAR, DELETE, RENAME and SAVE TO. The message is dropped in each round, so it has to come
    // from the row just tried, and the cursor goes to the top first, so the row number is
    // absolute.
    for (int row : {0, 1, 2, 4}) {
        app.status_message.reset();
        rig.knob(-10);
        rig.knob(row);
        rig.yes();
        EXPECT_EQ(rig.status(), "The project slot is write protected") << row;
        EXPECT_EQ(rig.prompt(), "(none)");
    }
    // From row 4 to row 3. Loading does not change the slot, so protection does not stop it.
    rig.knob(-1);  // LOAD FROM
    rig.yes();
    EXPECT_EQ(rig.prompt(), "LOAD PROJECT 004? UNSAVED CHANGES ARE LOST");
    rig.no();

    // SAVE TO asks, then writes the open project there.
    manage(5);
    rig.yes();
    EXPECT_EQ(rig.prompt(), "SAVE THE ACTIVE PROJECT TO 006?");
    rig.yes();
    EXPECT_EQ(rig.status(), "Project saved to slot 006");
    EXPECT_EQ(file_name_of(5), "open");
    // The open project has moved to slot 006. From here on slot 003 is a slot that is not open,
    // which the next step depends on.
    EXPECT_EQ(app.project_path, project_slot_path(5));

    // RENAME of a slot that is not open leaves the open project's name.
    manage(2);
    rig.knob(2);
    rig.yes();
    EXPECT_EQ(naming_text(app.name_buffer), "three");
    type_name(app, "drums");
    app.rename_from_settings();
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(rig.status(), "Renamed to drums");
    EXPECT_EQ(file_name_of(2), "drums");
    EXPECT_EQ(app.project.name, "open");
    EXPECT_EQ(app.screen, Screen::Settings);
    EXPECT_EQ(app.settings_menu.slots[2].name, "drums");

    // ... and of the open one renames the open project too, without a change to save.
    manage(5);
    rig.knob(2);
    rig.yes();
    type_name(app, "renamed");
    // Cleared by hand just before the name is accepted. The new name goes into the file and the
    // open project alike, so there is no difference left to save and the flag has to stay off.
    app.dirty = false;
    app.rename_from_settings();
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(app.project.name, "renamed");
    EXPECT_FALSE(app.dirty);
}

TEST(ProjectSlots, ClearDeleteAndToggleOfTheOpenSlot) {
    MenuRig rig;
    App& app = rig.app();
    rig.put_slot(6, "mine");
    // Slot 007 is the single used slot, so it is row 0 of the LOAD list.
    rig.walk({0, 0, 0});
    rig.yes();
    rig.yes();
    ASSERT_EQ(app.project_path, project_slot_path(6));
    // An edit that is not in the file, so that the open project and its slot differ.
    app.project.pname = "EDITED";

    // CLEAR keeps the open project and its path; FUNC + SETTINGS writes over the clean file.
    rig.walk({0, 2, 6});
    rig.yes();
    rig.yes();
    EXPECT_EQ(rig.prompt(), "CLEAR PROJECT 007?");
    rig.yes();
    EXPECT_EQ(rig.status(), "Project slot 007 is a clean project");
    EXPECT_EQ(file_name_of(6), "UNTITLED");
    EXPECT_EQ(app.project.name, "mine");
    EXPECT_EQ(app.project_path, project_slot_path(6));
    rig.settings(true);
    EXPECT_EQ(rig.status(), "Project saved to slot 007");
    EXPECT_EQ(file_name_of(6), "mine");
    // Writing over the project's own slot asks nothing.
    EXPECT_EQ(app.settings_menu.confirm, std::nullopt);

    // TOGGLE shows at once in the open project; FUNC + SETTINGS then refuses.
    rig.knob(5);
    rig.yes();
    EXPECT_EQ(rig.status(), "Write protection ON");
    EXPECT_TRUE(file_protected(6));
    EXPECT_TRUE(app.project.protected_);
    EXPECT_EQ(rig.page().rows.size(), 7u);
    const std::string before = rig.slot_bytes(6);
    rig.settings(true);
    // The refusal leaves the page and the cursor on TOGGLE, so the next YES turns the protection
    // off again. TOGGLE is the one change that a protected slot takes, or it could not be
    // unlocked.
    EXPECT_EQ(rig.status(), "The project is write protected (MANAGE PROJECTS > TOGGLE)");
    EXPECT_EQ(rig.slot_bytes(6), before);
    rig.yes();
    EXPECT_EQ(rig.status(), "Write protection OFF");
    EXPECT_FALSE(app.project.protected_);

    // DELETE leaves the project without a file; FUNC + SETTINGS then opens SAVE AS.
    rig.knob(-10);
    rig.knob(1);
    rig.yes();
    EXPECT_EQ(rig.prompt(), "DELETE PROJECT 007?");
    rig.yes();
    EXPECT_EQ(rig.status(), "Project 007 deleted");
    EXPECT_FALSE(std::filesystem::exists(project_slot_path(6)));
    EXPECT_FALSE(app.project_path);
    // The operations of the deleted slot are closed, as they no longer fit an empty slot.
    EXPECT_EQ(rig.top_id(), 2);  // back to the MANAGE list
    EXPECT_EQ(rig.page().rows[6].label, " 007 ----");
    rig.settings();
    rig.settings(true);
    EXPECT_EQ(rig.status(), "The project has no slot yet: pick one (SAVE PROJECT AS)");
    EXPECT_EQ(app.screen, Screen::Settings);
    // Compared by id and sub this time: {2, 1} is the slot list in its SAVE PROJECT AS form.
    std::vector<std::pair<int, int>> path;
    for (const MenuPos& p : app.settings_menu.path) path.emplace_back(p.id, p.sub);
    EXPECT_EQ(path, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}}));
    // The pages above the list are laid out as if walked by hand, with PROJECT on its row SAVE
    // PROJECT AS, so that NO leads back to that row.
    EXPECT_EQ(app.settings_menu.path[1].cursor, 1u);
}

TEST(ProjectSlots, FuncSettingsSavesOrRefuses) {
    MenuRig rig;
    App& app = rig.app();
    rig.put_slot(6, "seven");
    rig.walk({0, 0, 0});
    rig.yes();
    rig.yes();
    app.project.pname = "CHANGED";
    // Emptied so that a filled list afterwards can only come from the saving, which reads the 128
    // slots again.
    app.settings_menu.slots.clear();
    rig.settings(true);
    EXPECT_EQ(rig.status(), "Project saved to slot 007");
    EXPECT_EQ(rig.prompt(), "(none)");
    // FUNC + SETTINGS saves from the main screen and does not open the menu when the project has a
    // slot.
    EXPECT_EQ(app.screen, Screen::Main);
    Result<Project> file = load_project_slot(6);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file->pname, "CHANGED");
    EXPECT_EQ(app.settings_menu.slots.size(), 128u);  // read afresh

    // A file that is no slot is saved to itself, unless protected.
    const auto own = rig.data_dir() / "own.quillbeat.json";
    // Any path may be the project's file. The message then names the path, as there is no slot
    // number to show.
    app.project_path = own;
    rig.settings(true);
    EXPECT_EQ(rig.status(), "Saved " + own.string());
    EXPECT_TRUE(std::filesystem::exists(own));
    app.project.protected_ = true;
    const std::string before = read_whole_file(own);
    app.project.pname = "AGAIN";
    rig.settings(true);
    EXPECT_EQ(rig.status(), "The project is write protected (MANAGE PROJECTS > TOGGLE)");
    EXPECT_EQ(read_whole_file(own), before);
}

// A sample number counts from 1 and is used by a track or by a step's lock. Samples 2 and 4 are
// used, so 1, 3 and 5 go, which makes the 3 in the message.
TEST(ProjectSlots, PurgeAllFreesTheSlotsNothingUses) {
    MenuRig rig;
    App& app = rig.app();
    Project p = Project::create();
    for (int i = 1; i <= 5; ++i) p.samples.push_back(SampleRef{"s" + std::to_string(i), "s.wav"});
    p.samples[4]->path = "pool.wav";
    p.tracks[0].values[pid::SAMP] = 2;
    // The lock sits in a pattern that is not the working one, so the search has to go through the
    // stored patterns as well as the working tracks.
    p.patterns.edit(9).tracks[3].steps[0].set_lock(pid::SAMP, 4);
    Preset preset;
    // The preset has the path of sample 5, but it does not keep it: the pool is emptied before the
    // unused samples are looked for.
    preset.sample = SampleRef{"pool", "pool.wav"};  // slot 5 only through the pool, which goes first
    p.pool[3] = preset;
    ASSERT_TRUE(save_project_file(project_slot_path(0), p).ok());
    rig.walk({0, 0, 0});
    rig.yes();
    rig.yes();
    // The sample files do not exist, so buffers are put in by hand. Without them the checks for
    // freed buffers below would hold even if nothing was freed.
    for (auto& s : app.sample_buffers) s = std::make_shared<const SampleData>();
    ASSERT_EQ(app.sample_buffers.size(), 5u);

    rig.walk({0, 2, 0});
    rig.yes();
    rig.knob(6);
    rig.yes();
    EXPECT_EQ(rig.prompt(), "PURGE THE POOL AND THE UNUSED SAMPLES?");
    app.dirty = false;
    rig.yes();
    EXPECT_EQ(rig.status(), "Pool purged, 3 unused sample(s) unloaded");
    EXPECT_TRUE(app.dirty);
    EXPECT_TRUE(std::all_of(app.project.pool.begin(), app.project.pool.end(), [](const auto& e) { return !e; }));
    ASSERT_EQ(app.project.samples.size(), 4u);  // the empty end is trimmed
    // Unused samples in the middle become empty entries and are not closed up, because tracks and
    // locks refer to samples by number: closing the gap at 1 would make the track's 2 point at the
    // next sample.
    EXPECT_FALSE(app.project.samples[0]);
    EXPECT_TRUE(app.project.samples[1]);
    EXPECT_FALSE(app.project.samples[2]);
    EXPECT_TRUE(app.project.samples[3]);
    EXPECT_FALSE(app.sample_buffers[0]);
    EXPECT_TRUE(app.sample_buffers[1]);
    EXPECT_FALSE(app.sample_buffers[4]);
    EXPECT_EQ(rig.top_id(), 3);

    // With no samples at all the pool is still purged and the count is 0. The cursor has stayed on
    // PURGE ALL, so one YES asks and the next confirms.
    app.project.samples.clear();
    app.project.pool[0] = preset;
    rig.yes();
    rig.yes();
    EXPECT_EQ(rig.status(), "Pool purged, 0 unused sample(s) unloaded");
    EXPECT_FALSE(app.project.pool[0]);
}

// The result looked at is the project file for SAVE and the open project for CLEAR and RELOAD. KIT
// DATA decides the sound and SEQUENCE DATA the steps, so the two flags tell which half was
// replaced.
struct PartCase {
    std::uint8_t operation;  // 0 CLEAR, 1 SAVE, 2 RELOAD
    std::uint8_t part;       // 0 WHOLE PATTERN, 1 KIT DATA, 2 SEQUENCE DATA
    const char* prompt;
    const char* status;
    bool sound_is_working;   // the result has the working sound (else the file's, or the default's)
    bool step_is_working;    // the result has the working step (else the file's, or none)
};

TEST(PatternParts, ClearSaveAndReloadEachPart) {
    // Different numbers for the file and the open project, so the level found tells where the
    // sound came from.
    constexpr std::int16_t FILE_LEVEL = 10, WORKING_LEVEL = 99;
    const std::int16_t default_level = Pattern{}.tracks[0].values[pid::LEV];
    // For example SAVE KIT DATA: the file gets the working level 99 but keeps its own steps, so
    // step 4 stays off there. RELOAD KIT DATA is the mirror image: the open project gets level 10
    // back and keeps its step.
    const PartCase cases[] = {
        {0, 0, "CLEAR WHOLE PATTERN?", "WHOLE PATTERN cleared", false, false},
        {0, 1, "CLEAR KIT DATA?", "KIT DATA cleared", false, true},
        {0, 2, "CLEAR SEQUENCE DATA?", "SEQUENCE DATA cleared", true, false},
        {1, 0, "SAVE WHOLE PATTERN?", "WHOLE PATTERN saved to the project", true, true},
        {1, 1, "SAVE KIT DATA?", "KIT DATA saved to the project", true, false},
        {1, 2, "SAVE SEQUENCE DATA?", "SEQUENCE DATA saved to the project", false, true},
        {2, 0, "RELOAD WHOLE PATTERN?", "WHOLE PATTERN reloaded from the project", false, false},
        {2, 1, "RELOAD KIT DATA?", "KIT DATA reloaded from the project", false, true},
        {2, 2, "RELOAD SEQUENCE DATA?", "SEQUENCE DATA reloaded from the project", true, false},
    };
    for (const PartCase& c : cases) {
        SCOPED_TRACE(c.prompt);
        MenuRig rig;
        App& app = rig.app();
        Project file = Project::create();
        // The tracks of a project are its working copy of the current pattern. The level is set in
        // pattern 21 (index 20) and stored back to the list, so the file agrees with itself before
        // the test.
        file.switch_pattern(20);
        file.tracks[0].values[pid::LEV] = FILE_LEVEL;
        file.store_pattern();
        ASSERT_TRUE(save_project_file(project_slot_path(0), file).ok());
        rig.walk({0, 0, 0});
        rig.yes();
        rig.yes();
        // Changes made after loading, so the file has neither of them.
        app.project.tracks[0].values[pid::LEV] = WORKING_LEVEL;
        app.project.tracks[0].steps[3].on = true;
        const std::string file_before = rig.slot_bytes(0);

        // Row 0 of PATTERN is RENAME, so the operation is shifted by one: CLEAR is row 1, SAVE row
        // 2 and RELOAD row 3.
        rig.walk({2, 1 + c.operation, c.part});
        rig.yes();
        EXPECT_EQ(rig.prompt(), c.prompt);
        rig.yes();
        EXPECT_EQ(rig.status(), c.status);
        EXPECT_EQ(rig.top_id(), 6);  // back to PATTERN

        // What the replaced half is expected to hold: a new pattern's level after CLEAR, the
        // file's after SAVE and RELOAD.
        const std::int16_t other_level = c.operation == 0 ? default_level : FILE_LEVEL;
        const Track* result = &app.project.tracks[0];
        Result<Project> after = load_project_slot(0);
        ASSERT_TRUE(after.ok());
        if (c.operation == 1) {
            result = &after->tracks[0];  // the file's working pattern (pattern 21 is current there)
            // Saving a part has to reach three places that must agree: the file's working tracks,
            // its stored pattern 21 and the App's record of what is saved.
            EXPECT_EQ(after->patterns[20].tracks[0], *result);
            EXPECT_EQ(app.saved_patterns[20].tracks[0], *result);
            EXPECT_EQ(app.project.tracks[0].values[pid::LEV], WORKING_LEVEL);  // the open project stays
        } else if (c.operation == 2) {
            // Reloading reads the file and must leave its bytes as they were.
            EXPECT_EQ(rig.slot_bytes(0), file_before);
        }
        EXPECT_EQ(result->values[pid::LEV], c.sound_is_working ? WORKING_LEVEL : other_level);
        EXPECT_EQ(result->steps[3].on, c.step_is_working);
    }

    MenuRig rig;
    rig.app().project_path.reset();
    // SAVE and RELOAD need a project file and stop before asking. CLEAR works without one, so it
    // is not tried here.
    for (int operation : {1, 2}) {
        rig.walk({2, 1 + operation, 0});
        rig.yes();
        EXPECT_EQ(rig.status(), "You must save the project at least once first (manual 14.3.3)");
        EXPECT_EQ(rig.prompt(), "(none)");
    }
}

TEST(Songs, RenameClearLoadAndSaveToTheProject) {
    MenuRig rig;
    App& app = rig.app();
    Project file = Project::create();
    // Song 3 of the file differs from the active song in name, length and end, which makes a
    // partial copy show up in the comparison further down.
    file.songs[2].name = "chorus";
    file.songs[2].rows.resize(3);
    file.songs[2].end_loop = false;
    ASSERT_TRUE(save_project_file(project_slot_path(0), file).ok());
    rig.walk({0, 0, 0});
    rig.yes();
    rig.yes();
    app.project.songs[0].name = "intro";
    app.project.songs[0].rows.resize(5);

    rig.walk({1, 0});
    rig.yes();
    ASSERT_EQ(app.screen, Screen::Naming);
    EXPECT_EQ(naming_text(app.name_buffer), "intro");
    type_name(app, "verse");
    app.dirty = false;
    app.rename_from_settings();
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(app.project.songs[0].name, "verse");
    EXPECT_TRUE(app.dirty);
    EXPECT_EQ(app.screen, Screen::Settings);

    rig.knob(1);
    rig.yes();
    EXPECT_EQ(rig.prompt(), "CLEAR SONG 1?");
    rig.yes();
    EXPECT_EQ(rig.status(), "Song 1 cleared");
    EXPECT_TRUE(app.project.songs[0].rows.empty());
    // CLEAR empties the rows and keeps the name, so the song saved to the file next is an empty
    // one called verse.
    EXPECT_EQ(app.project.songs[0].name, "verse");

    rig.knob(2);  // SAVE TO PROJ
    rig.yes();
    EXPECT_EQ(rig.status(), "Song 1 saved to the project");
    EXPECT_EQ(load_project_slot(0)->songs[0].name, "verse");

    // From SAVE TO PROJ on row 3 back to LOAD on row 2. Its list shows the songs of the project
    // file, not those in memory.
    rig.knob(-1);  // LOAD
    rig.yes();
    EXPECT_EQ(rig.page().rows[2].label, "S03 CHORUS");
    rig.knob(2);
    rig.yes();
    EXPECT_EQ(rig.prompt(), "LOAD SONG 3 INTO THE ACTIVE SONG?");
    rig.yes();
    EXPECT_EQ(rig.status(), "Song 3 loaded into song 1");
    // The whole song is copied, the name included, so verse is gone after loading.
    EXPECT_EQ(app.project.songs[0], file.songs[2]);
    EXPECT_EQ(rig.top_id(), 4);
    EXPECT_EQ(rig.top().cursor, 2u);

    app.project_path.reset();
    // From LOAD to SAVE TO PROJ, which needs a project file just as LOAD does.
    rig.knob(1);
    rig.yes();
    EXPECT_EQ(rig.status(), "Save the project first (SAVE PROJECT AS)");
}

TEST(Naming, SettingTargetsYesAndNo) {
    MenuRig rig;
    App& app = rig.app();
    // Sets the naming screen up by hand, without the page that normally opens it.
    app.screen = Screen::Naming;
    app.name_target = name_target::Setting{SettingKind::TrackName, 3};
    // Blanks at both ends are cut off, so nothing is left. The screen and the target stay as they
    // are, and the name can be typed again.
    type_name(app, "   ");
    app.rename_from_settings();
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(rig.status(), "The name is empty");
    EXPECT_EQ(app.screen, Screen::Naming);
    EXPECT_EQ(app.name_target, NameTarget(name_target::Setting{SettingKind::TrackName, 3}));

    type_name(app, " Kick\u00df ");
    app.rename_from_settings();
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(rig.status(), "Track 4 renamed to Kick\u00df");
    EXPECT_EQ(app.project.tracks[3].name, "Kick\u00df");
    // The kind of the target decides where accepting leads: a track name goes back to Setup, the
    // names opened from SETTINGS go back there.
    EXPECT_EQ(app.screen, Screen::Setup);

    rig.walk({2, 0});
    rig.yes();
    EXPECT_EQ(app.name_target, NameTarget(name_target::Setting{SettingKind::PatternName, app.project.current}));
    type_name(app, "fill");
    app.rename_from_settings();
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(app.project.pname, "fill");
    EXPECT_EQ(app.screen, Screen::Settings);

    // Leaving without accepting follows the same rule for the screen and puts the target back to
    // its resting value.
    for (const auto& [kind, screen] : {std::pair{SettingKind::TrackName, Screen::Setup},
                                       std::pair{SettingKind::SongName, Screen::Settings}}) {
        app.screen = Screen::Naming;
        app.name_target = name_target::Setting{kind, 0};
        app.leave_naming();
        EXPECT_EQ(app.screen, screen);
        EXPECT_EQ(app.name_target, NameTarget(name_target::SampleName{}));
    }
    // Other targets are not this menu's.
    app.screen = Screen::Naming;
    // Both calls have to ignore a target that is not a Setting, so the naming screen stays open
    // for whoever opened it.
    app.name_target = name_target::Search{};
    app.leave_naming();
    app.rename_from_settings();
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(app.screen, Screen::Naming);
}

}  // namespace
}  // namespace quill
