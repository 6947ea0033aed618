/*
 * Runs the OLED drawing functions, from single shapes and text to whole menu screens, and checks
 * that the counted allocations stay at zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_alloc/counting_new.hpp"
#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "ui/menu/list_widgets.hpp"
#include "ui/menu/popups.hpp"
#include "ui/menu/screen_parts.hpp"

namespace quill {
namespace {

TEST(OledAllocation, DrawingAllocatesNothing) {
    const std::vector<MenuRow> rows = {{"AUTO", "A LONG LABEL THAT IS FITTED", MenuValue::of_text("VALUE")},
                                       {"AUTO", "NEXT", MenuValue::check(true)},
                                       {"", "MORE", MenuValue::more()}};
    const std::vector<std::string> items = {"ONE", "TWO", "THREE"};
    OledBuffer buf;
    // The guard has to come after the rows and items, since building those vectors allocates and
    // would otherwise be counted.
    test::CountAllocations guard;
    // This rectangle begins left of the screen and runs past its bottom row, so clipping is
    // exercised too.
    Oled::fill_rect(buf, -3, 60, 10, 10, 1);
    Oled::fill_round_rect(buf, 0, 0, 128, 9, 1);
    Oled::rect(buf, 1, 1, 20, 20, 0);
    Oled::dotted_rect(buf, 0, 0, 5, 5);
    Oled::dotted_vline(buf, 64, 8, 37);
    Oled::circle(buf, 60, 30, 20, 1);
    Oled::folder_icon(buf, 3, 3, 1);
    Oled::lock_icon(buf, 3, 3, 1);
    Oled::row_marker(buf, 10, 1);
    // The string ends in a two-byte UTF-8 letter and a lone 0xFF, a byte that valid UTF-8 does not
    // contain, so malformed text is held to the same rule.
    Oled::text(buf, 2, 2, FONT_LARGE, "TEMPO 120.0 \xC3\x89\xFF", 1);
    Oled::text_centered(buf, 64, 20, FONT_MEDIUM, "A VERY LONG CENTRED TITLE", 100, 0);
    (void)text_width(FONT_TALL, "WIDTH");
    Oled::menu_list(buf, "SETUP", rows, 1);
    Oled::settings_list(buf, "SETTINGS", rows, 0);
    Oled::cell_grid(buf, 20, CellMask::of16(0x00FF), std::nullopt, true, 3);
    Oled::popup_list(buf, 40, "SORTING", items, 1);
    Oled::bank_grid(buf, "BANK", items, 2);
    song_cell(buf, {30, true, 1}, 1, 10, 20, "A01");
    zoom_marker(buf, {10000, 5000, 3, 126, 1, 20, 30}, 5000, 1);
    EXPECT_EQ(guard.counts().allocations, 0u);
}

}  // namespace
}  // namespace quill
