// Where the program's three fonts are looked for.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>

#include "support/temp_dir.hpp"
#include "ui/toolkit/fonts.hpp"

namespace quill::toolkit {
namespace {

namespace fs = std::filesystem;

// Follows a font from the list of folders, through the search for a file name, to the bytes read
// from disk. The folder test only compares lists of paths, while the other two build real files
// under dir_, which the base fixture provides. Files made by touch hold the single byte x, so
// these tests depend on names, places and file kinds and not on font data.
class FontFiles : public test_support::TempDirTest {
protected:
    void touch(const fs::path& p) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
};

TEST_F(FontFiles, FoldersFollowWindirElseTheSystemFolders) {
    EXPECT_EQ(font_folders("/win", "/home/u"), std::vector<fs::path>{"/win/Fonts"});
    EXPECT_EQ(font_folders("", "/home/u"),
              (std::vector<fs::path>{"/usr/share/fonts", "/usr/local/share/fonts", "/home/u/.local/share/fonts"}));
    EXPECT_EQ(font_folders("", ""), (std::vector<fs::path>{"/usr/share/fonts", "/usr/local/share/fonts"}));
}

TEST_F(FontFiles, FoundFilesHeadTheirFamiliesAndMissingOnesAreLeftOut) {
    touch(dir_ / "a" / "truetype" / "segoeui.ttf");
    touch(dir_ / "b" / "consolab.ttf");
    touch(dir_ / "b" / "SEGOEUI.TTF");  // names are matched exactly
    // The result keeps the program's own font order, and a folder that does not exist is passed
    // over without an error.
    const auto fonts = program_fonts({dir_ / "missing", dir_ / "a", dir_ / "b"});
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].name, "segoe_ui");
    EXPECT_EQ(fonts[0].path, dir_ / "a" / "truetype" / "segoeui.ttf");
    EXPECT_EQ(fonts[0].family, FontFamily::Proportional);
    EXPECT_EQ(fonts[1].name, "consolas_bold");
    EXPECT_EQ(fonts[1].family, FontFamily::Oled);
    // Folder b is searched first but holds only the upper-case name, so the search goes on to a
    // and down into its subfolder. This needs a file system that tells case apart.
    EXPECT_EQ(find_font_file({dir_ / "b", dir_ / "a"}, "segoeui.ttf"), dir_ / "a" / "truetype" / "segoeui.ttf");
    EXPECT_EQ(find_font_file({dir_}, "consola.ttf"), std::nullopt);
}

TEST_F(FontFiles, OnlyARegularFileWithinTheBoundIsRead) {
    touch(dir_ / "font.ttf");
    EXPECT_EQ(read_font_file(dir_ / "font.ttf"), std::vector<unsigned char>{'x'});
    fs::create_symlink(dir_ / "font.ttf", dir_ / "link.ttf");
    // A link is judged by what it points to, so one leading to a regular file is read.
    EXPECT_EQ(read_font_file(dir_ / "link.ttf"), std::vector<unsigned char>{'x'});
    EXPECT_TRUE(read_font_file(dir_ / "missing.ttf").empty());
    EXPECT_TRUE(read_font_file(dir_).empty());

    // One byte over the bound (a sparse file: no disk space taken).
    const fs::path big = dir_ / "big.ttf";
    touch(big);
    fs::resize_file(big, MAX_FONT_FILE_BYTES + 1);
    EXPECT_TRUE(read_font_file(big).empty());

    // A FIFO with no writer: refused at once, not waited on.
    const fs::path fifo = dir_ / "fifo.ttf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Runs on a thread of its own so that a reader stuck on the FIFO fails the test after ten
    // seconds instead of hanging it.
    auto read = std::async(std::launch::async, [&] { return read_font_file(fifo); });
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the waiting reader go: a writer opens the FIFO and closes it.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        // The non-blocking open fails when no reader holds the FIFO, so there may be nothing to
        // close.
        if (fd >= 0) ::close(fd);
        ADD_FAILURE() << "the reader waited for a writer to the FIFO";
    }
    EXPECT_TRUE(read.get().empty());
}

}  // namespace
}  // namespace quill::toolkit
