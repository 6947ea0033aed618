// The keys of the library list and its pop-ups, LEVEL/DATA on the list and
// on the tag editor, and the trig keys on the list.
#include <algorithm>
#include <cstdlib>

#include "model/library_slots.hpp"
#include "params/keyboard.hpp"
#include "ui/app/app.hpp"
#include "ui/library/library.hpp"
#include "ui/library/library_internal.hpp"

namespace quill {

namespace {

// Turns panel keys, knob turns and trig keys into changes of the App's library state, or into
// calls of its load, save, copy and preview methods. library_key picks its branch by lib.popup.
// The pop-ups share one lib.popup_cursor, so a value needed from it is read before the pop-up
// closes. library_knob replays a turn on the list as single UP or DOWN presses through
// library_key, while library_trig_key picks banks or previews directly. Changes made here to the
// bank, tag, order or slot settings end in refresh_library, which rebuilds the rows that later
// keys act on.
constexpr std::uint64_t FUNC_ROW_STEP = 16;   // UP/DOWN with FUNC
constexpr std::uint64_t BANK_POSITIONS = 9;   // SELECT BANK: all, A..H
constexpr std::uint8_t ALL_BANKS_KEY = 7;     // trig key 8

std::int64_t knob_moves(std::int32_t detents) {
    // Widened to 64 bits before std::abs, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    return std::min<std::int64_t>(std::abs(std::int64_t{detents}), KNOB_MOVE_LIMIT);
}

// A cursor moved by one within 0..last, by the key: UP (and LEFT where
// `left_right`) down by one, DOWN (and RIGHT) up by one.
bool move_popup_cursor(std::uint64_t& cursor, std::uint64_t last, PanelKind key, bool left_right) {
    const bool back = key == PanelKind::Up || (left_right && key == PanelKind::Left);
    const bool forth = key == PanelKind::Down || (left_right && key == PanelKind::Right);
    // A cursor beyond the end is pulled in first: with last 8, a cursor of 20 becomes min(20, 9) -
    // 1 = 8, and one of 5 becomes 4. The test for 0 keeps the unsigned value from wrapping.
    if (back) cursor = cursor == 0 ? 0 : std::min(cursor, last + 1) - 1;
    if (forth) cursor = std::min(cursor + 1, last);
    // True also when the cursor was already at its end, so a caller can take it as "the key was a
    // cursor key" and stop there.
    return back || forth;
}

}  // namespace

void App::library_key(PanelKind kind, bool func_held) {
    LibraryState& lib = library;
    const auto close = [&] {
        // Closing also zeroes the shared cursor, so callers below copy what they need from it
        // first.
        lib.popup = LibraryPopup::List;
        lib.popup_cursor = 0;
    };
    const auto open = [&](LibraryPopup popup, std::uint64_t cursor) {
        lib.popup = popup;
        lib.popup_cursor = cursor;
    };

    switch (lib.popup) {
    case LibraryPopup::List: {
        switch (kind) {
        case PanelKind::Yes: {
            if (func_held) {
                // FUNC+YES ends here for kits too, so it can't fall through to a load, a save or a
                // change of the selection.
                if (lib.kind != LibraryKind::Kits) library_preview(std::nullopt);
                return;
            }
            const auto row = library_cursor_row();
            if (!row) return;
            if (lib.mode == LibraryMode::Load) {
                library_load(row->slot);
            } else if (lib.mode == LibraryMode::Save) {
                // The whole row is handed over, not just its slot, since in this mode the cursor
                // may stand on a free slot or on a used one.
                library_save_here(*row);
            } else if (row->name) {
                // YES toggles the row in the selection. New slots go to the end, so the selection
                // is in the order of the presses, not of the slots; rows without a name can't be
                // selected.
                const auto it = std::find(lib.selection.begin(), lib.selection.end(), row->slot);
                if (it != lib.selection.end()) lib.selection.erase(it);
                else lib.selection.push_back(row->slot);
            }
            return;
        }
        case PanelKind::No:
            if (func_held) {
                // With no search text FUNC+NO does nothing; it does not leave the list as a plain
                // NO does.
                if (lib.search.empty()) return;
                lib.search.clear();
                refresh_library();
                set_status_message("Search cleared");
                return;
            }
            lib.selection.clear();
            screen = lib.back_to_main ? Screen::Main : Screen::PresetKit;
            return;
        case PanelKind::Up:
        case PanelKind::Down: {
            if (lib.rows.empty()) return;
            const std::uint64_t last = lib.rows.size() - 1;
            const std::uint64_t step = func_held ? FUNC_ROW_STEP : 1;
            // The cursor is brought into range before the step. With 25 rows and FUNC, 20 goes up
            // to 4 and down to min(36, 24) = 24, while 10 goes up to 0, because the comparison
            // with the step comes before the unsigned subtraction.
            const std::uint64_t at = std::min(lib.cursor, last);
            if (kind == PanelKind::Up) lib.cursor = at > step ? at - step : 0;
            else lib.cursor = std::min(at + step, last);
            return;
        }
        case PanelKind::Left:
            if (lib.kind != LibraryKind::Pool) open(LibraryPopup::Sorting, 0);
            return;
        case PanelKind::Right:
            if (lib.mode == LibraryMode::Manage) open(LibraryPopup::Operations, 0);
            return;
        default:
            return;
        }
    }

    case LibraryPopup::Sorting: {
        const std::vector<SortingItem> items = library_sort_items();
        if (kind == PanelKind::No || kind == PanelKind::Right) {
            close();
        } else if (kind == PanelKind::Up || kind == PanelKind::Down) {
            // The test for an empty list guards size() - 1, which would wrap to a huge last
            // position.
            if (!items.empty()) move_popup_cursor(lib.popup_cursor, items.size() - 1, kind, false);
        } else if (kind == PanelKind::Yes && lib.popup_cursor < items.size()) {
            switch (items[lib.popup_cursor]) {
            case SortingItem::AddToPool:
                close();
                library_add_to_pool();
                break;
            case SortingItem::SelectBank:
                // Position 0 stands for all banks, so the pop-up opens one past the filter's bank
                // number: filter 1 opens at position 2. YES in SELECT BANK takes the one off
                // again.
                open(LibraryPopup::SelectBank, lib.bank_filter ? *lib.bank_filter + 1u : 0u);
                break;
            case SortingItem::Sort:
                lib.sort_by_name = !lib.sort_by_name;
                close();
                refresh_library();
                break;
            case SortingItem::Filter:
                open(LibraryPopup::Filter, 0);
                break;
            case SortingItem::Search:
                close();
                // The pop-up is closed before the naming screen starts, and the present search
                // text is given as the text to edit.
                start_naming(*this, name_target::Search{}, lib.search);
                break;
            case SortingItem::ShowAllSlots:
                // Unlike SORT, this leaves the pop-up open, with its cursor on the same position.
                lib.show_all_slots = !lib.show_all_slots;
                refresh_library();
                break;
            }
        }
        return;
    }

    case LibraryPopup::Operations: {
        const auto codes = library_operations(lib.kind);
        if (kind == PanelKind::No || kind == PanelKind::Left) {
            close();
        } else if (kind == PanelKind::Up || kind == PanelKind::Down) {
            move_popup_cursor(lib.popup_cursor, codes.size() - 1, kind, false);
        } else if (kind == PanelKind::Yes && lib.popup_cursor < codes.size()) {
            // Copied before close(), which sets the cursor to 0 and would make this the first
            // operation.
            const LibraryOperation operation = codes[lib.popup_cursor];
            close();
            library_operation(operation);
        }
        return;
    }

    case LibraryPopup::SelectBank:
        // LEFT and RIGHT move the cursor here, so they can't close this pop-up as they do in
        // SORTING and OPERATIONS; NO goes back to SORTING.
        if (move_popup_cursor(lib.popup_cursor, BANK_POSITIONS - 1, kind, true)) return;
        if (kind == PanelKind::Yes) {
            const std::uint64_t position = std::min(lib.popup_cursor, BANK_POSITIONS - 1);
            if (position == 0) lib.bank_filter.reset();
            else lib.bank_filter = static_cast<std::uint8_t>(position - 1);
            close();
            lib.cursor = 0;
            refresh_library();
        } else if (kind == PanelKind::No) {
            open(LibraryPopup::Sorting, 0);
        }
        return;

    case LibraryPopup::Filter:
        if (kind == PanelKind::Up || kind == PanelKind::Down) {
            move_popup_cursor(lib.popup_cursor, PRESET_TAGS.size() - 1, kind, false);
        } else if (kind == PanelKind::Yes && lib.popup_cursor < PRESET_TAGS.size()) {
            const std::string tag(PRESET_TAGS[lib.popup_cursor]);
            const auto it = std::find(lib.tag_filter.begin(), lib.tag_filter.end(), tag);
            // YES toggles the tag and the pop-up stays open, so several tags can be set in turn; a
            // preset needs just one of them to be shown.
            if (it != lib.tag_filter.end()) lib.tag_filter.erase(it);
            else lib.tag_filter.push_back(tag);
            refresh_library();
        } else if (kind == PanelKind::No) {
            close();
        }
        return;

    case LibraryPopup::CopyToBank:
        if (move_popup_cursor(lib.popup_cursor, LIBRARY_BANK_COUNT - 1, kind, true)) return;
        if (kind == PanelKind::Yes) {
            const std::uint64_t bank = std::min<std::uint64_t>(lib.popup_cursor, LIBRARY_BANK_COUNT - 1);
            close();
            library_copy_to_bank(bank);
        } else if (kind == PanelKind::No) {
            close();
        }
        return;

    case LibraryPopup::ConfirmOverwrite:
        if (kind == PanelKind::Yes) {
            // In this pop-up the cursor holds the slot to overwrite, not a position. UP, DOWN and
            // the knob leave it alone here, and it must be read before close() zeroes it.
            const std::uint64_t slot = lib.popup_cursor;
            close();
            library_save_slot(slot);
        } else if (kind == PanelKind::No) {
            close();
        }
        return;
    }
}

void App::library_knob(std::int32_t detents) {
    const std::int64_t moves = knob_moves(detents);
    if (screen == Screen::Tags) {
        // Signed arithmetic lets a turn go below 0 before the clamp: from 2, three moves back give
        // -1, which becomes 0. The upper end is the <SAVE> row, one past the last tag.
        const std::int64_t to = static_cast<std::int64_t>(tag_editor.tag_cursor) + (detents > 0 ? moves : -moves);
        tag_editor.tag_cursor = static_cast<std::uint64_t>(std::clamp<std::int64_t>(to, 0, TAG_SAVE_ROW));
        return;
    }
    if (screen != Screen::Library) return;
    // Each move goes through library_key without FUNC, so the knob steps the list by single rows
    // and also works in the pop-ups that take UP and DOWN.
    for (std::int64_t i = 0; i < moves; ++i) library_key(detents > 0 ? PanelKind::Down : PanelKind::Up, false);
}

void App::library_trig_key(std::uint8_t key) {
    // Must come before the next line, which uses the key as an index.
    if (key >= TRIG_KEY_COUNT) return;
    clear_on_release[key] = false;
    LibraryState& lib = library;
    switch (lib.popup) {
    case LibraryPopup::SelectBank:
        if (key < ALL_BANKS_KEY) return;
        if (key == ALL_BANKS_KEY) lib.bank_filter.reset();
        else lib.bank_filter = static_cast<std::uint8_t>(key - FIRST_BANK_KEY);
        lib.popup = LibraryPopup::List;
        lib.popup_cursor = 0;
        lib.cursor = 0;
        refresh_library();
        return;
    case LibraryPopup::CopyToBank:
        if (key < FIRST_BANK_KEY) return;
        lib.popup = LibraryPopup::List;
        lib.popup_cursor = 0;
        library_copy_to_bank(key - FIRST_BANK_KEY);
        return;
    case LibraryPopup::List:
        if (lib.kind == LibraryKind::Kits || lib.mode == LibraryMode::Save) return;
        if (keyboard_mode) {
            // In keyboard mode a key without a note plays nothing. Outside it, only the trig key
            // whose index equals the current track previews, and it passes no note.
            const auto note = kb_key_note(key, kb_octave, project.kb.scale, project.kb.root, project.kb.fold);
            if (note) library_preview(static_cast<std::int16_t>(*note));
        } else if (key == track) {
            library_preview(std::nullopt);
        }
        return;
    default:
        return;
    }
}

}  // namespace quill
