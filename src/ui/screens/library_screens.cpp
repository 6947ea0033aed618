// The preset and kit library's screens: the PRESET/KIT menu, the tag editor
// and the list of slots with its pop-ups.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "ui/app/app.hpp"
#include "ui/library/library.hpp"
#include "ui/menu/popups.hpp"
#include "ui/screens/compose.hpp"
#include "ui/screens/draw.hpp"
#include "ui/screens/title_bar.hpp"

namespace quill {
namespace {

// Capped before the narrowing to int, where a huge cursor could turn negative.
int as_cursor(std::uint64_t v) noexcept { return static_cast<int>(std::min<std::uint64_t>(v, 1u << 20)); }

// The padlock of a protected row, its top row at y.
constexpr std::array<ScreenSpan, 7> PADLOCK{{
    {29, 0, 31, 0},
    {29, 1, 29, 1}, {31, 1, 31, 1},
    {28, 2, 32, 2},
    {28, 3, 29, 3}, {31, 3, 32, 3},
    {28, 4, 32, 4},
}};

// Banks above 7 show as H, so the result is always a letter from A to H.
char bank_letter(std::uint64_t bank) noexcept { return static_cast<char>('A' + std::min<std::uint64_t>(bank, 7)); }

ShortText library_title(const App& app) {
    const LibraryState& lib = app.library;
    const std::size_t track = app.active_track() + 1;
    // The pool returns early, so its title never carries a bank.
    if (lib.kind == LibraryKind::Pool) return ShortText("PRESET POOL T{}", track);
    // The base title is kept in a named object because base.view() points into its own bytes while
    // the final title is formatted.
    const ShortText base = [&] {
        const bool kits = lib.kind == LibraryKind::Kits;
        switch (lib.mode) {
        case LibraryMode::Load: return kits ? ShortText("LOAD KIT") : ShortText("LOAD PRESET T{}", track);
        case LibraryMode::Save: return kits ? ShortText("SAVE KIT") : ShortText("SAVE PRESET T{}", track);
        default: return kits ? ShortText("KIT MANAGER") : ShortText("PRESET MANAGER");
        }
    }();
    // A filter on bank 2 while loading kits gives "LOAD KIT (C)".
    if (lib.bank_filter) return ShortText("{} ({})", base.view(), bank_letter(*lib.bank_filter));
    return ShortText("{} (ALL)", base.view());
}

// Draws line j of the visible window, not row j of the list. Lines are 7 pixels apart, so j = 6
// lands on row 53.
void draw_row(OledBuffer& buf, const App& app, const LibraryRow& row, int j, bool cursor) {
    const LibraryState& lib = app.library;
    const int y = 7 * j + 11;
    // Everything on the cursor's line is written dark, because the bar below it is filled first.
    const std::uint8_t ink = cursor ? 0 : 1;
    if (cursor) Oled::fill_rect(buf, 0, y - 1, 128, 7, 1);
    // Selected slots are found by slot number, so the mark follows a slot when the list is sorted
    // or filtered.
    if (std::find(lib.selection.begin(), lib.selection.end(), row.slot) != lib.selection.end()) {
        Oled::fill_rect(buf, 1, y + 1, 3, 3, ink);
    }
    Oled::text(buf, 6, y, FONT_SMALL, library_row_label(lib.kind, row.slot), ink);
    if (row.protected_) draw_spans(buf, PADLOCK, 0, y, ink);
    Oled::text(buf, 35, y, FONT_SMALL, row.name ? std::string_view(*row.name) : "----", ink);
    if (!row.tags_text.empty()) {
        const int w = text_width(FONT_SMALL, row.tags_text);
        // Clears a strip in the line's background colour so that a long name ends before the tags.
        // With w = 20 it covers columns 104 to 126 and the tags start at 107.
        Oled::fill_rect(buf, 124 - w, y - 1, w + 3, 7, cursor ? 1 : 0);
        Oled::text(buf, 127 - w, y, FONT_SMALL, row.tags_text, ink);
    }
}

// ALL comes first for the filter; copying needs a real bank and skips it, so cursor 0 means ALL in
// one grid and A in the other.
constexpr std::array<std::string_view, 9> SELECT_BANKS{"ALL", "A", "B", "C", "D", "E", "F", "G", "H"};

void draw_library_popup(OledBuffer& buf, const App& app) {
    const LibraryState& lib = app.library;
    const int cursor = as_cursor(lib.popup_cursor);
    const bool kits = lib.kind == LibraryKind::Kits;
    switch (lib.popup) {
    // The plain list has no pop-up, so nothing is added.
    case LibraryPopup::List: break;
    case LibraryPopup::Sorting: {
        std::vector<std::string> labels;
        for (const SortingItem item : app.library_sort_items()) labels.push_back(library_sort_item_label(item, lib));
        Oled::popup_list(buf, 0, "SORTING", labels, cursor);
        break;
    }
    case LibraryPopup::Operations: {
        const auto operations = library_operations(lib.kind);
        std::vector<std::string_view> labels;
        labels.reserve(operations.size());
        for (const LibraryOperation op : operations) labels.push_back(library_operation_label(op, lib.kind));
        Oled::popup_list(buf, 40, kits ? "KIT OPERATIONS" : "PRESET OPERATIONS", labels, cursor);
        break;
    }
    case LibraryPopup::SelectBank: Oled::bank_grid(buf, "SELECT BANK", SELECT_BANKS, cursor); break;
    case LibraryPopup::Filter: {
        std::vector<std::string> labels;
        labels.reserve(PRESET_TAGS.size());
        for (const std::string_view tag : PRESET_TAGS) {
            // The labels keep the order of PRESET_TAGS, so the cursor counts tags whether or not
            // they are ticked.
            const bool on = std::find(lib.tag_filter.begin(), lib.tag_filter.end(), tag) != lib.tag_filter.end();
            // Copied into a string, as the ShortText is gone at the end of the statement and a
            // view of it would dangle.
            labels.push_back(std::string(ShortText("[{}] {}", on ? 'X' : ' ', tag).view()));
        }
        Oled::popup_list(buf, 0, "FILTER", labels, cursor);
        break;
    }
    case LibraryPopup::CopyToBank:
        Oled::bank_grid(buf, "COPY TO BANK", std::span(SELECT_BANKS).subspan(1), cursor);
        break;
    case LibraryPopup::ConfirmOverwrite:
        // Darkens the box before framing it, so the list doesn't show through the question.
        Oled::fill_rect(buf, 8, 20, 112, 26, 0);
        Oled::rect(buf, 8, 20, 112, 26, 1);
        Oled::text_centered(buf, 64, 25, FONT_SMALL, kits ? "THE SLOT HOLDS A KIT" : "THE SLOT HOLDS A PRESET", 108,
                            1);
        Oled::text_centered(buf, 64, 35, FONT_SMALL, "YES: OVERWRITE   NO: BACK", 108, 1);
        break;
    }
}

}  // namespace

void draw_preset_kit_screen(const App& app, const ScreenClock&, OledBuffer& buf) {
    // The order is the meaning of preset_kit_cursor: row i is lit when the cursor equals i.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> ROWS{{
        {"PRESET", "LOAD"}, {"PRESET", "SAVE"}, {"PRESET", "MANAGE"}, {"PRESET", "POOL"},
        {"KIT", "LOAD"},    {"KIT", "SAVE"},    {"KIT", "MANAGE"},
    }};
    draw_title_bar(buf, "PRESET/KIT");
    // Starts empty so that the first row writes its group. A group is written only where it
    // changes, PRESET on row 12 and KIT on row 40, so the rows of one group must stay together.
    std::string_view group_drawn;
    for (std::size_t i = 0; i < ROWS.size(); ++i) {
        const int y = 12 + 7 * static_cast<int>(i);
        const auto& [group, item] = ROWS[i];
        if (group != group_drawn) {
            Oled::text(buf, 2, y, FONT_SMALL, group, 1);
            group_drawn = group;
        }
        const bool cursor = i == app.preset_kit_cursor;
        if (cursor) Oled::fill_rect(buf, 38, y - 1, 60, 7, 1);
        Oled::text(buf, 40, y, FONT_SMALL, item, cursor ? 0 : 1);
    }
}

