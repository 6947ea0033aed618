/*
 * Checks the two moves from the old program name to the new one: the whole data folder, and single
 * project files. Each fixture's run() performs one of them and returns what it wrote to its error
 * stream, so an empty string means that nothing was reported, whether files moved or not. The
 * tests build a tree in the temporary folder, run the move and look at what is left under the old
 * and new names. Together they hold the moves to three rules: never overwrite, report a failed
 * rename, and do nothing on a second run.
 */
#include "model/migrate.hpp"

#include "model/data_folder_fixture.hpp"

#include <sstream>
#include <unistd.h>

namespace quill {
namespace {

namespace fs = std::filesystem;

class MigrateSettingsDir : public testing::DataFolderTest {
protected:
    std::string run() {
        std::ostringstream err;
        migrate_settings_dir(err);
        return err.str();
    }
    fs::path old_dir() const { return root_ / "Trellow"; }
    fs::path new_dir() const { return root_ / "Quillbeat"; }
};

TEST_F(MigrateSettingsDir, MovesTheWholeOldTreeOnce) {
    touch(old_dir() / "settings.json", "old settings");
    touch(old_dir() / "drive" / "projects" / "001.trellow.json", "p1");
    EXPECT_EQ(run(), "");
    EXPECT_FALSE(exists_entry(old_dir()));
    EXPECT_EQ(read_file(new_dir() / "settings.json"), "old settings");
    EXPECT_EQ(read_file(new_dir() / "drive" / "projects" / "001.trellow.json"), "p1");

    EXPECT_EQ(run(), "");  // again: nothing left to do
    EXPECT_EQ(read_file(new_dir() / "settings.json"), "old settings");
}

TEST_F(MigrateSettingsDir, LeavesThingsAloneWhenItMustNotMove) {
    // Both folders present: both stay as they are.
    touch(old_dir() / "settings.json", "old");
    // Different contents in the two files would show up an overwrite in either direction.
    touch(new_dir() / "settings.json", "new");
    EXPECT_EQ(run(), "");
    EXPECT_EQ(read_file(old_dir() / "settings.json"), "old");
    EXPECT_EQ(read_file(new_dir() / "settings.json"), "new");

    // A file named Trellow is not moved.
    fs::remove_all(old_dir());
    fs::remove_all(new_dir());
    // The old name exists here but is a regular file, so the check has to ask for a folder, not
    // just for presence.
    touch(old_dir(), "a file");
    EXPECT_EQ(run(), "");
    EXPECT_EQ(read_file(old_dir()), "a file");
    EXPECT_FALSE(exists_entry(new_dir()));

    // No old folder: nothing is created.
    fs::remove(old_dir());
    EXPECT_EQ(run(), "");
    EXPECT_FALSE(exists_entry(new_dir()));
}

TEST_F(MigrateSettingsDir, FailedRenameIsReportedAndNothingIsOverwritten) {
    touch(old_dir() / "settings.json", "old");
    // A dangling link under the new name does not count as present, yet the
    // rename must not replace it.
    fs::create_symlink(root_ / "nowhere", new_dir());
    // The path counts as absent when the link is followed, but the link itself occupies the name.
    // The rename has to fail with file_exists, and the report names both paths and the system's
    // message.
    const std::string expected = "could not rename " + old_dir().string() + " to " + new_dir().string() + ": " +
                                 std::make_error_code(std::errc::file_exists).message() + "\n";
    EXPECT_EQ(run(), expected);
    EXPECT_EQ(read_file(old_dir() / "settings.json"), "old");
    EXPECT_TRUE(fs::is_symlink(new_dir()));
}

TEST_F(MigrateSettingsDir, LinuxDataHomeWithoutAppdata) {
    set_env("APPDATA", std::nullopt);
    set_env("XDG_DATA_HOME", std::nullopt);
    // With both APPDATA and XDG_DATA_HOME unset, the old and new folders are looked for under
    // HOME/.local/share.
    set_env("HOME", root_.string());
    const fs::path share = root_ / ".local" / "share";
    touch(share / "Trellow" / "keymap.json", "keys");
    EXPECT_EQ(run(), "");
    EXPECT_EQ(read_file(share / "Quillbeat" / "keymap.json"), "keys");

    // HOME's tree is already migrated by now, so the second move can only come from XDG_DATA_HOME,
    // which takes precedence over HOME.
    set_env("XDG_DATA_HOME", (root_ / "xdg").string());
    touch(root_ / "xdg" / "Trellow" / "keymap.json", "xdg keys");
    EXPECT_EQ(run(), "");
    EXPECT_EQ(read_file(root_ / "xdg" / "Quillbeat" / "keymap.json"), "xdg keys");
}

TEST_F(MigrateSettingsDir, NoBaseFolderMovesNothingInTheWorkingFolder) {
    set_env("APPDATA", std::nullopt);
    set_env("XDG_DATA_HOME", std::nullopt);
    set_env("HOME", std::nullopt);
    // Without any base the data folder is relative, ./Quillbeat, so a move made on that path would
    // pick up a Trellow folder in the working folder. The test makes root_ the working folder to
    // offer it one.
    const fs::path cwd = fs::current_path();
    fs::current_path(root_);
    touch(root_ / "Trellow" / "settings.json");
    const std::string err = run();
    // Put back before any check, since the working folder is shared by the whole process and
    // TearDown deletes root_.
    fs::current_path(cwd);
    EXPECT_EQ(err, "");
    EXPECT_TRUE(exists_entry(root_ / "Trellow" / "settings.json"));
    EXPECT_FALSE(exists_entry(root_ / "Quillbeat"));
}

class MigrateProjectFiles : public testing::DataFolderTest {
protected:
    std::string run() {
        std::ostringstream err;
        migrate_old_project_files(err);
        return err.str();
    }
    fs::path projects() const { return root_ / "Quillbeat" / "drive" / "projects"; }
};

TEST_F(MigrateProjectFiles, RenamesOnlyThreeDigitLowerCaseNames) {
    struct Case {
        const char* name;
        const char* after;  // the name the file has afterwards
    };
    const Case cases[] = {
        {"007.trellow.json", "007.quillbeat.json"},
        {"000.trellow.json", "000.quillbeat.json"},  // any three digits
        {"999.trellow.json", "999.quillbeat.json"},
        {"7.trellow.json", "7.trellow.json"},
        {"0007.trellow.json", "0007.trellow.json"},
        {"abc.trellow.json", "abc.trellow.json"},
        {"12a.trellow.json", "12a.trellow.json"},
        {"+12.trellow.json", "+12.trellow.json"},
        {"017.TRELLOW.JSON", "017.TRELLOW.JSON"},
        {"018.trellow.json.bak", "018.trellow.json.bak"},
    };
    // Each file holds its own old name, so reading it under the later name proves which file ended
    // up there.
    for (const auto& c : cases) touch(projects() / c.name, c.name);
    touch(projects() / "sub" / "019.trellow.json", "nested");  // only the top level

    EXPECT_EQ(run(), "");
    for (const auto& c : cases) {
        EXPECT_EQ(read_file(projects() / c.after), c.name) << c.name;
        // Comparing as std::string looks at the text; two const char* would compare addresses.
        if (std::string(c.name) != c.after) {
            EXPECT_FALSE(exists_entry(projects() / c.name)) << c.name;
        }
    }
    EXPECT_TRUE(exists_entry(projects() / "sub" / "019.trellow.json"));
    EXPECT_EQ(run(), "");  // already migrated
}

// An existing target is skipped without a report, unlike the dangling link in the next test, which
// only the rename itself runs into.
TEST_F(MigrateProjectFiles, ExistingTargetKeepsBothFiles) {
    touch(projects() / "008.trellow.json", "old");
    touch(projects() / "008.quillbeat.json", "new");
    EXPECT_EQ(run(), "");
    EXPECT_EQ(read_file(projects() / "008.trellow.json"), "old");
    EXPECT_EQ(read_file(projects() / "008.quillbeat.json"), "new");
}

TEST_F(MigrateProjectFiles, FailedRenameIsReportedAndTheRestGoesOn) {
    touch(projects() / "001.trellow.json", "one");
    touch(projects() / "002.trellow.json", "two");
    fs::create_symlink(root_ / "nowhere", projects() / "001.quillbeat.json");
    const std::string err = run();
    EXPECT_EQ(err, "could not rename " + (projects() / "001.trellow.json").string() + " to " +
                       (projects() / "001.quillbeat.json").string() + ": " +
                       std::make_error_code(std::errc::file_exists).message() + "\n");
    EXPECT_EQ(read_file(projects() / "001.trellow.json"), "one");
    EXPECT_EQ(read_file(projects() / "002.quillbeat.json"), "two");
}

TEST_F(MigrateProjectFiles, FollowsTheProjectsDirOverride) {
    const fs::path other = root_ / "mine";
    touch(other / "003.trellow.json", "moved");
    touch(projects() / "004.trellow.json", "stays");
    set_env("QUILL_PROJECTS_DIR", other.string());
    // Only the overriding folder is searched: 004 stays in the default one.
    EXPECT_EQ(run(), "");
    EXPECT_EQ(read_file(other / "003.quillbeat.json"), "moved");
    EXPECT_EQ(read_file(projects() / "004.trellow.json"), "stays");

    set_env("QUILL_PROJECTS_DIR", (root_ / "missing").string());
    EXPECT_EQ(run(), "");  // a folder that is not there: nothing to do
}

}  // namespace
}  // namespace quill
