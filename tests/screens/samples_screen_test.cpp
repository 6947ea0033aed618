// The samples browser's screen: menu, +RIVUR list, PROJECT RAM list, the
// SAMPLE ACTION pop-up and the DELETE/UNLOAD question.
#include <gtest/gtest.h>

#include <cmath>

#include "screens/screen_fixture.hpp"
#include "ui/samples/samples.hpp"
#include "ui/screens/samples_screen.hpp"

namespace quill {
namespace {

using test_support::lit_count;
using test_support::text_at;
using test_support::text_centered_at;

// Each test sets the browser's fields directly, composes one picture and checks its pixels, so no
// key handling is involved. A text check ending in 0 expects dark glyphs on a lit bar, which is
// how the cursor row is recognised.
class SamplesScreen : public test_support::ScreenTest {
protected:
    SamplesScreen() { app().screen = Screen::Samples; }
    SamplesBrowser& browser() { return app().samples_browser; }
    // Fills the +RIVUR list with n files and leaves the cursor where it was. Selections match by
    // path, so a test that marks a row must spell it as built here: row 1 is /d/F1.wav.
    void files(std::size_t n) {
        browser().view = SamplesView::Drive;
        browser().rows.clear();
        for (std::size_t i = 0; i < n; ++i)
            browser().rows.push_back(sample_row::File{"F" + std::to_string(i), "/d/F" + std::to_string(i) + ".wav"});
    }
    // The thumb of the +RIVUR scroll bar: its top and height, or (-1, 0).
    std::pair<int, int> thumb(const OledBuffer& buf) {
        // Counts lit pixels in column 124 only, so h is the thumb's height as long as nothing else
        // lights that column.
        int top = -1, h = 0;
        for (int y = 9; y < 64; ++y) {
            if (buf.at(124, y) == 1) {
                if (top < 0) top = y;
                ++h;
            }
        }
        return {top, h};
    }
};

TEST_F(SamplesScreen, Menu) {
    browser().menu_cursor = 1;
    const OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 2, "SAMPLES", 124, 0));
    EXPECT_TRUE(text_at(buf, 8, 18, "+RIVUR", 1));
    EXPECT_TRUE(text_at(buf, 8, 28, "PROJECT RAM", 0));
}

TEST_F(SamplesScreen, DriveScrollBar) {
    files(7);
    EXPECT_EQ(lit_count(compose(), 123, 9, 5, 55), 0);  // seven rows: no bar
    // The height is the visible share of 55 rows, 55 * 7 / 8 = 48 for eight files, with a floor of
    // 3: 385 files would give 1.
    for (const auto& [n, cursor, height] : std::vector<std::tuple<std::size_t, std::uint64_t, int>>{
             {8, 0, 48}, {100, 99, 3}, {385, 0, 3}, {386, 200, 3}, {5000, 4999, 3}}) {
        files(n);
        browser().list_cursor = cursor;
        const OledBuffer buf = compose();
        const auto [top, h] = thumb(buf);
        EXPECT_EQ(h, height) << n;
        // f is the first visible row, with the cursor held on the last of the seven. For 386 files
        // and cursor 200 it is 194, so the thumb's top is 9 + 52 * 194 / 379 = 35, rounded down.
        const std::size_t f = std::min<std::size_t>(n - 7, cursor > 6 ? cursor - 6 : 0);
        EXPECT_EQ(top, 9 + static_cast<int>((55 - height) * f / (n - 7))) << n;
        EXPECT_EQ(buf.at(125, 9), 1);
    }
}

TEST_F(SamplesScreen, DriveRows) {
    browser().view = SamplesView::Drive;
    browser().folder = {"DRUMS"};
    browser().rows = {sample_row::Folder{"KICKS", true, "KICKS"},
                      sample_row::File{"\xff\xfe" "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "/d/long.wav"},
                      sample_row::File{"SNARE", "/d/snare.wav"}};
    browser().list_cursor = 2;
    browser().drive_selection = {"/d/snare.wav"};
    browser().move_list = {"/d/long.wav"};
    // The pool must be long enough for the two indexes written next; index 140 is slot 141.
    app().project.samples.assign(300, std::nullopt);
    app().project.samples[200] = SampleRef{"SNARE", "/d/snare.wav"};
    app().project.samples[140] = SampleRef{"SNARE", "/d/snare.wav"};
    const OledBuffer buf = compose();
    // Nine columns are reserved before the name and the whole is centred on 64, hence 64 + 9 = 73.
    EXPECT_TRUE(text_at(buf, 73 - (text_width(FONT_SMALL, "DRUMS") + 9) / 2, 1, "DRUMS"));
    EXPECT_TRUE(text_at(buf, 6, 11, "KICKS"));
    // The literal is split because a hex escape takes every hex digit after it, and the letters A
    // to F would join it. Each stray byte counts as one character, which leaves 18 letters, up to
    // R.
    EXPECT_TRUE(text_at(buf, 6, 19, "\xff\xfe" "ABCDEFGHIJKLMNOPQR"));  // 20 characters, two of them ill-formed
    EXPECT_TRUE(text_at(buf, 0, 19, ">"));
    EXPECT_TRUE(text_at(buf, 6, 27, "SNARE", 0));
    EXPECT_EQ(buf.at(4, 28), 0);  // the tick, dark on the bar
    EXPECT_EQ(buf.at(0, 30), 0);
    // A bank holds 127 slots, so slot 141 is number 141 - 127 = 14 of bank B.
    const int w = text_width(FONT_SMALL, "B014");  // slot 141 is the lower of 141 and 201
    EXPECT_TRUE(text_at(buf, 121 - w, 27, "B014", 0));
    EXPECT_EQ(buf.at(116 - w, 27), 0);
}

TEST_F(SamplesScreen, EmptyFolder) {
    browser().view = SamplesView::Drive;
    const OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 30, "EMPTY", 120));
    EXPECT_TRUE(text_at(buf, 73 - (text_width(FONT_SMALL, "/") + 9) / 2, 1, "/"));
}