void draw_tags_screen(const App& app, const ScreenClock&, OledBuffer& buf) {
    const TagEditState& editor = app.tag_editor;
    draw_title_bar(buf, editor.save_name ? "PRESET TAGS" : "EDIT TAGS");
    for (std::size_t t = 0; t < PRESET_TAGS.size(); ++t) {
        // Four tags to a line, in cells 32 pixels wide and 9 high: tag 5 lands at x = 32, y = 9.
        const int x = 32 * static_cast<int>(t % 4);
        const int y = 9 * static_cast<int>(t / 4);
        const bool cursor = t == editor.tag_cursor;
        const std::uint8_t ink = cursor ? 0 : 1;
        if (cursor) Oled::fill_rect(buf, x + 1, y + 11, 31, 8, 1);
        if (std::find(editor.tags.begin(), editor.tags.end(), PRESET_TAGS[t]) != editor.tags.end()) {
            Oled::fill_rect(buf, x + 2, y + 13, 3, 3, ink);
        }
        // Cut to six characters to fit the cell beside its mark.
        Oled::text(buf, x + 7, y + 12, FONT_SMALL, first_chars(PRESET_TAGS[t], 6), ink);
    }
    // One cursor serves the tags and the save button, which has its own value, TAG_SAVE_ROW.
    const bool on_save = editor.tag_cursor == TAG_SAVE_ROW;
    if (on_save) Oled::fill_rect(buf, 44, 51, 40, 8, 1);
    Oled::text_centered(buf, 64, 52, FONT_SMALL, "<SAVE>", 38, on_save ? 0 : 1);
}

void draw_library_screen(const App& app, const ScreenClock&, OledBuffer& buf) {
    const LibraryState& lib = app.library;
    draw_title_bar(buf, library_title(app));
    const std::size_t count = lib.rows.size();
    // An empty list names the way out only when a search or tag filter is set; a bank filter alone
    // doesn't count. Drawing goes on, so a pop-up still appears.
    if (count == 0) {
        const bool filtered = !lib.search.empty() || !lib.tag_filter.empty();
        Oled::text_centered(buf, 64, 30, FONT_SMALL,
                            filtered ? "NO MATCH (FUNC+NO: CLEAR SEARCH)" : "THE LIST IS EMPTY", 126, 1);
    }
    const std::uint64_t cursor = lib.cursor;
    // The cursor stays on the fourth line until the end of the list stops the window. With 20
    // rows, cursor 5 starts at row 2, and cursor 19 starts at 13 and sits on the last line. Each
    // subtraction is guarded, as an unsigned one would wrap.
    const std::uint64_t first = std::min<std::uint64_t>(cursor > 3 ? cursor - 3 : 0, count > 7 ? count - 7 : 0);
    for (std::uint64_t i = first; i < std::min<std::uint64_t>(first + 7, count); ++i) {
        draw_row(buf, app, lib.rows[static_cast<std::size_t>(i)], static_cast<int>(i - first), i == cursor);
    }
    // Drawn last so that it lies over the rows.
    draw_library_popup(buf, app);
}

}  // namespace quill
