// ALLOCATE SLICE, the SLICE menu, CREATE SLICE GRID and the slice editor.
#include <gtest/gtest.h>

#include "screens/screen_fixture.hpp"

namespace quill {
namespace {

using test_support::lit_count;
using test_support::same_outside;
using test_support::text_at;
using test_support::text_centered_at;

// ALLOCATE SLICE and the SLICE menu both take their row from preset_kit_cursor, which the
// PRESET/KIT menu uses as well, so they can meet a value that is not theirs.
class SliceMenus : public test_support::ScreenTest {};

TEST_F(SliceMenus, AllocateStartsDark) {
    app().screen = Screen::Allocate;
    app().preset_kit_cursor = 1;
    const OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 2, "ALLOCATE SLICE", 124, 0));
    EXPECT_TRUE(text_at(buf, 8, 16, "CREATE LINEAR LOCKS", 1));
    EXPECT_TRUE(text_at(buf, 8, 25, "CREATE RANDOM LOCKS", 0));
    // Rows are 9 pixels apart, and a bar starts one pixel above its text: y 24 for the text at 25.
    EXPECT_EQ(buf.at(4, 15), 0);  // no bar on row 0
    EXPECT_EQ(buf.at(4, 24), 1);
    EXPECT_EQ(lit_count(buf, 0, 34, 128, 18), 0);  // nothing of the main screen
}

TEST_F(SliceMenus, SliceMenuOverMainAndForeignCursor) {
    app().screen = Screen::Main;
    const OledBuffer main = compose();
    app().screen = Screen::SliceMenu;
    app().preset_kit_cursor = 2;
    OledBuffer buf = compose();
    // The menu is a window over the main screen: outside this rectangle, 86 wide and 42 high, the
    // two frames must agree.
    EXPECT_TRUE(same_outside(main, buf, 22, 11, 86, 42));
    EXPECT_EQ(buf.at(25, 32), 1);  // the bar of row 2
    EXPECT_EQ(buf.at(25, 14), 0);
    EXPECT_TRUE(text_centered_at(buf, 65, 33, "CREATE LINEAR LOCKS", 78, 0));
    EXPECT_TRUE(text_centered_at(buf, 65, 15, "EDIT SLICE POINTS", 78, 1));

    app().preset_kit_cursor = 4;  // the PRESET/KIT menu's value: no bar, all lit
    buf = compose();
    // The four rows would have their bars at y 14, 23, 32 and 41; index 4 is past the last of
    // them.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(buf.at(25, 14 + 9 * i), 0) << i;
    EXPECT_TRUE(text_centered_at(buf, 65, 42, "CREATE RANDOM LOCKS", 78, 1));
}

TEST_F(SliceMenus, GridAndItsQuestion) {
    app().screen = Screen::SliceGrid;
    app().slice_grid_count = -3;
    app().slice_grid_transient = true;
    OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 12, "CREATE SLICE GRID", 116, 0));
    EXPECT_TRUE(text_centered_at(buf, 26, 24, "-3", 30, 1, FONT_TALL));
    EXPECT_TRUE(text_centered_at(buf, 100, 24, "ON", 30, 1, FONT_TALL));
    EXPECT_TRUE(text_centered_at(buf, 64, 48, "YES:CREATE  NO:EXIT", 114));

    app().slice_grid_confirm = true;
    buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 27, "THE OLD SLICES WILL", 116));
    EXPECT_TRUE(text_centered_at(buf, 64, 48, "YES:OK  NO:CANCEL", 116));
    EXPECT_EQ(lit_count(buf, 5, 20, 118, 7), 0);   // no count or switch
    EXPECT_EQ(lit_count(buf, 5, 40, 118, 8), 0);
}

