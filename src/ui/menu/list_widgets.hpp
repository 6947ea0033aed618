// The list widgets of the SETUP and SETTINGS screens: a value column, a scroll
// bar, the two five-row list layouts and the 16-cell grid. They only draw, in
// FONT_SMALL; cursor and contents come from the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "oled/oled_buffer.hpp"
#include "ui/menu/menu_row.hpp"
#include "ui/menu/text_list.hpp"

namespace quill {

// The first row of a five-row window onto count rows with the cursor on row
// cursor: the cursor becomes the fifth visible row once it passes row 4.
int first_visible_row(int count, int cursor) noexcept;

// Which cells of a cell grid are on: bit i (mod 16) of a 16-bit mask, or bit i
// (mod 8) of an 8-bit mask.
struct CellMask {
    std::uint16_t bits = 0;
    int width = 16;  // 16 or 8

    static constexpr CellMask of16(std::uint16_t m) noexcept { return {m, 16}; }
    static constexpr CellMask of8(std::uint8_t m) noexcept { return {m, 8}; }
    constexpr bool operator()(int i) const noexcept {
        const int w = width == 8 ? 8 : 16;
        return (bits >> (((i % w) + w) % w)) & 1u;
    }
};

namespace Oled {

// The value of a row whose text line starts at row y, in colour (1 normally,
// 0 on the cursor bar).
void menu_value(OledBuffer& buf, int y, const MenuValue& value, std::uint8_t colour);

// A scroll bar for a window of `visible` rows from row `first` of `count`;
// nothing when everything is visible.
void scrollbar(OledBuffer& buf, int x, int y, int h, int first, int visible, int count);

// The SETUP list: title bar, group column, five rows from y 10, scroll bar.
void menu_list(OledBuffer& buf, std::string_view title, std::span<const MenuRow> rows, int cursor);

// The SETTINGS list: title at the top left, five 13-pixel rows, scroll bar.
void settings_list(OledBuffer& buf, std::string_view title, std::span<const MenuRow> rows, int cursor);

// Sixteen cells in two rows of eight from row top. Without labels the cells are
// numbered 1..16; with labels, cells past the list are dotted outlines. With
// show_cursor, the cursor's cell is drawn as a ring only.
void cell_grid(OledBuffer& buf, int top, CellMask is_on, std::optional<TextList> labels, bool show_cursor,
               int cursor);

}  // namespace Oled

}  // namespace quill