TEST_F(SamplesScreen, RamListEnd) {
    browser().view = SamplesView::Ram;
    browser().ram_cursor = 5000;  // past the list: the last row
    const OledBuffer buf = compose();
    // Seven rows, eight pixels apart, end at 11 + 6 * 8 = 59, so the window opens on H121.
    EXPECT_TRUE(text_at(buf, 6, 11, "H121:"));
    EXPECT_TRUE(text_at(buf, 6, 59, "H127:", 0));
    EXPECT_EQ(lit_count(buf, 124, 61, 3, 3), 9);  // the thumb at the bottom
    const ShortText title("RAM > BANK H");
    EXPECT_TRUE(text_at(buf, 64 - text_width(FONT_SMALL, title) / 2, 1, title));
}

TEST_F(SamplesScreen, RamRowsAndSizes) {
    browser().view = SamplesView::Ram;
    auto mono = std::make_shared<SampleData>();
    mono->left.assign(4096, 0.0f);
    mono->right = mono->left;
    // The file still has to count as mono: 4096 frames * 2 bytes is 0.0078 MB, shown as 0.01,
    // where two channels would round to 0.02.
    mono->right[1] = 0.5f;  // differs between the probes only
    auto stereo = std::make_shared<SampleData>();
    stereo->left.assign(524288, 0.0f);
    stereo->right.assign(524288, 0.0f);
    // NaN compares unequal to 0, so this one sample makes the buffer stereo: 524288 frames * 2
    // channels * 2 bytes is exactly 2 MB.
    stereo->right[0] = std::nanf("");
    app().sample_buffers = {mono, stereo};
    app().project.samples = {SampleRef{"KICK", "/k.wav"}, SampleRef{"PAD", "/p.wav"}};
    browser().ram_selection = {0};
    const OledBuffer buf = compose();
    EXPECT_TRUE(text_at(buf, 6, 11, "A000:OFF", 0));
    EXPECT_TRUE(text_at(buf, 6, 19, "A001:KICK"));
    EXPECT_TRUE(text_at(buf, 122 - text_width(FONT_SMALL, "0.01MB"), 19, "0.01MB"));
    EXPECT_TRUE(text_at(buf, 122 - text_width(FONT_SMALL, "2.00MB"), 27, "2.00MB"));
    EXPECT_TRUE(text_at(buf, 6, 35, "A003:"));
    EXPECT_EQ(lit_count(buf, 124, 9, 3, 3), 9);  // the bar shows at the top as well
}

TEST_F(SamplesScreen, ActionPopup) {
    files(3);
    browser().drive_selection = {"/d/F1.wav"};
    browser().popup_open = true;
    browser().bank_select = true;
    browser().dest_bank = 2;
    OledBuffer buf = compose();
    EXPECT_TRUE(text_at(buf, 2, 2, "1 SAMPLE"));
    EXPECT_TRUE(text_at(buf, 22, 33, "C", 1, FONT_TALL));
    EXPECT_TRUE(text_centered_at(buf, 28, 50, "FN+Y", 36, 0));
    EXPECT_EQ(lit_count(buf, 0, 60, 61, 4), 0);
    const std::vector<SampleAction> rows = browser().action_rows(app().project);
    // Stops the test here when the list is empty, since rows[0] below would be out of range.
    ASSERT_FALSE(rows.empty());
    // The expected label comes from the browser's own action list, so this checks the drawing and
    // not which action is first.
    EXPECT_TRUE(text_at(buf, 64, 1, sample_action_labels(rows[0], 0), 0));

    browser().view = SamplesView::Ram;
    buf = compose();
    // The file marked in the +RIVUR view is not counted here; PROJECT RAM has its own selection,
    // which is empty.
    EXPECT_TRUE(text_at(buf, 2, 2, "0 SAMPLES"));
    EXPECT_EQ(lit_count(buf, 0, 18, 60, 46), 0);  // no destination panel in PROJECT RAM
}

TEST_F(SamplesScreen, QuestionShowsWithThePopupClosed) {
    files(3);
    // The count in the question comes from the confirm itself, as no row is selected here.
    browser().confirm = SamplesConfirm{SamplesConfirm::Kind::Delete, 1};
    OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 23, "DELETE 1 SAMPLES?", 104));
    EXPECT_TRUE(text_centered_at(buf, 64, 34, "CONFIRM? Y/N", 104));
    EXPECT_TRUE(text_at(buf, 6, 11, "F0", 0));  // the list stays around the box
    browser().confirm = SamplesConfirm{SamplesConfirm::Kind::Unload, 12};
    EXPECT_TRUE(text_centered_at(compose(), 64, 23, "UNLOAD 12 SAMPLES?", 104));
}

}  // namespace
}  // namespace quill
