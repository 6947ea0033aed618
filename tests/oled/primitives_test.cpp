/*
 * Checks the drawing primitives pixel by pixel: each table case draws into a new buffer, its lit
 * pixels are collected as a set of coordinates, and that set must equal the expected one. Expected
 * shapes are built from inclusive boxes by set union and difference, so a missing pixel fails a
 * case just as an extra one does. A second test draws with colour 0 on a fully lit buffer, to see
 * what a shape clears.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "oled/oled.hpp"
#include "support/oled_check.hpp"

namespace quill {
namespace {

using Points = std::set<std::pair<int, int>>;

// Reads through at() for the whole screen, so a pixel that wrapped to another row turns up as an
// extra point.
Points lit_points(const OledBuffer& buf) {
    Points p;
    for (int y = 0; y < OLED_HEIGHT; ++y)
        for (int x = 0; x < OLED_WIDTH; ++x)
            if (buf.at(x, y) == 1) p.insert({x, y});
    return p;
}

// Every (x, y) with x0 <= x <= x1 and y0 <= y <= y1.
Points box(int x0, int x1, int y0, int y1) {
    Points p;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) p.insert({x, y});
    return p;
}

// Set union: a pixel shared by two parts counts once, so the parts of an expected shape may
// overlap.
Points operator+(Points a, const Points& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// Taking away a point that is not in the set changes nothing, so a mistyped corner would go
// unnoticed here and show up in the comparison.
Points operator-(Points a, const Points& b) {
    for (const auto& q : b) a.erase(q);
    return a;
}

struct PrimitiveCase {
    const char* what;
    std::function<void(OledBuffer&)> draw;
    Points lit;
};

TEST(OledPrimitives, LightExactlyTheirPixels) {
    const std::vector<PrimitiveCase> cases = {
        {"set_pixel on the screen", [](OledBuffer& b) { Oled::set_pixel(b, 127, 63, 1); }, {{127, 63}}},
        {"set_pixel off the screen is skipped, never wrapped",
         [](OledBuffer& b) {
             // Each pair breaks one limit or both. With pixels stored row by row, (-128, 1) would
             // give index 1 x 128 - 128 = 0, a valid one, so x and y have to be checked separately
             // and not just the index.
             for (auto [x, y] : {std::pair{-1, 0}, {128, 0}, {0, -1}, {0, 64}, {-128, 1}, {INT_MIN, INT_MAX}})
                 Oled::set_pixel(b, x, y, 1);
         },
         {}},
        {"fill_rect clipped at the left and bottom", [](OledBuffer& b) { Oled::fill_rect(b, -3, 60, 10, 10, 1); },
         box(0, 6, 60, 63)},
        {"fill_rect of zero or negative size", [](OledBuffer& b) {
             // Width 0 and height -1 are tried separately, each with the other dimension valid.
             Oled::fill_rect(b, 5, 5, 0, 4, 1);
             Oled::fill_rect(b, 5, 5, 4, -1, 1);
         },
         {}},
        {"fill_rect far off and huge", [](OledBuffer& b) {
             // The right edge, INT_MAX - 2 + INT_MAX, does not fit in an int. In the next call
             // INT_MIN + INT_MAX is -1, so that rectangle ends before column 0 and row 0.
             Oled::fill_rect(b, INT_MAX - 2, 0, INT_MAX, 10, 1);
             Oled::fill_rect(b, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1);
         },
         {}},
        {"fill_round_rect title bar", [](OledBuffer& b) { Oled::fill_round_rect(b, 0, 0, 128, 9, 1); },
         box(0, 127, 0, 8) - Points{{0, 0}, {127, 0}, {0, 8}, {127, 8}}},
        {"fill_round_rect of width 2: side columns without end pixels",
         [](OledBuffer& b) { Oled::fill_round_rect(b, 10, 10, 2, 5, 1); }, box(10, 11, 11, 13)},
        {"fill_round_rect of height 2: inner columns", [](OledBuffer& b) { Oled::fill_round_rect(b, 10, 10, 5, 2, 1); },
         box(11, 13, 10, 11)},
        {"rect outline without corners", [](OledBuffer& b) { Oled::rect(b, 2, 3, 5, 4, 1); },
         box(3, 5, 3, 3) + box(3, 5, 6, 6) + box(2, 2, 4, 5) + box(6, 6, 4, 5)},
        {"rect of width 2", [](OledBuffer& b) { Oled::rect(b, 10, 10, 2, 5, 1); }, box(10, 11, 11, 13)},
        {"rect of height 2: inner columns of both rows", [](OledBuffer& b) { Oled::rect(b, 10, 10, 5, 2, 1); },
         box(11, 13, 10, 11)},
        {"rect of height 1: one row, no side column", [](OledBuffer& b) { Oled::rect(b, 10, 10, 5, 1, 1); },
         box(11, 13, 10, 10)},
        {"vline clipped", [](OledBuffer& b) { Oled::vline(b, 3, 60, 10, 1); }, box(3, 3, 60, 63)},
        {"vline off the screen", [](OledBuffer& b) { Oled::vline(b, 128, 0, 10, 1); }, {}},
        {"dotted_vline every other row", [](OledBuffer& b) { Oled::dotted_vline(b, 64, 8, 37); },
         [] {
             Points p;
             // 37 rows from row 8 end at row 44, and every second one gives 19 pixels.
             for (int y = 8; y <= 44; y += 2) p.insert({64, y});
             return p;
         }()},
        {"dotted_vline from above the screen keeps its parity",
         [](OledBuffer& b) { Oled::dotted_vline(b, 0, -3, 8); }, {{0, 1}, {0, 3}}},
        {"dotted_rect 5 x 5", [](OledBuffer& b) { Oled::dotted_rect(b, 0, 0, 5, 5); },
         {{1, 0}, {3, 0}, {1, 4}, {3, 4}, {0, 1}, {0, 3}, {4, 1}, {4, 3}}},
        {"circle of radius 0", [](OledBuffer& b) { Oled::circle(b, 10, 10, 0, 1); }, {{10, 10}}},
        {"circle of radius 1", [](OledBuffer& b) { Oled::circle(b, 10, 10, 1, 1); },
         {{9, 10}, {11, 10}, {10, 9}, {10, 11}}},
        {"circle of radius 2", [](OledBuffer& b) { Oled::circle(b, 10, 10, 2, 1); },
         {{12, 10}, {8, 10}, {10, 12}, {10, 8}, {12, 11}, {12, 9}, {8, 11}, {8, 9},
          {11, 12}, {9, 12}, {11, 8}, {9, 8}}},
        {"circle of negative radius", [](OledBuffer& b) { Oled::circle(b, 10, 10, -1, 1); }, {}},
        {"huge circles around or away from the screen",
         [](OledBuffer& b) {
             // The whole screen lies deep inside this circle, so no outline pixel reaches it, and
             // 64 + INT_MAX overflows an int.
             Oled::circle(b, 64, 32, INT_MAX, 1);
             Oled::circle(b, INT_MAX, INT_MIN, INT_MAX, 1);
         },
         {}},
        {"folder icon", [](OledBuffer& b) { Oled::folder_icon(b, 0, 0, 1); }, box(0, 2, 1, 1) + box(0, 6, 2, 5)},
        {"lock icon", [](OledBuffer& b) { Oled::lock_icon(b, 0, 0, 1); },
         Points{{1, 1}, {0, 2}, {2, 2}} + box(0, 2, 3, 5)},
        {"row marker", [](OledBuffer& b) { Oled::row_marker(b, 0, 1); },
         box(120, 120, 0, 4) + box(117, 119, 1, 3) + Points{{122, 1}, {124, 1}, {123, 2}, {122, 3}, {124, 3}}},
        {"row marker at the bottom keeps its first two rows",
         [](OledBuffer& b) { Oled::row_marker(b, 62, 1); }, Points{{120, 62}, {120, 63}} + box(117, 119, 63, 63)
             + Points{{122, 63}, {124, 63}}},
    };
    for (const auto& c : cases) {
        // A new buffer has to start dark, or the cases that expect no points would fail.
        OledBuffer buf;
        c.draw(buf);
        EXPECT_EQ(lit_points(buf), c.lit) << c.what << "\n" << test_support::ascii_dump(buf);
    }
}

TEST(OledPrimitives, ColourZeroClearsOnlyTheShape) {
    OledBuffer buf;
    buf.bytes.fill(1);
    Oled::fill_round_rect(buf, 10, 10, 4, 3, 0);
    // One byte holds one pixel, so the bytes left over after counting the lit ones are the cleared
    // pixels.
    EXPECT_EQ(OLED_BYTES - static_cast<std::size_t>(test_support::lit_count(buf)), 8u);  // 12 minus 4 corners
    EXPECT_EQ(buf.at(10, 10), 1);
    EXPECT_EQ(buf.at(11, 10), 0);
}

}  // namespace
}  // namespace quill
