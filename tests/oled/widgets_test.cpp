/*
 * Checks the list, grid and popup widgets by drawing each one into a buffer and reading back its
 * texts, corners, bars and cleared areas at fixed pixel positions. Text is looked up in colour 1
 * on a dark ground and in colour 0 on a lit bar, which is how a test tells the row under the
 * cursor from the others. Several tests reset the buffer and draw again, since a widget need not
 * clear what it does not cover. The popups are also drawn over an existing picture, to show that
 * they leave everything outside their box alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "support/oled_check.hpp"
#include "ui/menu/list_widgets.hpp"
#include "ui/menu/popups.hpp"

namespace quill {
namespace {

using test_support::ascii_dump;
using test_support::lit_count;
using test_support::region_ascii;
using test_support::same_outside;
using test_support::text_at;
using test_support::text_centered_at;

// The labels count from 0, so the text found on the screen tells directly which index is shown
// there. Group and value stay empty, which leaves the full width to the label.
std::vector<MenuRow> numbered_rows(int count) {
    std::vector<MenuRow> rows;
    for (int i = 0; i < count; ++i) rows.push_back({"", "ROW " + std::to_string(i), MenuValue::none()});
    return rows;
}

// The lit rows of the scroll bar's thumb in column 125 between rows 11 and 62.
std::pair<int, int> thumb_rows(const OledBuffer& buf) {
    int first = -1, n = 0;
    // Rows 10 and 63 belong to the bar's outline, which is lit in this column whatever the thumb
    // does, so they are left out.
    for (int y = 11; y <= 62; ++y)
        if (buf.at(125, y) == 1) {
            if (first < 0) first = y;
            ++n;
        }
    // With nothing lit this is {-1, 0}, the same pair the cases use for a list without a scroll
    // bar.
    return {first, n};
}

TEST(MenuList, WindowAndScrollBar) {
    struct Case {
        int count, cursor;
        int first_row;        // the row shown at the top
        int thumb_top, thumb_rows;  // -1, 0: no scroll bar
    };
    // The thumb takes 52 x 5 / count rows, rounded down, and at least 3. Its top is 11 plus first
    // row x free rows / (count - 5). For 6 rows that is 260 / 6 = 43, leaving 9 free, so first row
    // 1 puts it at 11 + 1 x 9 / 1 = 20.
    const std::vector<Case> cases = {
        {5, 4, 0, -1, 0},       // five rows never scroll
        {6, 5, 1, 20, 43},      // the thumb sits at the bottom
        {20, 0, 0, 11, 13},     // (54 - 2) x 5 / 20 = 13
        {20, 19, 15, 50, 13},   // offset 15 x 39 / 15 = 39
        {200, 0, 0, 11, 3},     // 1 raised to 3
        {200, 199, 195, 60, 3},
    };
    for (const auto& c : cases) {
        OledBuffer buf;
        const auto rows = numbered_rows(c.count);
        Oled::menu_list(buf, "SETUP", rows, c.cursor);
        // Five rows fit, so a cursor on the last of 20 rows gives first row 19 - 4 = 15.
        EXPECT_EQ(first_visible_row(c.count, c.cursor), c.first_row);
        const std::string top = "ROW " + std::to_string(c.first_row);
        // The top row is dark on lit only when the cursor is on it, as with 20 rows and cursor 0.
        EXPECT_TRUE(text_at(buf, 34, 12, top, c.cursor == c.first_row ? 0 : 1)) << c.count << "/" << c.cursor;
        EXPECT_EQ(thumb_rows(buf), std::make_pair(c.thumb_top, c.thumb_rows)) << c.count << "/" << c.cursor;
        if (c.thumb_rows > 0) {
            EXPECT_EQ(region_ascii(buf, 124, 10, 4, 1), ".##.\n");  // the bar's outline, no corners
            EXPECT_EQ(buf.at(124, 11), 1);
            EXPECT_EQ(buf.at(127, 62), 1);
        } else {
            // Without a scroll bar the whole strip at the right edge, columns 123 to 127, has to
            // stay dark.
            EXPECT_EQ(lit_count(buf, 123, 10, 5, 54), 0);
        }
    }
}

TEST(MenuList, TitleCursorAndLabels) {
    const std::vector<MenuRow> rows = {
        {"", "PLAIN", MenuValue::none()},
        {"", "NEXT", MenuValue::more()},
        {"", "VALUE", MenuValue::of_text("ON")},
    };
    OledBuffer buf;
    Oled::menu_list(buf, "SETUP", rows, 1);
    // Title bar: a lit 128 x 9 box without corners, dark title centred at 64.
    EXPECT_EQ(buf.at(0, 0), 0);
    EXPECT_EQ(buf.at(127, 8), 0);
    EXPECT_EQ(buf.at(1, 0), 1);
    EXPECT_TRUE(text_centered_at(buf, 64, 2, "SETUP", 124, 0));
    EXPECT_TRUE(text_at(buf, 34, 12, "PLAIN", 1));
    // The cursor bar: columns 32..121, rows 20..27, corners dark.
    for (auto [x, y] : {std::pair{33, 20}, {120, 20}, {32, 21}, {121, 26}, {60, 27}}) EXPECT_EQ(buf.at(x, y), 1);
    EXPECT_EQ(buf.at(121, 20), 0);
    EXPECT_EQ(buf.at(32, 27), 0);
    EXPECT_EQ(buf.at(32, 20), 0);
    EXPECT_EQ(buf.at(121, 27), 0);
    EXPECT_TRUE(text_at(buf, 34, 22, "NEXT", 0));
    // The dots share the bottom row of the label text, which runs from row 22 to row 26.
    EXPECT_EQ(region_ascii(buf, 115, 26, 5, 1), ".#.#.\n");  // three dark dots on the bar
    EXPECT_TRUE(text_at(buf, 34, 32, "VALUE", 1));
    // Values are right-aligned so that their last column is 119, whatever their width.
    EXPECT_TRUE(text_at(buf, 120 - text_width(FONT_SMALL, "ON"), 32, "ON", 1));
    test_support::dump_png_if_asked(buf, "menu_list");
}

TEST(MenuList, GroupColumnJoinsRuns) {
    const std::vector<MenuRow> rows = {
        {"AUTO", "FIRST", MenuValue::none()},
        {"AUTO", "SECOND", MenuValue::none()},
        {"MIDI", "THIRD", MenuValue::none()},
    };
    OledBuffer buf;
    Oled::menu_list(buf, "SETUP", rows, 2);
    EXPECT_TRUE(text_at(buf, 1, 12, "AUTO"));
    EXPECT_EQ(lit_count(buf, 0, 20, 29, 10), 0);  // not repeated on the second row
    EXPECT_TRUE(text_at(buf, 1, 32, "MIDI"));
    // Line at x 29: 10 rows from the first AUTO row, 8 from the second, 8 from MIDI's.
    std::string column;
    // Rows 10 to 39 cover the three menu rows, 10 pixels each.
    for (int y = 10; y < 40; ++y) column += buf.at(29, y) == 1 ? '#' : '.';
    // The first AUTO row fills its whole pitch because the next row has the same group, giving 10
    // + 8 = 18 lit pixels without a break. The two dark pixels after them separate AUTO from MIDI.
    EXPECT_EQ(column, "##################..########..");
    // A group fitted to 26 pixels.
    const std::vector<MenuRow> wide = {{"ABCDEFGHIJ", "X", MenuValue::none()}};
    buf = {};
    Oled::menu_list(buf, "", wide, 0);
    EXPECT_TRUE(text_at(buf, 1, 12, fit_text(FONT_SMALL, "ABCDEFGHIJ", 26)));
    // Columns 25 to 28, between the shortened group name and its line at x 29, stay dark.
    EXPECT_EQ(lit_count(buf, 25, 12, 4, 5), 0);
}

TEST(MenuList, LabelsLeaveRoomForTheirValue) {
    const std::string long_label = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    struct Case {
        MenuValue value;
        int room;
    };
    // A row without a value leaves 85 pixels for the label. Five characters take 5 x 3 + 4 gaps =
    // 19, and 3 more keep label and value apart, so 63 remain. An empty text takes nothing, not
    // even those 3.
    const std::vector<Case> cases = {
        {MenuValue::none(), 85},
        {MenuValue::more(), 77},
        {MenuValue::check(false), 75},
        {MenuValue::of_text("12345"), 85 - 19 - 3},
        {MenuValue::of_text(""), 85},
    };
    for (const auto& c : cases) {
        OledBuffer buf;
        const std::vector<MenuRow> rows = {{"", long_label, c.value}};
        // Cursor -1 matches no row, so the label is drawn lit and without a bar.
        Oled::menu_list(buf, "", rows, -1);
        const std::string fitted = fit_text(FONT_SMALL, long_label, c.room);
        EXPECT_TRUE(text_at(buf, 34, 12, fitted)) << c.room;
        EXPECT_LE(text_width(FONT_SMALL, fitted), c.room);
        // One more character would not fit, which shows that the label is cut no earlier than
        // needed. Counting by size() works because every character here is one byte.
        EXPECT_GT(text_width(FONT_SMALL, long_label.substr(0, fitted.size() + 1)), c.room);
    }
}

TEST(MenuValueTest, CheckBoxOnAndOffTheCursor) {
    // On the cursor (colour 0) over the lit bar: dark outline, dark tick, the rest lit.
    OledBuffer on_bar;
    Oled::fill_rect(on_bar, 100, 9, 28, 9, 1);
    // The box is 7 x 7 and starts one row above the text row, at row 11. Its picture is the exact
    // inverse of the one expected for colour 1 below.
    Oled::menu_value(on_bar, 12, MenuValue::check(true), 0);
    EXPECT_EQ(region_ascii(on_bar, 113, 11, 7, 7),
              "#.....#\n"
              ".####..\n"
              ".####..\n"
              "..##.#.\n"
              ".#.#.#.\n"
              ".##.##.\n"
              "#.....#\n");
    // Elsewhere: the square cleared dark, outline and tick lit.
    OledBuffer plain;
    // A fully lit ground makes the clearing visible: dark pixels inside the outline and at its
    // corners can only come from the widget.
    plain.bytes.fill(1);
    Oled::menu_value(plain, 12, MenuValue::check(true), 1);
    EXPECT_EQ(region_ascii(plain, 113, 11, 7, 7),
              ".#####.\n"
              "#....##\n"
              "#....##\n"
              "##..#.#\n"
              "#.#.#.#\n"
              "#..#..#\n"
              ".#####.\n");
    OledBuffer off;
    Oled::menu_value(off, 12, MenuValue::check(false), 1);
    // Four sides of 7 pixels without their corners make 4 x 5 = 20.
    EXPECT_EQ(lit_count(off), 20);  // the outline only
    OledBuffer text;
    Oled::menu_value(text, 12, MenuValue::of_text("OFF"), 1);
    // "OFF" is 11 pixels wide, so it starts at 120 - 11 = 109.
    EXPECT_TRUE(text_at(text, 109, 12, "OFF"));
    EXPECT_EQ(lit_count(text, 120, 0, 8, 64), 0);
}

TEST(SettingsList, Layout) {
    const std::vector<MenuRow> rows = {
        {"G", "NAME", MenuValue::of_text("A VERY LONG PROJECT NAME")},
        {"", "SYNC", MenuValue::check(true)},
    };
    OledBuffer buf;
    Oled::settings_list(buf, "PROJECT MENU", rows, 1);
    EXPECT_TRUE(text_at(buf, 1, 2, fit_text(FONT_SMALL, "PROJECT MENU", 34)));
    EXPECT_EQ(region_ascii(buf, 0, 9, 35, 1), std::string(34, '#') + ".\n");
    // Text shortened to max(32, 78 - width of NAME) = 60, then right-aligned.
    ASSERT_EQ(78 - text_width(FONT_SMALL, "NAME"), 60);
    const std::string value = fit_text(FONT_SMALL, "A VERY LONG PROJECT NAME", 60);
    EXPECT_TRUE(text_at(buf, 120 - text_width(FONT_SMALL, value), 4, value));
    EXPECT_TRUE(text_at(buf, 38, 4, "NAME"));
    // The label ends at 38 + 18 = 56, and 3 pixels of space make 59. A value of at most 60 pixels
    // starts at 60 or further right, so the two never touch.
    EXPECT_LE(38 + 18 + 3, 120 - text_width(FONT_SMALL, value));
    EXPECT_EQ(lit_count(buf, 0, 10, 30, 54), 0);  // the group is not shown
    // Cursor row 1: bar at columns 36..121, rows 14..24.
    EXPECT_EQ(buf.at(36, 14), 0);
    EXPECT_EQ(buf.at(37, 14), 1);
    EXPECT_EQ(buf.at(121, 24), 0);
    EXPECT_TRUE(text_at(buf, 38, 17, "SYNC", 0));
    EXPECT_EQ(lit_count(buf, 123, 0, 5, 64), 0);  // two rows: no scroll bar
    test_support::dump_png_if_asked(buf, "settings_list");

    buf = {};
    const auto many = numbered_rows(12);
    Oled::settings_list(buf, "X", many, 11);
    // Rows are 13 pixels apart and five fit, so with the cursor on the last of 12 rows ROW 11 is
    // on the fifth line, at 4 + 52 = 56.
    EXPECT_TRUE(text_at(buf, 38, 4 + 13 * 4, "ROW 11", 0));
    EXPECT_EQ(buf.at(124, 1), 1);  // scroll bar from row 0, 64 high
    // Row 62 is the last one inside the outline, and it is lit because the thumb of a list
    // scrolled to its end touches the bottom.
    EXPECT_EQ(buf.at(125, 62), 1);
}

TEST(CellGrid, NumbersLabelsAndRing) {
    OledBuffer buf;
    Oled::cell_grid(buf, 20, CellMask::of16(0b101), std::nullopt, false, 0);
    for (int i = 0; i < 16; ++i) {
        // Eight cells to a row, 15 pixels apart, with the rows 14 apart: cell 9 is at x = 2 + 15 =
        // 17 and y = 20 + 14 = 34.
        const int x = 2 + 15 * (i % 8), y = 20 + 14 * (i / 8);
        const bool on = i == 0 || i == 2;
        EXPECT_TRUE(text_centered_at(buf, x + 7, y + 4, std::to_string(i + 1), 12, on ? 0 : 1)) << i;
        EXPECT_EQ(buf.at(x, y), 0) << i;  // no corners
        EXPECT_EQ(buf.at(x + 1, y), 1) << i;
        // The first pixel inside the outline tells a filled cell from an empty one.
        EXPECT_EQ(buf.at(x + 1, y + 1), on ? 1 : 0) << i;
    }

    buf = {};
    const std::string_view lrfx[] = {"L", "R", "FX"};
    Oled::cell_grid(buf, 0, CellMask::of8(0b1010), lrfx, false, 0);  // bit 1 (R) and 3 on
    EXPECT_TRUE(text_centered_at(buf, 2 + 7, 4, "L", 12, 1));
    EXPECT_TRUE(text_centered_at(buf, 17 + 7, 4, "R", 12, 0));
    EXPECT_TRUE(text_centered_at(buf, 32 + 7, 4, "FX", 12, 1));
    // Cells beyond the three labels are only dotted, even cell 3, whose bit is on. The expected
    // cell is drawn at the same position, so the dots can be compared one by one.
    for (int i = 3; i < 16; ++i) {
        const int x = 2 + 15 * (i % 8), y = 14 * (i / 8);
        OledBuffer dotted;
        Oled::dotted_rect(dotted, x, y, 13, 12);
        EXPECT_EQ(region_ascii(buf, x, y, 13, 12), region_ascii(dotted, x, y, 13, 12)) << i;
    }

    buf = {};
    // Every bit is on, yet cell 9 shows nothing but the ring of dots: neither its fill nor its
    // number 10 is left.
    Oled::cell_grid(buf, 20, CellMask::of16(0xFFFF), std::nullopt, true, 9);
    const int x = 2 + 15, y = 34;
    EXPECT_EQ(region_ascii(buf, x, y, 13, 12),
              ".............\n"
              "....#.#.#....\n"
              "..#.......#..\n"
              ".............\n"
              ".#.........#.\n"
              ".............\n"
              ".#.........#.\n"
              ".............\n"
              ".#.........#.\n"
              ".............\n"
              "..#.......#..\n"
              "....#.#.#....\n");
    EXPECT_EQ(lit_count(buf, x, y, 13, 12), 16);
    test_support::dump_png_if_asked(buf, "cell_grid");
}

TEST(PopupList, WindowBoxAndCursor) {
    std::vector<std::string> items;
    for (int i = 0; i < 10; ++i) items.push_back("ITEM " + std::to_string(i));

    OledBuffer before;
    // Lighting every third pixel lets the check outside the box notice both pixels that were
    // cleared and pixels that were lit.
    for (std::size_t i = 0; i < OLED_BYTES; i += 3) before[i] = 1;  // a picture underneath
    OledBuffer buf = before;
    Oled::popup_list(buf, 40, "SORTING", items, 9);
    EXPECT_TRUE(same_outside(before, buf, 40, 10, 88, 54));
    EXPECT_TRUE(text_centered_at(buf, 84, 12, "SORTING", 84, 0));
    // Six lines fit, so cursor 9 of 10 items makes item 4 the first one shown. The lines are 7
    // pixels apart, which puts item 9 at 20 + 35 = 55.
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(text_at(buf, 43, 20 + 7 * k, items[4 + k], 1)) << k;
    EXPECT_TRUE(text_at(buf, 43, 55, "ITEM 9", 0));  // the cursor on the last line
    EXPECT_EQ(buf.at(41, 54), 1);  // the cursor bar, rows 54..60
    EXPECT_EQ(buf.at(41, 53), 0);
    EXPECT_EQ(buf.at(126, 60), 1);
    EXPECT_EQ(buf.at(127, 60), 1);                    // the outline
    EXPECT_EQ(buf.at(41, 62), 0);                     // cleared inside
    // The title bar covers the outline's top: rows 10..17 lit across, but for the title.
    EXPECT_EQ(region_ascii(buf, 40, 10, 88, 2), std::string(88, '#') + "\n" + std::string(88, '#') + "\n");
    EXPECT_EQ(buf.at(40, 17), 1);
    EXPECT_EQ(buf.at(127, 17), 1);
    test_support::dump_png_if_asked(buf, "popup_list");

    buf = {};
    Oled::popup_list(buf, 0, "SORTING", items, 2);
    // A cursor within the first six items does not scroll the list.
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(text_at(buf, 3, 20 + 7 * k, items[k], k == 2 ? 0 : 1)) << k;

    // Item texts are not fitted: a long one runs on past the box to the screen's edge.
    buf = {};
    const std::vector<std::string> wide = {std::string(30, 'W')};
    // Cursor 1 lies past the only item, so no line is inverted. Thirty W of 5 pixels and 29 gaps
    // make 179, wider than the whole screen.
    Oled::popup_list(buf, 0, "FILTER", wide, 1);
    EXPECT_TRUE(text_at(buf, 3, 20, wide[0]));
    EXPECT_GT(lit_count(buf, 88, 20, 40, 5), 0);

    // Empty: box and title only.
    buf = {};
    Oled::popup_list(buf, 0, "EMPTY", std::vector<std::string>{}, 0);
    // The inside of the box below the title bar, without the outline, must be dark.
    EXPECT_EQ(lit_count(buf, 1, 19, 86, 44), 0);
}

TEST(BankGrid, CellsAndHighlight) {
    const std::string_view banks[] = {"ALL", "A", "B", "C", "D", "E", "F", "G", "H"};
    OledBuffer before;
    before.bytes.fill(1);
    OledBuffer buf = before;
    Oled::bank_grid(buf, "SELECT BANK", banks, 2);
    EXPECT_TRUE(same_outside(before, buf, 4, 18, 120, 28));
    EXPECT_TRUE(text_centered_at(buf, 64, 20, "SELECT BANK", 116, 0));
    // 116 / 9 = 12 wide cells from x 6; the highlight is 11 wide, rows 30..38.
    for (int x = 30; x <= 40; ++x) EXPECT_EQ(buf.at(x, 30), 1) << x;
    // The highlight for index 2 starts at 6 + 2 x 12 = 30. Being one pixel narrower than its cell,
    // it leaves column 41 dark before the next cell.
    EXPECT_EQ(buf.at(29, 30), 0);
    EXPECT_EQ(buf.at(41, 30), 0);
    EXPECT_EQ(buf.at(30, 38), 1);
    EXPECT_EQ(buf.at(30, 39), 0);
    for (int j = 0; j < 9; ++j)
        EXPECT_TRUE(text_centered_at(buf, 6 + 12 * j + 6, 32, banks[j], 12, j == 2 ? 0 : 1)) << j;
    test_support::dump_png_if_asked(buf, "bank_grid");

    buf = {};
    // Without "ALL" the index 0 stands for "A". 116 / 8 = 14, so the highlight is 13 wide, from
    // column 6 to 18.
    Oled::bank_grid(buf, "BANK", std::span(banks).subspan(1), 0);  // eight letters: cells of 14
    for (int x = 6; x <= 18; ++x) EXPECT_EQ(buf.at(x, 30), 1) << x;
    EXPECT_EQ(buf.at(19, 30), 0);
    EXPECT_TRUE(text_centered_at(buf, 20 + 7, 32, "B", 14, 1));

    // No items: box and title only.
    buf = {};
    Oled::bank_grid(buf, "BANK", std::vector<std::string>{}, 0);
    OledBuffer box_only;
    Oled::fill_rect(box_only, 4, 18, 120, 28, 0);
    Oled::rect(box_only, 4, 18, 120, 28, 1);
    // The title bar comes after the outline because it covers the outline's top row, including the
    // corners that rect leaves dark.
    Oled::fill_rect(box_only, 4, 18, 120, 8, 1);
    Oled::text_centered(box_only, 64, 20, FONT_SMALL, "BANK", 116, 0);
    EXPECT_EQ(buf, box_only) << ascii_dump(buf);
}

}  // namespace
}  // namespace quill
