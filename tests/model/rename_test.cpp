/*
 * Puts two rename functions of the same signature through one scenario under the fixture's root:
 * files and folders move whole, a missing source reports ENOENT, and a target name already in use
 * gives EEXIST with the source left in place.
 */
#include "util/rename_no_replace.hpp"

#include "model/data_folder_fixture.hpp"

#include <cerrno>

namespace quill {
namespace {

namespace fs = std::filesystem;

using RenameFn = std::error_code (*)(const fs::path&, const fs::path&);

class RenameNoReplace : public testing::DataFolderTest, public ::testing::WithParamInterface<RenameFn> {};

TEST_P(RenameNoReplace, MovesFilesAndFoldersButNeverReplaces) {
    const RenameFn rename = GetParam();
    touch(root_ / "a", "file a");
    touch(root_ / "dir" / "inner", "inner");
    touch(root_ / "taken", "keep me");
    fs::create_symlink(root_ / "nowhere", root_ / "dangling");

    EXPECT_FALSE(rename(root_ / "a", root_ / "b"));
    EXPECT_EQ(read_file(root_ / "b"), "file a");
    EXPECT_FALSE(exists_entry(root_ / "a"));

    EXPECT_FALSE(rename(root_ / "dir", root_ / "moved"));
    EXPECT_EQ(read_file(root_ / "moved" / "inner"), "inner");
    EXPECT_FALSE(exists_entry(root_ / "dir"));

    // The dangling link is the telling target: a check that follows links would find nothing
    // there, yet the name is taken. "moved" exists only because of the folder rename above, so
    // this loop has to come after it.
    for (const char* target : {"taken", "dangling", "moved"}) {
        EXPECT_EQ(rename(root_ / "b", root_ / target).value(), EEXIST) << target;
        EXPECT_EQ(read_file(root_ / "b"), "file a") << target;
    }
    EXPECT_EQ(read_file(root_ / "taken"), "keep me");
    EXPECT_TRUE(fs::is_symlink(root_ / "dangling"));
    EXPECT_EQ(rename(root_ / "moved", root_ / "taken").value(), EEXIST);
    EXPECT_EQ(rename(root_ / "missing", root_ / "c").value(), ENOENT);
}

INSTANTIATE_TEST_SUITE_P(Paths, RenameNoReplace,
                         ::testing::Values(&rename_no_replace, &detail::rename_no_replace_by_link));

}  // namespace
}  // namespace quill
