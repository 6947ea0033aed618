/*
 * Draws two scrolling lists and a grid of sixteen cells into the caller's buffer, keeping no state
 * between calls. Both lists follow one path: the row count is narrowed to an int,
 * first_visible_row places the window from the cursor alone, a loop draws up to five rows, and
 * scrollbar gets the same window so that bar and rows agree. Within a row the cursor bar is filled
 * before the label and value, which are then drawn dark on top of it.
 */
#include "ui/menu/list_widgets.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "oled/oled.hpp"
#include "oled/text.hpp"

namespace quill {

namespace {

// Both layouts are sized for five rows: the last cursor bar of menu_list ends on row 57 and that
// of settings_list on row 63, each inside the height of its scroll bar.
constexpr int VISIBLE_ROWS = 5;

int count_of(std::span<const MenuRow> rows) noexcept {
    // Capping before the cast keeps the count well below the int limit, so sums such as first + k
    // and i + 1 cannot overflow.
    return static_cast<int>(std::min<std::size_t>(rows.size(), 1u << 30));
}

// Room for a row's label left of its value, for a layout whose plain label
// width is `full`; `text_width_value` is the width of a Text value.
int label_room(const MenuValue& v, int full, int text_width_value) noexcept {
    // In both layouts the plain label ends at the same column, 34 + 85 = 38 + 81 = 119, so one set
    // of deductions serves both. A Text value 20 wide leaves 85 - 20 - 3 = 62 pixels in menu_list:
    // the label stops before column 96 and the value starts at 100. An empty text costs no gap.
    switch (v.kind) {
        case MenuValue::Kind::None: return full;
        case MenuValue::Kind::More: return full - 8;
        case MenuValue::Kind::Check: return full - 10;
        case MenuValue::Kind::Text: return text_width_value == 0 ? full : full - text_width_value - 3;
    }
    return full;
}

// Takes the text separately because settings_list may have shortened it; menu_value would draw the
// full value.text. Other kinds ignore text.
void draw_value(OledBuffer& buf, int y, const MenuValue& v, std::string_view text, std::uint8_t colour) {
    if (v.kind == MenuValue::Kind::Text) {
        Oled::text(buf, 120 - text_width(FONT_SMALL, text), y, FONT_SMALL, text, colour);
    } else {
        Oled::menu_value(buf, y, v, colour);
    }
}

}  // namespace

int first_visible_row(int count, int cursor) noexcept {
    if (count <= VISIBLE_ROWS) return 0;
    // With 12 rows, cursor 6 gives first row 2, and cursor 11 gives 7, the last full window. As
    // the previous window is not considered, moving up also keeps the cursor on the bottom line
    // until the window reaches row 0.
    return std::min(count - VISIBLE_ROWS, std::max(0, cursor - (VISIBLE_ROWS - 1)));
}

namespace Oled {

void menu_value(OledBuffer& buf, int y, const MenuValue& value, std::uint8_t colour) {
    switch (value.kind) {
        case MenuValue::Kind::None:
            break;
        case MenuValue::Kind::More:
            for (int x : {115, 117, 119}) set_pixel(buf, x, y + 4, colour);
            break;
        case MenuValue::Kind::Text:
            text(buf, 120 - text_width(FONT_SMALL, value.text), y, FONT_SMALL, value.text, colour);
            break;
        case MenuValue::Kind::Check: {
            // The box is first cleared to the opposite of the drawing colour, so on the lit cursor
            // bar it shows a dark outline and tick on a lit ground.
            const std::uint8_t back = colour == 1 ? 0 : 1;
            fill_rect(buf, 113, y - 1, 7, 7, back);
            rect(buf, 113, y - 1, 7, 7, colour);
            if (value.on) {
                // Absolute columns with row offsets from y; they all fall inside the 7 x 7
                // outline, which spans columns 113 to 119 and rows y - 1 to y + 5.
                constexpr std::array<std::array<int, 2>, 7> TICK{
                    {{114, 2}, {115, 3}, {116, 4}, {117, 3}, {117, 2}, {118, 1}, {118, 0}}};
                for (const auto& [x, dy] : TICK) set_pixel(buf, x, y + dy, colour);
            }
            break;
        }
    }
}

void scrollbar(OledBuffer& buf, int x, int y, int h, int first, int visible, int count) {
    // Beyond this test count is positive and greater than visible, so neither division below can
    // be by zero.
    if (visible >= count || count <= 0) return;
    rect(buf, x, y, 4, h, 1);
    // The products are taken in 64 bits because first and count may be large. For h 54 with rows 5
    // to 9 of 10 showing, inner is 52, the thumb t is 26 and its offset o is 5 * 26 / 5 = 26,
    // which puts it flush with the bottom of the frame.
    const std::int64_t inner = std::int64_t{h} - 2;
    // At least 3 pixels, so that the thumb of a very long list does not vanish.
    const std::int64_t t = std::max<std::int64_t>(inner * visible / count, 3);
    const std::int64_t o = std::int64_t{first} * (inner - t) / (std::int64_t{count} - visible);
    const std::int64_t top = std::int64_t{y} + 1 + o;
    // Skips a thumb that lies off the screen, which also keeps top small enough for the cast to
    // int.
    if (top > OLED_HEIGHT || top + t < 0) return;
    fill_rect(buf, x + 1, static_cast<int>(top), 2, static_cast<int>(t), 1);
}

void menu_list(OledBuffer& buf, std::string_view title, std::span<const MenuRow> rows, int cursor) {
    fill_round_rect(buf, 0, 0, 128, 9, 1);
    text_centered(buf, 64, 2, FONT_SMALL, title, 124, 0);

    const int count = count_of(rows);
    const int first = first_visible_row(count, cursor);
    for (int k = 0; k < VISIBLE_ROWS && first + k < count; ++k) {
        const int i = first + k;
        const MenuRow& row = rows[static_cast<std::size_t>(i)];
        const int y = 10 + 10 * k;

        // The first visible row always prints its group, even if the group began above the window.
        // It also guards the index: i can be 0 only when k is 0, so rows[i - 1] exists whenever it
        // is read.
        if (k == 0 || row.group != rows[static_cast<std::size_t>(i - 1)].group)
            text(buf, 1, y + 2, FONT_SMALL, fit_prefix(FONT_SMALL, row.group, 26), 1);
        if (!row.group.empty()) {
            // Looks at the next row of the list, not of the window, so a group that continues
            // below the last visible row keeps its line at full height.
            const bool joins = i + 1 < count && rows[static_cast<std::size_t>(i + 1)].group == row.group;
            vline(buf, 29, y, joins ? 10 : 8, 1);
        }

        const bool on_cursor = i == cursor;
        if (on_cursor) fill_round_rect(buf, 32, y, 90, 8, 1);
        const std::uint8_t colour = on_cursor ? 0 : 1;
        // Text values are not shortened in this layout; only the label gives way.
        const int tw = row.value.kind == MenuValue::Kind::Text ? text_width(FONT_SMALL, row.value.text) : 0;
        text(buf, 34, y + 2, FONT_SMALL, fit_prefix(FONT_SMALL, row.label, label_room(row.value, 85, tw)), colour);
        menu_value(buf, y + 2, row.value, colour);
    }
    scrollbar(buf, 124, 10, 54, first, VISIBLE_ROWS, count);
}

void settings_list(OledBuffer& buf, std::string_view title, std::span<const MenuRow> rows, int cursor) {
    text(buf, 1, 2, FONT_SMALL, fit_prefix(FONT_SMALL, title, 34), 1);
    fill_rect(buf, 0, 9, 34, 1, 1);

    const int count = count_of(rows);
    const int first = first_visible_row(count, cursor);
    for (int k = 0; k < VISIBLE_ROWS && first + k < count; ++k) {
        const int i = first + k;
        const MenuRow& row = rows[static_cast<std::size_t>(i)];
        const int h = 13 * k;

        const bool on_cursor = i == cursor;
        if (on_cursor) fill_round_rect(buf, 36, h + 1, 86, 11, 1);
        const std::uint8_t colour = on_cursor ? 0 : 1;

        std::string_view value_text;
        int tw = 0;
        if (row.value.kind == MenuValue::Kind::Text) {
            // The label has first claim, but the value keeps at least 32 pixels. A label 30 wide
            // leaves 48 for the value, and label_room then returns 81 - 48 - 3 = 30. A label 60
            // wide would leave 18, so the value gets up to 32 and the label is cut to fit.
            const int room = std::max(32, 78 - text_width(FONT_SMALL, row.label));
            value_text = fit_prefix(FONT_SMALL, row.value.text, room);
            tw = text_width(FONT_SMALL, value_text);
        }
        text(buf, 38, h + 4, FONT_SMALL, fit_prefix(FONT_SMALL, row.label, label_room(row.value, 81, tw)), colour);
        draw_value(buf, h + 4, row.value, value_text, colour);
    }
    scrollbar(buf, 124, 0, 64, first, VISIBLE_ROWS, count);
}

void cell_grid(OledBuffer& buf, int top, CellMask is_on, std::optional<TextList> labels, bool show_cursor,
               int cursor) {
    constexpr std::array<std::array<int, 2>, 16> RING{{{5, 0}, {5, 2}, {4, 4}, {2, 5}, {0, 5}, {-2, 5},
                                                       {-4, 4}, {-5, 2}, {-5, 0}, {-5, -2}, {-4, -4},
                                                       {-2, -5}, {0, -5}, {2, -5}, {4, -4}, {5, -2}}};
    for (int i = 0; i < 16; ++i) {
        const int x = 2 + 15 * (i % 8);
        // Cell 11 is column 3 of the second row: x = 47, y = top + 14.
        const int y = top + 14 * (i / 8);

        // The early continue hides the cell's label and on state while the cursor is on it. A
        // cursor outside 0 to 15 draws no ring.
        if (show_cursor && i == cursor) {
            for (const auto& [dx, dy] : RING) set_pixel(buf, x + 6 + dx, y + 6 + dy, 1);
            continue;
        }

        char number[4] = {};
        std::string_view label;
        // A list that is present but empty differs from no list: it leaves all labels empty, so
        // those cells are dotted rather than numbered.
        if (labels) {
            if (static_cast<std::size_t>(i) < labels->size()) label = (*labels)[static_cast<std::size_t>(i)];
        } else {
            const auto end = std::to_chars(number, number + sizeof number, i + 1).ptr;
            // The view points into number, which lives until the end of this pass; the length is
            // explicit, so no terminator is needed.
            label = std::string_view(number, static_cast<std::size_t>(end - number));
        }

        if (label.empty()) {
            dotted_rect(buf, x, y, 13, 12);
            continue;
        }
        const bool on = is_on(i);
        if (on) {
            fill_round_rect(buf, x, y, 13, 12, 1);
        } else {
            rect(buf, x, y, 13, 12, 1);
        }
        text_centered(buf, x + 7, y + 4, FONT_SMALL, label, 12, on ? 0 : 1);
    }
}

}  // namespace Oled

}  // namespace quill
