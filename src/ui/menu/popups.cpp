/*
 * Draws two boxes over whatever the buffer already holds. Each function clears its box, adds frame
 * and title bar, then draws the items, so the order of the fills matters. popup_list scrolls
 * through popup_first_item, whereas bank_grid squeezes all items into one row.
 */
#include "ui/menu/popups.hpp"

#include <algorithm>
#include <cstdint>

#include "oled/oled.hpp"
#include "oled/text.hpp"

namespace quill {

namespace {

constexpr int POPUP_LINES = 6;

int count_of(const TextList& items) noexcept {
    return static_cast<int>(std::min<std::size_t>(items.size(), 1u << 30));
}

}  // namespace

int popup_first_item(int count, int cursor) noexcept {
    // With 10 items, cursor 5 gives first item 2, so the cursor is on the fourth line; cursor 9
    // gives 4, and the cursor moves down to the last line instead of leaving blank ones.
    return std::min(std::max(0, count - POPUP_LINES), std::max(0, cursor - 3));
}

namespace Oled {

void popup_list(OledBuffer& buf, int x, std::string_view title, TextList items, int cursor) {
    const std::int64_t X = x;
    // A box placed past the 32-bit range draws nothing rather than wrapping.
    if (X + 88 > INT32_MAX) return;
    fill_rect(buf, x, 10, 88, 54, 0);
    rect(buf, x, 10, 88, 54, 1);
    fill_rect(buf, x, 10, 88, 8, 1);
    text_centered(buf, x + 44, 12, FONT_SMALL, title, 84, 0);

    const int count = count_of(items);
    const int first = popup_first_item(count, cursor);
    for (int k = 0; k < POPUP_LINES && first + k < count; ++k) {
        const int i = first + k;
        const int y = 20 + 7 * k;
        const bool on_cursor = i == cursor;
        // The bar starts one pixel above the text and is 86 wide, which leaves the box's side
        // borders intact.
        if (on_cursor) fill_rect(buf, x + 1, 19 + 7 * k, 86, 7, 1);
        text(buf, x + 3, y, FONT_SMALL, items[static_cast<std::size_t>(i)], on_cursor ? 0 : 1);
    }
}

void bank_grid(OledBuffer& buf, std::string_view title, TextList items, int cursor) {
    fill_rect(buf, 4, 18, 120, 28, 0);
    rect(buf, 4, 18, 120, 28, 1);
    fill_rect(buf, 4, 18, 120, 8, 1);
    text_centered(buf, 64, 20, FONT_SMALL, title, 116, 0);

    const int count = count_of(items);
    if (count == 0) return;
    // Integer division leaves spare columns at the right: 8 items get 14 each and use 112 of 116.
    const int w = 116 / count;
    if (w == 0) return;  // more items than columns: every cell is empty
    for (int j = 0; j < count; ++j) {
        const int x = 6 + w * j;
        const bool on_cursor = j == cursor;
        // One column narrower than the cell, to keep a gap to the next one.
        if (on_cursor) fill_rect(buf, x, 30, w - 1, 9, 1);
        text_centered(buf, x + w / 2, 32, FONT_SMALL, items[static_cast<std::size_t>(j)], w, on_cursor ? 0 : 1);
    }
}

}  // namespace Oled

}  // namespace quill
