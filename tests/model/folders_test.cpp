/*
 * Checks where the program keeps its data and how it numbers recordings. The fixture points
 * APPDATA at a new temporary folder and clears the projects override, so each test starts from a
 * known environment; the path tests then compare the resulting folders, two of them after changing
 * the variables. The recording tests put files in a folder of their own and ask for the next free
 * name.
 */
#include "model/folders.hpp"

#include "model/data_folder_fixture.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

// Inside namespace quill, testing means quill::testing, where the fixture lives, and not
// GoogleTest's ::testing.
class Folders : public testing::DataFolderTest {};

TEST_F(Folders, TreeUnderAppdata) {
    const fs::path data = root_ / "Quillbeat";
    EXPECT_EQ(settings_dir(), data);
    EXPECT_EQ(drive_root(), data / "drive");
    EXPECT_EQ(recorded_dir(), data / "drive" / "recorded");
    EXPECT_EQ(projects_dir(), data / "drive" / "projects");
    EXPECT_EQ(presets_dir(), data / "drive" / "presets");
    EXPECT_EQ(kits_dir(), data / "drive" / "kits");
    // Beside keymap.json in the data folder, not inside the drive.
    EXPECT_EQ(settings_path(), data / "settings.json");
    // Computing paths creates nothing.
    EXPECT_FALSE(exists_entry(data));
}

// APPDATA wins whenever it is set, even to an empty string. Otherwise XDG_DATA_HOME counts only if
// it is an absolute path; an empty or relative one falls back to HOME/.local/share, and with no
// HOME the base is the working folder.
TEST_F(Folders, DataFolderWithoutAppdataFollowsTheLinuxDataHome) {
    struct Case {
        std::optional<std::string> appdata, xdg, home;
        fs::path expected;
    };
    const std::string r = root_.string();
    const Case cases[] = {
        {r + "/app", r + "/xdg", r + "/home", root_ / "app" / "Quillbeat"},
        {"", r + "/xdg", r + "/home", fs::path("Quillbeat")},  // set but empty: relative
        {std::nullopt, r + "/xdg", r + "/home", root_ / "xdg" / "Quillbeat"},
        {std::nullopt, "", r + "/home", root_ / "home" / ".local" / "share" / "Quillbeat"},
        {std::nullopt, "relative/xdg", r + "/home", root_ / "home" / ".local" / "share" / "Quillbeat"},
        {std::nullopt, std::nullopt, r + "/home", root_ / "home" / ".local" / "share" / "Quillbeat"},
        {std::nullopt, std::nullopt, std::nullopt, fs::path(".") / "Quillbeat"},
    };
    for (const auto& c : cases) {
        set_env("APPDATA", c.appdata);
        set_env("XDG_DATA_HOME", c.xdg);
        set_env("HOME", c.home);
        EXPECT_EQ(settings_dir(), c.expected) << c.expected;
        EXPECT_EQ(settings_path(), c.expected / "settings.json");
        EXPECT_EQ(presets_dir(), c.expected / "drive" / "presets");
    }
}

TEST_F(Folders, ProjectsDirOverrideMovesOnlyTheProjects) {
    const fs::path drive = root_ / "Quillbeat" / "drive";
    struct Case {
        std::optional<std::string> value;
        fs::path expected;
    };
    const Case cases[] = {
        {std::nullopt, drive / "projects"},
        {(root_ / "elsewhere").string(), root_ / "elsewhere"},
        {"", fs::path("")},  // the working folder, used unchanged
        {"rel/dir/", fs::path("rel/dir/")},
    };
    for (const auto& c : cases) {
        set_env("QUILL_PROJECTS_DIR", c.value);
        // native() compares the exact text; path equality would accept a doubled slash as the same
        // path.
        EXPECT_EQ(projects_dir().native(), c.expected.native());
        EXPECT_EQ(presets_dir(), drive / "presets");
        EXPECT_EQ(kits_dir(), drive / "kits");
        EXPECT_EQ(recorded_dir(), drive / "recorded");
        EXPECT_EQ(settings_path(), root_ / "Quillbeat" / "settings.json");
    }
}

TEST_F(Folders, NextRecordingNameTakesTheFirstFreeNumber) {
    const fs::path dir = root_ / "rec";
    EXPECT_EQ(next_recording_name(dir), "REC001");  // missing folder
    fs::create_directories(dir);
    EXPECT_EQ(next_recording_name(dir), "REC001");  // empty folder

    touch(dir / "REC001.wav");
    touch(dir / "REC003.wav");
    touch(dir / "REC002.WAV");  // another name on a case-sensitive system
    touch(dir / "REC002");
    // REC002.WAV and REC002 do not take the name, so the gap between 001 and 003 is used.
    EXPECT_EQ(next_recording_name(dir), "REC002");

    fs::create_directory(dir / "REC002.wav");  // a folder takes the name too
    // 003 is taken too, so the search passes it.
    EXPECT_EQ(next_recording_name(dir), "REC004");
}

TEST_F(Folders, NextRecordingNameWhenAllAreTaken) {
    const fs::path dir = root_ / "rec";
    fs::create_directories(dir);
    for (int n = 1; n <= 999; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "REC%03d.wav", n);
        // The temporary stream creates an empty file and closes it at once; 998 is left out as the
        // only gap.
        if (n != 998) std::ofstream(dir / name);
    }
    EXPECT_EQ(next_recording_name(dir), "REC998");
    std::ofstream(dir / "REC998.wav");
    // With 001 to 999 all taken, the name comes back without a number.
    EXPECT_EQ(next_recording_name(dir), "REC");
}

}  // namespace
}  // namespace quill