class SliceEditor : public test_support::ScreenTest {
protected:
    // Points the track at sample 1, the first entry of sample_buffers, but loads nothing: a test
    // calls sample() first or gets NO SAMPLE.
    SliceEditor() {
        app().screen = Screen::SliceEdit;
        track().machine = Machine::Slice;
        track().values[pid::SAMP] = 1;
        app().sample_rate = 48000;
    }
    void sample(std::size_t n) {
        auto s = std::make_shared<SampleData>();
        // Constant levels give a waveform of the same height in every column, so single pixels can
        // stand for whole stretches of it.
        s->left.assign(n, 0.5f);
        s->right.assign(n, 0.25f);
        app().sample_buffers = {s};
    }
};

TEST_F(SliceEditor, NoSample) {
    const OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 28, "NO SAMPLE", 120));
    EXPECT_EQ(lit_count(buf), lit_count(buf, 0, 28, 128, 5));
}

TEST_F(SliceEditor, CursorPastTheEndShowsTheLastSlice) {
    sample(48000);
    // Slice 2 is 24000 frames long, 0.50 s at 48000. It starts at column 126 * 24000 / 48000 = 63,
    // which is x 64, so x 70 lies inside the highlight and x 30 outside.
    track().slices = {{0, 24000, 0}, {24000, 48000, 24000}};
    app().slice_view.cursor = 9;
    app().slice_view.position = 24000;
    const OledBuffer buf = compose();
    const int x1 = text_width(FONT_SMALL, "< SLICE 02/02 >") + 1;
    EXPECT_TRUE(text_at(buf, 1, 1, "< SLICE 02/02 >"));
    EXPECT_TRUE(text_at(buf, x1 + 7, 1, "0.50\u02e2"));
    EXPECT_TRUE(text_at(buf, 127 - text_width(FONT_SMALL, "24000"), 1, "24000"));
    // the right half is highlighted and its waveform dark inside
    EXPECT_EQ(buf.at(70, 20), 1);
    EXPECT_EQ(buf.at(70, 28), 0);
    EXPECT_EQ(buf.at(30, 28), 1);
}

TEST_F(SliceEditor, EmptySliceAndOutOfView) {
    // 126 frames over 126 columns put one frame in each, so frame 63 is column 63; columns start
    // at x 1.
    sample(126);
    track().slices = {{63, 63, 63}};
    app().sample_rate = 0;  // counts as 1
    OledBuffer buf = compose();
    const int x1 = text_width(FONT_SMALL, "< SLICE 01/01 >") + 1;
    EXPECT_TRUE(text_at(buf, x1 + 7, 1, "0.00\u02e2"));
    // a highlight one column wide at column 63 (x 64), seen between the bands
    EXPECT_EQ(buf.at(64, 37), 1);
    EXPECT_EQ(buf.at(63, 37), 0);
    EXPECT_EQ(buf.at(65, 37), 0);

    sample(48000);
    track().slices = {{40000, 41000, 40000}};
    // Each zoom step halves the view: 48000 / 2^4 = 3000 frames. Near frame 0 the slice at 40000
    // is out of sight, so no column is drawn dark.
    app().slice_view.zoom = 4;  // 3000 frames around the centre
    app().slice_view.centre = 0;
    buf = compose();
    for (int x = 1; x <= 126; ++x) EXPECT_EQ(buf.at(x, 27), 1) << x;  // the whole waveform lit
}

TEST_F(SliceEditor, LinkedIcon) {
    sample(1000);
    track().slices = {{0, 1000, 0}};
    OledBuffer buf = compose();
    // Unlinked, the icon has a gap at x 15 between lit pixels at 10 and 21; linked, the gap is
    // closed.
    EXPECT_EQ(buf.at(15, 12), 0);
    EXPECT_EQ(buf.at(10, 12), 1);
    EXPECT_EQ(buf.at(21, 12), 1);
    app().slice_view.linked = true;
    buf = compose();
    EXPECT_EQ(buf.at(15, 12), 1);
    EXPECT_EQ(buf.at(16, 12), 1);
    EXPECT_EQ(buf.at(12, 12), 1);
    EXPECT_EQ(buf.at(19, 12), 1);
}

}  // namespace
}  // namespace quill
