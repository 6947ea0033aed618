/*
 * Checks the file readers against each other on real files in the test's temporary folder. The
 * first test takes read_text_file as the reference for read_file_text, in content and in error
 * text; the second gives three readers the same size bound and expects the same refusals from
 * them.
 */
#include "util/text_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>

#include <sys/stat.h>

#include "support/temp_dir.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so it is flushed and closed before the function returns and the next
// read sees the whole content. Opening truncates, which lets the cases reuse one file name.
void write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

using ReadFileText = test_support::TempDirTest;

// Small and large files (the latter in memory of their own) give the bytes of
// read_text_file, and the same errors; the text survives being moved.
TEST_F(ReadFileText, SameContentAndErrorsAsTheWholeRead) {
    std::string large;
    // Grows line by line until it reaches 3 MiB. The running number makes the lines differ, so a
    // lost or repeated block would change the comparison.
    for (int i = 0; large.size() < (std::size_t{3} << 20); ++i) large += "  \"k\u00e9y" + std::to_string(i) + "\": 1,\n";
    // The byte 0xff occurs nowhere in valid UTF-8. As the last byte, it is met only by a check
    // that goes through to the end of the text.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""}, {"small", "{\"a\": 1}"}, {"large", large}, {"large, bad UTF-8 at the end", large + "\xff"}};
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const fs::path p = dir_ / "f.json";
        write(p, bytes);
        Result<FileText> text = read_file_text(p);
        Result<std::string> whole = read_text_file(p);
        // Once both agree on success, testing `whole` alone is enough to guard the use of either
        // value below.
        ASSERT_EQ(bool(text), bool(whole));
        if (!whole) {
            EXPECT_EQ(text.error(), whole.error());
            continue;
        }
        // The view is taken after the move, so one that still pointed into the old object would
        // show up here.
        FileText moved = std::move(*text);
        EXPECT_EQ(moved.view(), *whole);
    }
    Result<FileText> missing = read_file_text(dir_ / "missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), read_text_file(dir_ / "missing").error());
}

// Only regular files of at most the size asked for are read, by every reader;
// nothing else is waited for or read.
TEST_F(ReadFileText, OnlyRegularFilesWithinTheirBoundAreRead) {
    // An ordinary blocking open of a FIFO for reading waits for a writer, and none comes here; a
    // reader that did so would hang the test.
    const fs::path fifo = dir_ / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Reading /dev/zero never reaches an end, so the refusal cannot depend on having read up to
    // the bound.
    fs::create_symlink("/dev/zero", dir_ / "zero.json");
    fs::create_directory(dir_ / "folder.json");
    // 1048577 bytes, one more than the bound; the next file has exactly 1048576 and must be
    // accepted, so the bound is inclusive.
    write(dir_ / "large.json", std::string((std::size_t{1} << 20) + 1, ' '));
    write(dir_ / "bound.json", std::string(std::size_t{1} << 20, ' '));
    // The second member is the expected error text, or null where the three readers must succeed.
    const std::pair<const char*, const char*> cases[] = {
        {"fifo.json", "not a regular file"},
        {"zero.json", "not a regular file"},
        {"folder.json", "not a regular file"},
        {"large.json", "file too large (over 1 MiB)"},
        {"bound.json", nullptr},
    };
    for (const auto& [name, error] : cases) {
        SCOPED_TRACE(name);
        const fs::path p = dir_ / name;
        const Result<std::string> bytes = read_binary_file(p, std::uint64_t{1} << 20);
        const Result<std::string> text = read_text_file(p, std::uint64_t{1} << 20);
        const Result<FileText> held = read_file_text(p, std::uint64_t{1} << 20);
        if (!error) {
            EXPECT_TRUE(bytes && text && held);
            continue;
        }
        ASSERT_FALSE(bytes);
        EXPECT_EQ(bytes.error(), error);
        ASSERT_FALSE(text);
        EXPECT_EQ(text.error(), error);
        ASSERT_FALSE(held);
        EXPECT_EQ(held.error(), error);
    }
    EXPECT_TRUE(read_text_file(dir_ / "large.json")) << "the default bound is far larger";
}

}  // namespace
}  // namespace quill
