#include "util/atomic_file.hpp"

#include "support/file_size_limit.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace quill {
namespace {
namespace fs = std::filesystem;

std::string read_file(const fs::path& p) { return test_support::read_whole_file(p); }

void put_file(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using AtomicFile = test_support::TempDirTest;

TEST_F(AtomicFile, WritesNewFileThenReplacesItWholeKeepingItsPermissions) {
    const fs::path file = dir_ / "song.json";
    ASSERT_TRUE(write_file_atomic(file, std::string_view("a long first content")).ok());
    EXPECT_EQ(read_file(file), "a long first content");

    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::vector<std::byte> bytes{std::byte{0}, std::byte{0xff}, std::byte{'x'}};
    ASSERT_TRUE(write_file_atomic(file, bytes).ok());
    EXPECT_EQ(read_file(file), std::string("\0\xffx", 3));  // no tail of the old content
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    ASSERT_TRUE(write_file_atomic(file, std::string_view()).ok());
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"song.json"});
}

TEST_F(AtomicFile, ReplacesTheFileBehindSymbolicLinksAndKeepsTheLinks) {
    fs::create_directories(dir_ / "links");
    fs::create_directories(dir_ / "data");
    put_file(dir_ / "data" / "kit.json", "old");
    // A relative link to a second link in another folder, which points to the file.
    fs::create_symlink("../data/kit.json", dir_ / "links" / "second");
    fs::create_symlink("second", dir_ / "links" / "first");
    // A dangling link: writing through it creates the file it names.
    fs::create_symlink(dir_ / "data" / "new.json", dir_ / "links" / "dangling");

    ASSERT_TRUE(write_file_atomic(dir_ / "links" / "first", std::string_view("new")).ok());
    ASSERT_TRUE(write_file_atomic(dir_ / "links" / "dangling", std::string_view("made")).ok());

    EXPECT_TRUE(fs::is_symlink(dir_ / "links" / "first"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "links" / "second"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "links" / "dangling"));
    EXPECT_EQ(read_file(dir_ / "data" / "kit.json"), "new");
    EXPECT_EQ(read_file(dir_ / "data" / "new.json"), "made");
    EXPECT_EQ(names_in(dir_ / "links"), (std::vector<std::string>{"dangling", "first", "second"}));
    EXPECT_EQ(names_in(dir_ / "data"), (std::vector<std::string>{"kit.json", "new.json"}));
}

// Failures that happen even for root, at each stage of the write: before the
// temporary file exists, while writing it, and at the final rename.
TEST_F(AtomicFile, FailureReturnsTheSystemTextAndLeavesTheOldFileAndNoTemporary) {
    // The folder does not exist.
    Status st = write_file_atomic(dir_ / "missing" / "a.wav", std::string_view("x"));
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error(), "No such file or directory");

    // The target is a folder: the rename fails and the folder keeps its content.
    fs::create_directories(dir_ / "folder");
    put_file(dir_ / "folder" / "inside", "keep");
    st = write_file_atomic(dir_ / "folder", std::string_view("x"));
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error(), "Is a directory");
    EXPECT_EQ(read_file(dir_ / "folder" / "inside"), "keep");

    // A loop of links.
    fs::create_symlink("loop2", dir_ / "loop1");
    fs::create_symlink("loop1", dir_ / "loop2");
    st = write_file_atomic(dir_ / "loop1", std::string_view("x"));
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error(), "Too many levels of symbolic links");

    // The write itself fails half way (a file size limit binds root as well).
    put_file(dir_ / "old.json", "the old content");
    const std::string big(64 * 1024, 'n');
    {
        test_support::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        st = write_file_atomic(dir_ / "old.json", big);
    }
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error(), "File too large");
    EXPECT_EQ(read_file(dir_ / "old.json"), "the old content");

    EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"folder", "loop1", "loop2", "old.json"}));
    EXPECT_EQ(names_in(dir_ / "folder"), std::vector<std::string>{"inside"});
}

}  // namespace
}  // namespace quill
