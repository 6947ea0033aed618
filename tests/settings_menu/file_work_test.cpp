// Project files read and written beside the interface: the frame of the key
// neither reads nor writes the file (the work beside it is held back by a
// gate here), the screen stays as it was, the SETTINGS keys pressed meanwhile
// wait, and the frame that takes the work over gives the project, the
// message and the file bytes that the key gave when it did the work itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "settings_menu/menu_rig.hpp"
#include "support/gate.hpp"

namespace quill {
namespace {

using test_support::Gate;
using test_support::MenuRig;
using test_support::read_whole_file;

// Holds the work beside the interface until released (and at the latest
// when it goes).
class HeldFiles {
public:
    explicit HeldFiles(App& app) {
        app.file_work.post(
            [gate = gate_]() -> App::FileFinish {
                gate->wait();
                return {};
            },
            App::status_failure("held: "));
    }
    ~HeldFiles() { release(); }
    void release() { gate_->release(); }

private:
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

// YES on the confirmation, as settings_key answers it (the key itself would
// wait for the work held).
void confirm_yes(App& app) {
    ASSERT_TRUE(app.settings_menu.confirm);
    const ConfirmAction action = app.settings_menu.confirm->action;
    app.settings_menu.confirm.reset();
    app.run_confirmed_action(action);
}

// The bytes save_project_file writes for `project`.
std::string bytes_of(const Project& project, const std::filesystem::path& scratch) {
    EXPECT_TRUE(save_project_file(scratch, project).ok());
    return read_whole_file(scratch);
}

TEST(FileWork, LoadTakesTheProjectOverInALaterFrame) {
    MenuRig rig;
    App& app = rig.app();
    Project four = Project::create();
    four.name = "four";
    four.pname = "STORED";
    ASSERT_TRUE(save_project_file(project_slot_path(3), four).ok());
    const std::string open_name = app.project.name;
    rig.walk({0, 0, 0});
    rig.yes();
    ASSERT_EQ(rig.prompt(), "LOAD PROJECT 004? UNSAVED CHANGES ARE LOST");
    const std::string status = rig.status();

    HeldFiles held(app);
    confirm_yes(app);
    for (int i = 0; i < 3; ++i) rig.frame();
    EXPECT_EQ(app.project.name, open_name);
    EXPECT_EQ(rig.status(), status);
    EXPECT_EQ(app.screen, Screen::Settings);
    EXPECT_EQ(rig.prompt(), "(none)");
    EXPECT_EQ(rig.top_id(), menu_id::SLOT_LIST);
    rig.turn(LEVEL_KNOB, 1);  // waits, then acts on the MAIN screen

    held.release();
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(app.project.name, "four");
    EXPECT_EQ(app.project.pname, "STORED");
    EXPECT_EQ(app.project_path, project_slot_path(3));
    EXPECT_EQ(app.saved_patterns[app.project.current].name, "STORED");  // as loaded
    EXPECT_EQ(app.screen, Screen::Main);
    EXPECT_TRUE(app.settings_menu.path.empty());
    EXPECT_EQ(rig.status(), "Project 004 loaded");
}

TEST(FileWork, SaveWritesTheProjectAsTheKeyFoundIt) {
    MenuRig rig;
    App& app = rig.app();
    app.project.name = "mine";
    app.project.pname = "AT THE KEY";
    app.project.protected_ = true;
    rig.walk({0, 2, 2});
    rig.yes();
    ASSERT_EQ(rig.row_text(), "SAVE TO");
    rig.yes();
    ASSERT_EQ(rig.prompt(), "SAVE THE ACTIVE PROJECT TO 003?");
    Project expected = app.project;
    expected.patterns.set(expected.current, expected.working_pattern());
    expected.protected_ = false;
    const std::string expected_bytes = bytes_of(expected, rig.data_dir() / "expected.json");
    const std::string status = rig.status();

    HeldFiles held(app);
    confirm_yes(app);
    rig.frame();
    EXPECT_FALSE(std::filesystem::exists(project_slot_path(2)));
    EXPECT_EQ(rig.status(), status);
    EXPECT_FALSE(app.project_path);
    // An edit after the key is not in the file; NO waits for the save.
    app.project.pname = "AFTER THE KEY";
    rig.tap(PanelKind::No);
    EXPECT_EQ(rig.top_id(), menu_id::SLOT_OPERATIONS);

    held.release();
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(rig.slot_bytes(2), expected_bytes);
    EXPECT_EQ(rig.status(), "Project saved to slot 003");
    EXPECT_EQ(app.project_path, project_slot_path(2));
    EXPECT_FALSE(app.project.protected_);
    EXPECT_EQ(app.project.pname, "AFTER THE KEY");
    EXPECT_TRUE(app.saved_patterns == expected.patterns);
    EXPECT_TRUE(app.project.patterns == expected.patterns);
    EXPECT_EQ(rig.top_id(), menu_id::SLOT_LIST);  // NO, after the save
    EXPECT_EQ(rig.page().rows[2].label, ">003 MINE");

    // At close the save under way completes before the session's last save.
    app.project.pname = "AT CLOSE";
    app.settings_panel_key(true);
    ASSERT_TRUE(app.finish_file_work_now(std::chrono::seconds(30)));
    EXPECT_EQ(load_project_slot(2)->pname, "AT CLOSE");
    EXPECT_EQ(rig.status(), "Project saved to slot 003");
}

TEST(FileWork, ReadAndRewriteKeepsTheRestOfTheFile) {
    MenuRig rig;
    App& app = rig.app();
    Project file = Project::create();
    file.name = "filed";
    file.pname = "IN THE FILE";
    file.songs[1].name = "KEPT";
    ASSERT_TRUE(save_project_file(project_slot_path(5), file).ok());
    app.project_path = project_slot_path(5);
    app.project.song = 0;
    app.project.songs[0].name = "NEW SONG";
    file.songs[0] = app.project.songs[0];
    const std::string expected_bytes = bytes_of(file, rig.data_dir() / "expected.json");
    const std::string before = rig.slot_bytes(5);
    rig.walk({1, 3});
    const std::string status = rig.status();

    HeldFiles held(app);
    app.settings_action(rig.top(), rig.top().cursor);  // YES on SAVE TO PROJ
    rig.frame();
    EXPECT_EQ(rig.slot_bytes(5), before);
    EXPECT_EQ(rig.status(), status);
    held.release();
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(rig.slot_bytes(5), expected_bytes);
    EXPECT_EQ(rig.status(), "Song 1 saved to the project");

    // TOGGLE of the open slot: the file and the open project, in the later frame.
    rig.walk({0, 2, 5});
    rig.yes();
    rig.knob(5);
    ASSERT_EQ(rig.row_text(), "TOGGLE");
    file.protected_ = true;
    const std::string toggled = bytes_of(file, rig.data_dir() / "expected.json");
    HeldFiles held_again(app);
    app.settings_action(rig.top(), rig.top().cursor);
    rig.frame();
    EXPECT_FALSE(app.project.protected_);
    EXPECT_EQ(rig.slot_bytes(5), expected_bytes);
    held_again.release();
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(rig.slot_bytes(5), toggled);
    EXPECT_TRUE(app.project.protected_);
    EXPECT_EQ(rig.status(), "Write protection ON");
}

}  // namespace
}  // namespace quill
