// Where the program's three fonts are looked for.
#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.hpp"
#include "ui/toolkit/fonts.hpp"

namespace quill::toolkit {
namespace {

namespace fs = std::filesystem;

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
    const auto fonts = program_fonts({dir_ / "missing", dir_ / "a", dir_ / "b"});
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].name, "segoe_ui");
    EXPECT_EQ(fonts[0].path, dir_ / "a" / "truetype" / "segoeui.ttf");
    EXPECT_EQ(fonts[0].family, FontFamily::Proportional);
    EXPECT_EQ(fonts[1].name, "consolas_bold");
    EXPECT_EQ(fonts[1].family, FontFamily::Oled);
    EXPECT_EQ(find_font_file({dir_ / "b", dir_ / "a"}, "segoeui.ttf"), dir_ / "a" / "truetype" / "segoeui.ttf");
    EXPECT_EQ(find_font_file({dir_}, "consola.ttf"), std::nullopt);
}

}  // namespace
}  // namespace quill::toolkit
