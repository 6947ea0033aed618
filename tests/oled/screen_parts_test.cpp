/*
 * Checks the parts that menu screens are put together from: a track name in parentheses, a song
 * table cell and the marker line of a zoomed sample view. The drawing parts are run on a buffer
 * and read back as text, small ASCII pictures or pixel counts. For the marker, zoom_column first
 * turns a frame into a column or -1, and zoom_marker then draws that column shifted by the left
 * edge of the view.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "support/oled_check.hpp"
#include "ui/menu/screen_parts.hpp"

namespace quill {
namespace {

using test_support::lit_count;
using test_support::region_ascii;
using test_support::text_at;

TEST(SetupNameText, FittedInParentheses) {
    const std::vector<std::string> names = {"KICK", "A VERY LONG TRACK NAME", ""};
    EXPECT_EQ(setup_name_text(names, 0), "(KICK)");
    // The limit of 44 pixels applies to the name alone; the parentheses come on top of it.
    EXPECT_EQ(setup_name_text(names, 1), "(" + fit_text(FONT_SMALL, names[1], 44) + ")");
    EXPECT_LE(text_width(FONT_SMALL, fit_text(FONT_SMALL, names[1], 44)), 44);
    EXPECT_EQ(setup_name_text(names, 2), "()");
    // Index 3 is one past the last name and gives the same text as an empty name.
    EXPECT_EQ(setup_name_text(names, 3), "()");
}

TEST(SongCell, SelectedColumnIsInverted) {
    OledBuffer buf;
    song_cell(buf, {20, true, 2}, 2, 10, 15, "A01");
    // The block is the 15 x 5 text area at (10, 20) grown by one pixel on each side: columns 9 to
    // 25, rows 19 to 25.
    EXPECT_EQ(lit_count(buf, 9, 19, 17, 7), lit_count(buf));  // nothing outside the block
    EXPECT_EQ(buf.at(9, 19), 1);
    EXPECT_EQ(buf.at(25, 25), 1);
    EXPECT_EQ(buf.at(26, 19), 0);
    EXPECT_EQ(buf.at(9, 26), 0);
    EXPECT_TRUE(text_at(buf, 10, 20, "A01", 0));

    // Inversion needs both the flag and a matching column; each of these rows fails one of the
    // two.
    for (const SongCellRow row : {SongCellRow{20, true, 1}, SongCellRow{20, false, 2}}) {
        OledBuffer plain;
        song_cell(plain, row, 2, 10, 7, "A01LONG");  // fitted to 7 pixels: "A0"
        EXPECT_TRUE(text_at(plain, 10, 20, "A0", 1));
        EXPECT_EQ(lit_count(plain), lit_count(plain, 10, 20, 7, 5));
    }
}

TEST(ZoomMarker, ColumnLineAndFlag) {
    // A view of exactly 126 frames: one frame a column.
    const ZoomView tight{10000, 5000, 20, 126, 1, 30, 20};
    // The view reaches 63 frames to each side of 5000, from 4937 to 5063. Both ends count, so 126
    // columns give results from 0 to 126.
    EXPECT_EQ(zoom_column(tight, 4937), 0);
    EXPECT_EQ(zoom_column(tight, 5063), 126);  // the right end is drawn
    EXPECT_EQ(zoom_column(tight, 5064), -1);   // one frame further is not
    EXPECT_EQ(zoom_column(tight, 4936), -1);
    EXPECT_EQ(zoom_column(tight, std::nan("")), -1);
    EXPECT_EQ(zoom_column(tight, INFINITY), -1);

    OledBuffer buf;
    zoom_marker(buf, tight, 5063, 1);
    // Column 126 lands on x = 1 + 126 = 127, the last one on the screen. The line starts lit on
    // row 30 and then skips every other row.
    EXPECT_EQ(region_ascii(buf, 127, 30, 1, 20), "#\n.\n#\n.\n#\n.\n#\n.\n#\n.\n#\n.\n#\n.\n#\n.\n#\n.\n#\n.\n");

    // The flag points right: column x, then the triangle, toggled over the line.
    buf = {};
    zoom_marker(buf, tight, 5000 - 60, 1);  // column 3: x = 4
    EXPECT_EQ(region_ascii(buf, 4, 30, 4, 6),
              "##..\n"
              ".##.\n"
              "####\n"
              ".##.\n"
              "##..\n"
              "....\n");
    buf = {};
    zoom_marker(buf, tight, 5000 - 60, -1);
    // The mirrored flag lies left of the line, so the region starts at 1 to have the line at x = 4
    // in its last column.
    EXPECT_EQ(region_ascii(buf, 1, 30, 4, 6),
              "..##\n"
              ".##.\n"
              "####\n"
              ".##.\n"
              "..##\n"
              "....\n");
}

TEST(ZoomMarker, DirectionZeroLeavesTheTopRowsAsTheyWere) {
    const ZoomView tight{10000, 5000, 20, 126, 1, 30, 20};
    OledBuffer before;
    Oled::fill_rect(before, 0, 28, 128, 3, 1);
    // A lone lit pixel on an odd row, where the dotted line is dark: it would be lost if the line
    // were drawn from the top.
    Oled::set_pixel(before, 64, 33, 1);
    OledBuffer buf = before;
    zoom_marker(buf, tight, 5000, 0);  // column 63: x = 64
    EXPECT_EQ(region_ascii(buf, 0, 30, 128, 5), region_ascii(before, 0, 30, 128, 5));
    // The dots still count from row 30, not from the first row drawn, so row 35 is dark and row 36
    // lit.
    for (int y = 35; y < 50; ++y) EXPECT_EQ(buf.at(64, y), (y - 30) % 2 == 0 ? 1 : 0) << y;
    EXPECT_EQ(buf.at(64, 50), 0);
}

TEST(ZoomMarker, ViewGeometryAndOddValues) {
    // A wide view: 10000 frames at zoom 0, centre clamped into the sample.
    const ZoomView whole{10000, -50, 0, 126, 0, 0, 64};
    EXPECT_EQ(zoom_column(whole, 0), 0);
    EXPECT_EQ(zoom_column(whole, 10000), 126);
    EXPECT_EQ(zoom_column(whole, 5000), 63);
    // Odd views draw nothing or something on the screen, never out of bounds.
    for (const ZoomView& v : {ZoomView{0, 0, 0, 126, 0, 0, 64}, ZoomView{std::nan(""), 0, 0, 126, 0, 0, 64},
                              ZoomView{1e300, 1e300, -1e300, 126, 0, 0, 64}, ZoomView{100, 50, std::nan(""), 126, -1000, -1000, 5000},
                              ZoomView{100, 50, 0, 126, 2000000000, 2000000000, 2000000000}}) {
        OledBuffer buf;
        zoom_marker(buf, v, 50, 1);
        // -1e308 is far outside the range of int, and converting such a double to int is undefined
        // in C++, so the range has to be tested first.
        zoom_marker(buf, v, -1e308, -1);
    }
}

}  // namespace
}  // namespace quill
