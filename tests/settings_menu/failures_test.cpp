// Failures of the SETTINGS menu with real files: a full disk, slot files that
// vanish, turn unreadable or appear after the list was shown, and a folder
// where settings.json goes. Each gives its message and loses nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "params/param_defs.hpp"
#include "settings_menu/menu_rig.hpp"
#include "support/file_size_limit.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using test_support::MenuRig;
using test_support::read_whole_file;

// Files written while it lives cannot grow beyond 4 KB, as on a full disk.
class FullDisk : public test_support::FileSizeLimit {
public:
    FullDisk() : FileSizeLimit(4096) { EXPECT_TRUE(ok()); }
};

// The slot's project opened from the LOAD list, then edited.
void open_slot(MenuRig& rig, std::size_t slot) {
    rig.walk({0, 0, 0});
    rig.yes();
    rig.yes();
    ASSERT_EQ(rig.app().project_path, project_slot_path(slot));
    rig.app().project.pname = "EDITED";
    rig.app().project.tracks[0].values[pid::LEV] = 3;
}

TEST(SettingsFailures, FullDiskKeepsTheFileAndTheProject) {
    MenuRig rig;
    App& app = rig.app();
    rig.put_slot(6, "seven");
    open_slot(rig, 6);
    const std::string file_before = rig.slot_bytes(6);
    const Project project_before = app.project;
    const auto saved_before = app.saved_patterns;

    {
        FullDisk full;
        rig.settings(true);
    }
    EXPECT_EQ(rig.status(), "Save failed: File too large");
    EXPECT_EQ(rig.slot_bytes(6), file_before);
    EXPECT_EQ(app.project, project_before);
    EXPECT_EQ(app.saved_patterns, saved_before);

    // Pattern SAVE TO PROJ: the file is read, then cannot be written back.
    rig.walk({2, 2, 0});
    rig.yes();
    {
        FullDisk full;
        rig.yes();
    }
    EXPECT_EQ(rig.status(), "Save failed: File too large");
    EXPECT_EQ(rig.slot_bytes(6), file_before);
    EXPECT_EQ(app.project, project_before);
    EXPECT_EQ(app.saved_patterns, saved_before);

    // A protected project that fails to save elsewhere stays protected.
    app.project.protected_ = true;
    rig.walk({0, 2, 20});
    rig.yes();
    rig.yes();
    EXPECT_EQ(rig.prompt(), "SAVE THE ACTIVE PROJECT TO 021?");
    {
        FullDisk full;
        rig.yes();
    }
    EXPECT_EQ(rig.status(), "Save failed: File too large");
    EXPECT_TRUE(app.project.protected_);
    EXPECT_EQ(app.project_path, project_slot_path(6));
    EXPECT_FALSE(fs::exists(project_slot_path(20)));
    rig.settings(true);
    EXPECT_EQ(rig.status(), "The project is write protected (MANAGE PROJECTS > TOGGLE)");
    EXPECT_EQ(rig.slot_bytes(6), file_before);
}

TEST(SettingsFailures, SlotFilesThatVanishAfterTheList) {
    MenuRig rig;
    App& app = rig.app();
    const std::string open_name = app.project.name;
    const auto vanish = [&] { fs::remove(project_slot_path(2)); };
    const auto starts = [&](const std::string& prefix) {
        EXPECT_TRUE(rig.status().starts_with(prefix)) << rig.status();
        EXPECT_NE(rig.status().find("No such file or directory"), std::string::npos) << rig.status();
    };

    rig.put_slot(2, "three");
    rig.walk({0, 0, 0});
    rig.yes();
    vanish();
    rig.yes();
    starts("Load failed: ");
    EXPECT_EQ(app.project.name, open_name);
    EXPECT_EQ(app.screen, Screen::Settings);

    const auto operation = [&](int row) {
        rig.put_slot(2, "three");
        rig.walk({0, 2, 2});
        rig.yes();
        rig.knob(row);
        rig.yes();
        vanish();
    };
    operation(1);  // DELETE
    rig.yes();
    starts("Delete failed: ");
    EXPECT_EQ(rig.top_id(), 2);

    // TOGGLE runs at once: the file goes while the operations show.
    rig.put_slot(2, "three");
    rig.walk({0, 2, 2});
    rig.yes();
    rig.knob(5);
    vanish();
    rig.yes();
    starts("TOGGLE failed: ");
    EXPECT_EQ(rig.page().rows.size(), 2u);  // the list read afresh: a free slot

    operation(2);  // RENAME
    ASSERT_EQ(app.screen, Screen::Naming);
    app.rename_from_settings();
    ASSERT_TRUE(rig.settle_files());
    starts("Rename failed: ");
    EXPECT_EQ(app.screen, Screen::Settings);
    EXPECT_FALSE(fs::exists(project_slot_path(2)));
}

TEST(SettingsFailures, SlotFilesThatTurnUnreadableOrAppear) {
    MenuRig rig;
    App& app = rig.app();
    rig.put_slot(2, "three");
    rig.walk({0, 0, 0});
    rig.yes();
    { std::ofstream(project_slot_path(2)) << "{\"name\": 5"; }
    const std::string open_name = app.project.name;
    rig.yes();
    EXPECT_TRUE(rig.status().starts_with("Load failed: ")) << rig.status();
    EXPECT_EQ(app.project.name, open_name);
    EXPECT_EQ(read_whole_file(project_slot_path(2)), "{\"name\": 5");

    // SAVE TO and INIT NEW of a slot listed free keep a file that appeared
    // there and does not read.
    for (const int row : {0, 1}) {
        rig.walk({0, 2, 9});
        rig.yes();
        rig.knob(row);
        rig.yes();
        { std::ofstream(project_slot_path(9)) << "garbage " << row; }
        rig.yes();
        fs::path aside = project_slot_path(9);
        aside += row == 0 ? ".unreadable" : ".unreadable-2";
        EXPECT_EQ(read_whole_file(aside), "garbage " + std::to_string(row));
        EXPECT_TRUE(load_project_slot(9).ok());
        fs::remove(project_slot_path(9));
    }
}

TEST(SettingsFailures, SettingsThatCannotBeWrittenStillApply) {
    MenuRig rig;
    fs::remove(settings_path());
    fs::create_directories(settings_path());
    ASSERT_EQ(load(rig.shared().routing_masks), 0x0FFFFF1FFFFFu);
    rig.walk({5, 0});
    rig.yes();
    rig.key(PanelKind::Down);
    rig.app().settings_trig_key(0);
    EXPECT_TRUE(rig.status().starts_with("Settings not saved: ")) << rig.status();
    EXPECT_EQ(load(rig.shared().routing_masks), 0x0FFFFF1EFFFFu);
    EXPECT_EQ(rig.app().settings().main_oth, 0x1E);

    // A hint does not hide the failure.
    rig.walk({5, 4});
    rig.key(PanelKind::Left);
    EXPECT_TRUE(rig.status().starts_with("Settings not saved: ")) << rig.status();
    EXPECT_EQ(rig.app().settings().int_to_main, 0);
}

}  // namespace
}  // namespace quill
