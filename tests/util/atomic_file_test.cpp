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
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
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

// What is not a regular file, or may not be written, is refused before
// anything is written and stays as it was.
TEST_F(AtomicFile, RefusesWhatItMustNotReplace) {
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    Status st = write_file_atomic(fifo, std::string_view("x"));
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error(), fifo.string() + ": not a regular file");
    EXPECT_TRUE(fs::is_fifo(fifo));

    // A link to a device names the link; the device stays.
    fs::create_symlink("/dev/null", dir_ / "null");
    st = write_file_atomic(dir_ / "null", std::string_view("x"));
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error(), (dir_ / "null").string() + ": not a regular file");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    if (::geteuid() == 0) {
        // A device node of our own (as /dev/null is), made where we may.
        const fs::path device = dir_ / "device";
        ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        st = write_file_atomic(device, std::string_view("x"));
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error(), device.string() + ": not a regular file");
        EXPECT_TRUE(fs::is_character_file(device));
    }

    // A file nobody may write, also for the superuser.
    const fs::path locked = dir_ / "locked.wav";
    put_file(locked, "keep me");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    st = write_file_atomic(locked, std::string_view("x"));
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error(), locked.string() + ": Permission denied");
    EXPECT_EQ(read_file(locked), "keep me");

    std::vector<std::string> expected{"fifo", "locked.wav", "null"};
    if (::geteuid() == 0) expected.insert(expected.begin(), "device");
    EXPECT_EQ(names_in(dir_), expected);
}

// A process id that no process has: a child that has ended.
long ended_process() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST_F(AtomicFile, TemporaryFilesHaveNoNameOrAreClearedWhenTheirWriterDied) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        detail::set_unnamed_temporaries(unnamed);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const fs::path target = dir_ / "out.wav";
        // Left by a writer that was killed, by one still running (this test's
        // parent process stands for it) and for another target.
        const std::string dead = detail::temporary_name(target, ended_process(), 0);
        const std::string alive = detail::temporary_name(target, static_cast<long>(::getppid()), 3);
        const std::string other = detail::temporary_name(dir_ / "other.wav", ended_process(), 0);
        for (const auto& name : {dead, alive, other}) put_file(dir_ / name, "half");

        auto writer = AtomicFileWriter::replacing(target);
        ASSERT_TRUE(writer) << writer.error();
        ASSERT_TRUE(writer->write(std::as_bytes(std::span(std::string_view("abcd")))).ok());
        // While it is written, the temporary file shows in the folder only when named.
        EXPECT_EQ(names_in(dir_).size(), unnamed ? 3u : 4u);
        ASSERT_TRUE(writer->write_at(1, std::as_bytes(std::span(std::string_view("XY")))).ok());
        ASSERT_TRUE(writer->commit().ok());

        EXPECT_EQ(read_file(target), "aXYd");
        std::vector<std::string> expected{alive, other, "out.wav"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names_in(dir_), expected);

        // A new file takes a free name only.
        auto fresh = AtomicFileWriter::in_folder(dir_);
        ASSERT_TRUE(fresh) << fresh.error();
        ASSERT_TRUE(fresh->write(std::as_bytes(std::span(std::string_view("new")))).ok());
        EXPECT_EQ(fresh->commit_new(target), std::errc::file_exists);
        EXPECT_FALSE(fresh->commit_new(dir_ / "free.wav"));
        EXPECT_EQ(read_file(dir_ / "free.wav"), "new");
        EXPECT_EQ(read_file(target), "aXYd");

        // A writer dropped without committing leaves nothing.
        {
            auto dropped = AtomicFileWriter::replacing(target);
            ASSERT_TRUE(dropped);
            ASSERT_TRUE(dropped->write(std::as_bytes(std::span(std::string_view("lost")))).ok());
        }
        EXPECT_EQ(names_in(dir_).size(), 4u);
        EXPECT_EQ(read_file(target), "aXYd");
    }
    detail::set_unnamed_temporaries(true);
}

}  // namespace
}  // namespace quill
