// The real program in a screenshot run on the test display: the command line
// sets up a beat and holds FUNC through the script, the run leaves one PNG of
// the window and one line in shots.log, ends with 0 and writes no storage.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/project_files.hpp"
#include "png/png.hpp"
#include "support/display.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"
#include "ui/panel/panel_layout.hpp"
#include "ui/shell/window_shell.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

using ScreenshotRun = test_support::ProgramOnDisplayTest;

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the program with `args` (which end with --screenshot=beat) and checks
// what it leaves: one picture of the window with trig keys 1, 5, 9 and 13 lit
// red, key 2 unlit and FUNC held, its log line, and no storage written.
void expect_the_beat(const fs::path& dir_, const std::vector<std::string>& args) {
    const fs::path tmp = dir_ / "tmp";
    fs::create_directories(tmp);
    const test_support::RunResult r = test_support::run_program(
        QUILLBEAT_PROGRAM, args, dir_ / "appdata", dir_, dir_ / "stderr.txt", {"TMPDIR=" + tmp.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;

    const fs::path shots = tmp / "quillbeat-shots";
    std::vector<fs::path> pictures;
    for (const auto& e : fs::directory_iterator(shots))
        if (e.path().extension() == ".png") pictures.push_back(e.path());
    ASSERT_EQ(pictures.size(), 1u);
    const std::string file = pictures[0].filename().string();
    ASSERT_EQ(file.rfind("shot-", 0), 0u) << file;
    ASSERT_GE(file.size(), 14u);
    EXPECT_EQ(file.substr(file.size() - 9), "-beat.png") << file;
    const std::string ms = file.substr(5, file.size() - 14);

    std::string joined;
    for (const std::string& a : args) joined += (joined.empty() ? "" : " ") + a;
    const std::string log = test_support::read_whole_file(shots / "shots.log");
    EXPECT_EQ(log, ms + " 1060x900 " + pictures[0].string() + " args: " + joined + "\n");

    const std::vector<std::uint8_t> bytes = read_bytes(pictures[0]);
    const Result<toolkit::RgbaImage> image = png::decode_png(bytes);
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width, 1060);
    ASSERT_EQ(image->height, 900);

    const panel::PanelFrame f = panel::panel_frame(shell::window_layout({1060, 900}).central);
    // The bar under a trig key's number takes the colour of its LED.
    const auto bar = [&](std::size_t key) {
        const toolkit::Rect k = panel::trig_key_rect(key);
        const toolkit::Vec2 p = f.at(k.center().x, k.center().y + 14.0f);
        return image->pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    for (const std::size_t key : {0u, 4u, 8u, 12u}) {
        const auto px = bar(key);
        EXPECT_GT(px[0], 150) << "trig key " << key + 1;
        EXPECT_GT(px[0], px[1] + 60) << "trig key " << key + 1;
    }
    const auto unlit = bar(1);
    EXPECT_LT(std::abs(int{unlit[0]} - int{unlit[1]}), 30) << "trig key 2 is not red";
    const toolkit::Vec2 func = f.at(60, 430);
    const auto held = image->pixel(static_cast<int>(func.x), static_cast<int>(func.y));
    EXPECT_NEAR(held[0], 247, 3);
    EXPECT_NEAR(held[1], 211, 3);
    EXPECT_NEAR(held[2], 70, 3);

    EXPECT_FALSE(fs::exists(dir_ / "appdata" / "Quillbeat" / "storage.json"));
}

TEST_F(ScreenshotRun, TheBeatWithFuncHeldEndsAsOnePictureAndOneLogLine) {
    expect_the_beat(dir_, {"--empty", "--trig", "1:1", "--trig", "1:5", "--trig", "1:9", "--trig", "1:13", "--grid",
                           "--do", "+func", "--screenshot=beat"});
}

// The same beat played in by the panel keys: REC turns GRID RECORDING on and
// each trig key puts a trig on its step.
TEST_F(ScreenshotRun, TheBeatEnteredByItsKeys) {
    expect_the_beat(dir_, {"--empty", "--do", "rec,t1,t5,t9,t13,+func", "--screenshot=beat"});
}

// Scripts of panel keys on the menus, the library and the samples browser in
// the real program, each checked by the file it leaves in the data folder.
TEST_F(ScreenshotRun, ScriptsOnTheMenusLeaveTheirFiles) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* leaves;       // below the data folder's +Rivur
        const char* containing;   // text the file holds, or null for a folder
    };
    const Case cases[] = {
        // FUNC + SETTINGS on a project without a slot: SAVE AS, slot 001.
        {"settings", {"--empty", "--do", "+func,settings,-func,yes,yes"}, "projects/001.quillbeat.json", "\"version\""},
        // SONG EDIT on the demo song, then saved the same way.
        {"song", {"--empty", "--song-demo", "--screen", "song", "--do", "+func,settings,-func,yes,yes"},
         "projects/001.quillbeat.json", "SAD SONG"},
        // PRESET SAVE on the list's second row, the name and tags taken as they are.
        {"preset", {"--empty", "--screen", "presetsave", "--do", "yes,yes,yes"}, "presets/A002.json", "\"name\""},
        // SAMPLE ACTION, CREATE FOLDER with the offered name.
        {"samples", {"--empty", "--screen", "drive", "--smp-act", "--do", "down,yes,yes"}, "FOLDER", nullptr},
        // SETUP's LEGATO row turned on by RIGHT, then the project saved.
        {"setup", {"--empty", "--screen", "setup", "--menu", "3", "--do", "right,+func,settings,-func,yes,yes"},
         "projects/001.quillbeat.json", "\"values\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path run = dir_ / c.name;
        const fs::path tmp = run / "tmp";
        fs::create_directories(tmp);
        std::vector<std::string> args = c.args;
        args.push_back("--screenshot");
        const test_support::RunResult r = test_support::run_program(
            QUILLBEAT_PROGRAM, args, run / "appdata", run, run / "stderr.txt", {"TMPDIR=" + tmp.string()});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const fs::path left = run / "appdata" / "Quillbeat" / "drive" / c.leaves;
        if (!c.containing) {
            EXPECT_TRUE(fs::is_directory(left)) << left;
            continue;
        }
        ASSERT_TRUE(fs::is_regular_file(left)) << left;
        EXPECT_NE(test_support::read_whole_file(left).find(c.containing), std::string::npos);
        if (std::string_view(c.name) == "setup") {
            const Result<Project> saved = load_project_file(left);
            ASSERT_TRUE(saved) << saved.error();
            EXPECT_EQ(saved->tracks[0].values[95], 1);  // LEGATO
        }
    }
}

}  // namespace
}  // namespace quill
