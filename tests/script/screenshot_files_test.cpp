// Screenshot files: their names, the PNG, the log line on success and failure,
// and what the writer hands back to the frame update.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "png/png.hpp"
#include "support/app_doubles.hpp"
#include "support/temp_dir.hpp"
#include "ui/script/screenshot.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

// Checks how a screenshot is named and what saving one leaves behind. The fixture builds a request
// and a small picture, and the tests pass both to save_screenshot, then compare standard output,
// the log file, the decoded PNG, the pending counter and the repaint count. Counter and repaint
// are shared pointers held by both fixture and request, so a test sees what the save did to them.
TEST(ScreenshotNames, TheNameFollowsTheStampAndStaysInsideTheFolder) {
    struct Case {
        // A std::string with an explicit length, because a plain C string would end at the NUL in
        // the last case and the test would see just "n".
        std::string name;
        const char* file;
    };
    const Case cases[] = {
        {"", "shot-1700000000123.png"},
        {"intro", "shot-1700000000123-intro.png"},
        {"a/b", "shot-1700000000123-a_b.png"},
        {"../up\\x", "shot-1700000000123-.._up_x.png"},
        {std::string("n\0ul", 4), "shot-1700000000123-n_ul.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(screenshot_file_name(1700000000123u, c.name), c.file);
    EXPECT_EQ(screenshot_folder().filename(), "quillbeat-shots");
}

class ScreenshotWriter : public test_support::TempDirTest {
protected:
    ScreenshotRequest request(const fs::path& png, std::uint64_t ms) {
        ScreenshotRequest r;
        r.png_path = png;
        r.log_path = dir_ / "shots.log";
        r.time_ms = ms;
        r.args = "--empty --screenshot=x";
        r.pending = pending_;
        r.repaint = repaint_;
        return r;
    }
    static toolkit::RgbaImage picture() {
        toolkit::RgbaImage image;
        image.width = 3;
        image.height = 2;
        // Six pixels for 3x2, each with its own red and green (0/255, 40/254, up to 200/250), so
        // swapped rows or columns would show in the round trip.
        for (int i = 0; i < 6; ++i)
            image.rgba.insert(image.rgba.end(), {std::uint8_t(40 * i), std::uint8_t(255 - i), 7, 255});
        return image;
    }
    // Starts at 1, which stands for one capture still under way; the save must bring it to 0.
    std::shared_ptr<std::atomic<std::uint64_t>> pending_ = std::make_shared<std::atomic<std::uint64_t>>(1);
    std::shared_ptr<test_support::CountingRepaint> repaint_ = std::make_shared<test_support::CountingRepaint>();
};

TEST_F(ScreenshotWriter, TwoCapturesGiveTwoPicturesAndTwoLinesInOrder) {
    const toolkit::RgbaImage image = picture();
    testing::internal::CaptureStdout();
    save_screenshot(request(dir_ / "shot-1-a.png", 1), image.view());
    // The first save has already cleared the counter. Without setting it again, the zero checked
    // below would say nothing about the second save.
    pending_->store(1);
    save_screenshot(request(dir_ / "shot-2.png", 2), image.view());
    const std::string out = testing::internal::GetCapturedStdout();

    const std::string lines = "1 3x2 " + (dir_ / "shot-1-a.png").string() + " args: --empty --screenshot=x\n" +
                              "2 3x2 " + (dir_ / "shot-2.png").string() + " args: --empty --screenshot=x\n";
    EXPECT_EQ(out, lines);
    // The log is appended to: both lines are there after the second save, equal to what went to
    // standard output.
    EXPECT_EQ(test_support::read_whole_file(dir_ / "shots.log"), lines);
    EXPECT_EQ(pending_->load(), 0u);
    EXPECT_EQ(repaint_->immediate.load(), 2);

    const auto bytes = test_support::read_whole_file<std::vector<std::uint8_t>>(dir_ / "shot-2.png");
    const Result<toolkit::RgbaImage> back = png::decode_png(bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->rgba, image.rgba);
}

TEST_F(ScreenshotWriter, APictureThatCannotBeWrittenGivesAFailedLineAndStillFinishes) {
    const fs::path gone = dir_ / "removed";  // the folder went away meanwhile
    testing::internal::CaptureStdout();
    save_screenshot(request(gone / "shot-9.png", 9), picture().view());
    const std::string out = testing::internal::GetCapturedStdout();
    // The error text after the colon is left open, so only the start of the line and the arguments
    // that follow are compared.
    const std::string prefix = "9 FAILED " + (gone / "shot-9.png").string() + ": ";
    EXPECT_EQ(out.rfind(prefix, 0), 0u) << out;
    EXPECT_NE(out.find(" args: --empty --screenshot=x\n"), std::string::npos) << out;
    EXPECT_EQ(test_support::read_whole_file(dir_ / "shots.log"), out);
    EXPECT_EQ(pending_->load(), 0u);
    EXPECT_EQ(repaint_->immediate.load(), 1);
}

TEST_F(ScreenshotWriter, ALogThatCannotBeOpenedLosesOnlyItsLine) {
    ScreenshotRequest r = request(dir_ / "shot-3.png", 3);
    // Nothing creates the folder "no", so opening the log fails while the picture's own folder is
    // usable.
    r.log_path = dir_ / "no" / "shots.log";
    testing::internal::CaptureStdout();
    save_screenshot(r, picture().view());
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("3 3x2 ", 0), 0u);
    EXPECT_TRUE(fs::exists(dir_ / "shot-3.png"));
    EXPECT_EQ(pending_->load(), 0u);
}

}  // namespace
}  // namespace quill
