// The PRESET/KIT menu, opening the library list and rebuilding its rows.
//
// A slot is used when its file exists. A file that does not read shows no
// row, but its slot is never offered as free: saving or copying there would
// destroy whatever it holds.
#include <algorithm>
#include <cstdlib>

#include "cli/unicode_text.hpp"
#include "model/folders.hpp"
#include "model/library_files.hpp"
#include "model/library_slots.hpp"
#include "ui/app/app.hpp"
#include "ui/library/library.hpp"
#include "ui/library/library_internal.hpp"

namespace quill {

namespace {

// The PRESET/KIT menu's entries, by cursor row.
struct MenuEntry {
    // Both values go to open_library when YES is pressed on this entry.
    LibraryKind kind;
    LibraryMode mode;
};
// The position in the table is the cursor row, so the order must match the menu as it is drawn:
// row 3, for example, opens the pool in Manage mode.
constexpr std::array<MenuEntry, 7> PRESET_KIT_MENU{{
    {LibraryKind::Presets, LibraryMode::Load},
    {LibraryKind::Presets, LibraryMode::Save},
    {LibraryKind::Presets, LibraryMode::Manage},
    {LibraryKind::Pool, LibraryMode::Manage},
    {LibraryKind::Kits, LibraryMode::Load},
    {LibraryKind::Kits, LibraryMode::Save},
    {LibraryKind::Kits, LibraryMode::Manage},
}};
constexpr std::uint64_t PRESET_KIT_LAST = PRESET_KIT_MENU.size() - 1;


// Reads the slots in the given order and leaves out those whose file fails to load. Ascending
// slots therefore give ascending entries, which find_entry needs for its binary search.
template <class Entry>
void read_entries(std::span<const std::uint64_t> slots, std::vector<std::pair<std::uint64_t, Entry>>& out,
                  Result<Entry> (*load)(const std::filesystem::path&, std::size_t),
                  const std::filesystem::path& folder) {
    out.clear();
    out.reserve(slots.size());
    for (const std::uint64_t slot : slots) {
        Result<Entry> read = load(folder, slot);
        if (read) out.emplace_back(slot, std::move(*read));
    }
}

std::uint64_t bank_first_slot(const LibraryState& state) {
    // For presets, filter 2 gives 2 × 256 = 512; for kits, 2 × 128 = 256.
    return state.bank_filter ? *state.bank_filter * library_slots_per_bank(state.kind) : 0;
}

std::uint64_t bank_end_slot(const LibraryState& state) {
    // The end is exclusive: for presets, filter 2 gives 3 × 256 = 768, and no filter gives the
    // whole range, 2048.
    return state.bank_filter ? (*state.bank_filter + 1u) * library_slots_per_bank(state.kind)
                             : library_slot_count(state.kind);
}

bool contains_sorted(std::span<const std::uint64_t> sorted, std::uint64_t slot) {
    return std::binary_search(sorted.begin(), sorted.end(), slot);
}

// The missing name is what marks a row as empty: library_key does not select such a row, and
// library_selection does not return it.
LibraryRow empty_row(std::uint64_t slot) { return LibraryRow{{}, std::nullopt, slot, false}; }

}  // namespace

std::vector<std::uint64_t> existing_slots(LibraryKind kind) {
    // Any kind but Presets reads the kits folder, so the pool must not be passed; refresh_library
    // handles it in a branch of its own.
    const bool presets = kind == LibraryKind::Presets;
    const auto listed = list_library_slots(presets ? presets_dir() : kits_dir(), library_slots_per_bank(kind));
    std::vector<std::uint64_t> used(listed.begin(), listed.end());
    // std::unique drops only equal neighbours, so this relies on the listed slots being in order.
    // The same order is needed by the binary searches in the result.
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return used;
}

Status check_slot_free(const LibraryState& lib, bool presets, std::uint64_t slot) {
    // Asks the entries read at the last refresh, not the disk. A slot whose file failed to load is
    // not among them and so goes on to the check of the path.
    const bool listed = presets ? find_entry(lib.preset_entries, slot) != nullptr
                                : find_entry(lib.kit_entries, slot) != nullptr;
    if (listed) return {};
    const auto path = presets ? preset_slot_path(presets_dir(), slot) : kit_slot_path(kits_dir(), slot);
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as a
    // taken slot.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        return Error{"the slot is no longer free"};
    return {};
}

// ---------------------------------------------------------------- the PRESET/KIT menu

void App::preset_kit_key(PanelKind kind) {
    // A cursor beyond the last entry (another small menu shares it) stands
    // for the last entry.
    const std::uint64_t row = std::min(preset_kit_cursor, PRESET_KIT_LAST);
    switch (kind) {
    case PanelKind::Yes:
        // The false makes NO on the list return to this menu instead of the main screen.
        open_library(PRESET_KIT_MENU[row].kind, PRESET_KIT_MENU[row].mode, false);
        break;
    case PanelKind::No:
        screen = Screen::Main;
        break;
    case PanelKind::Up:
        // Steps from the clamped row, not the stored cursor: a stored 9 counts as row 6, so UP
        // gives 5 at once.
        preset_kit_cursor = row == 0 ? 0 : row - 1;
        break;
    case PanelKind::Down:
        preset_kit_cursor = std::min(row + 1, PRESET_KIT_LAST);
        break;
    default:
        break;
    }
}

void App::preset_kit_knob(std::int32_t detents) {
    const std::int64_t moves = std::min<std::int64_t>(std::abs(std::int64_t{detents}), KNOB_MOVE_LIMIT);
    // One key press per move, so the knob stops at both ends of the menu just as the keys do.
    for (std::int64_t i = 0; i < moves; ++i) preset_kit_key(detents > 0 ? PanelKind::Down : PanelKind::Up);
}

// ---------------------------------------------------------------- opening and rows

void App::open_library(LibraryKind kind, LibraryMode mode, bool back_to_main) {
    LibraryState& lib = library;
    // The default, on for Save and off otherwise, is set only when the kind or mode changes;
    // reopening the same list keeps the user's choice. The comparison needs the old values, so it
    // must come before lib.kind and lib.mode are assigned.
    if (kind != lib.kind || mode != lib.mode) lib.show_all_slots = mode == LibraryMode::Save;
    if (kind != lib.kind) {
        // Bank, tags and search carry over between the modes of one kind, but not to another kind.
        lib.bank_filter.reset();
        lib.tag_filter.clear();
        lib.search.clear();
    }
    lib.kind = kind;
    lib.mode = mode;
    lib.back_to_main = back_to_main;
    lib.popup = LibraryPopup::List;
    lib.popup_cursor = 0;
    // The selection holds bare slot numbers, which would point at other entries once the kind has
    // changed.
    lib.selection.clear();
    lib.cursor = 0;
    // Reads the kind, mode, filters and slot setting, so it must run after they are all set.
    refresh_library();
    screen = Screen::Library;
    if (lib.rows.empty()) {
        set_status_message(kind == LibraryKind::Kits ? "The +Rivur has no kits yet: save one with (KIT) SAVE"
                                                     : "The +Rivur has no presets yet: save one with (PRESET) SAVE");
    }
}

void App::refresh_library() {
    LibraryState& lib = library;
    // The slot under the cursor is noted before the rows are replaced, because the same slot may
    // land on another row.
    std::optional<std::uint64_t> cursor_slot;
    if (lib.cursor < lib.rows.size()) cursor_slot = lib.rows[lib.cursor].slot;

    if (lib.kind == LibraryKind::Pool) {
        lib.rows = collect_name_tag_rows(project.pool);
        // For the pool the ids are indexes into project.pool. The size is tested first, so the
        // entry is looked at only when the index is valid.
        std::erase_if(lib.selection, [&](std::uint64_t id) { return id >= project.pool.size() || !project.pool[id]; });
    } else {
        // Includes files that do not load, so that the steps below can tell their slots from free
        // ones.
        const std::vector<std::uint64_t> used = existing_slots(lib.kind);
        std::vector<LibraryRow> all;
        if (lib.kind == LibraryKind::Presets) {
            // The entries are kept in the state, as library_row_matches looks up tags in them and
            // check_slot_free asks them what was listed. They must be read before any row is
            // tested.
            read_entries<Preset>(used, lib.preset_entries, load_preset, presets_dir());
            all = collect_name_tag_rows_2(lib.preset_entries);
        } else {
            read_entries<Kit>(used, lib.kit_entries, load_kit, kits_dir());
            all.reserve(lib.kit_entries.size());
            for (const auto& [slot, kit] : lib.kit_entries) all.push_back({{}, kit.name, slot, kit.protected_});
        }

        // Converted once here; library_row_matches converts only the row's name.
        const std::string search_upper = to_upper_unicode(lib.search);
        std::vector<LibraryRow> shown;
        shown.reserve(all.size());
        for (LibraryRow& row : all)
            if (library_row_matches(lib, row, search_upper)) shown.push_back(std::move(row));

        const bool sorted = lib.sort_by_name && shown.size() >= 2;
        if (sorted) {
            // Names compare byte by byte, so "PAD" comes before "bass". Equal names go by slot,
            // which gives a fixed order although std::sort is not stable.
            std::sort(shown.begin(), shown.end(), [](const LibraryRow& a, const LibraryRow& b) {
                const std::string_view an = a.name ? std::string_view(*a.name) : std::string_view();
                const std::string_view bn = b.name ? std::string_view(*b.name) : std::string_view();
                if (an != bn) return an < bn;
                return a.slot < b.slot;
            });
        }

        // Load mode ignores the setting, so free slots do not appear where there is nothing to
        // load.
        const bool all_slots = lib.show_all_slots && lib.mode != LibraryMode::Load;
        if (lib.mode == LibraryMode::Save && !lib.show_all_slots) {
            // Save without SHOW ALL SLOTS lists just the free slots of the bank; search, tags and
            // sorting have no effect on these rows.
            lib.rows = collect_library_rows_filtered(lib, used);
        } else if (!all_slots) {
            lib.rows = std::move(shown);
        } else if (!lib.sort_by_name) {
            // Only reached without sorting by name, because the merge needs `shown` in slot order.
            lib.rows = collect_library_rows(lib, shown, used);
        } else {
            lib.rows = std::move(shown);
            // Free slots have no name to sort by, so they follow the named rows in slot order.
            const auto free_rows = collect_library_rows_filtered(lib, used);
            lib.rows.insert(lib.rows.end(), free_rows.begin(), free_rows.end());
        }
        // Tested against the files, not the shown rows: a selected preset hidden by a search or
        // filter stays selected, and one whose file is gone drops out.
        std::erase_if(lib.selection, [&](std::uint64_t id) { return !contains_sorted(used, id); });
    }

    if (cursor_slot) {
        const auto it = std::find_if(lib.rows.begin(), lib.rows.end(),
                                     [&](const LibraryRow& r) { return r.slot == *cursor_slot; });
        // If the slot is no longer shown, the cursor keeps its row number and the line below the
        // block brings it into range: row 9 of a list cut to 4 rows becomes 3.
        if (it != lib.rows.end()) lib.cursor = static_cast<std::uint64_t>(it - lib.rows.begin());
    }
    lib.cursor = lib.rows.empty() ? 0 : std::min<std::uint64_t>(lib.cursor, lib.rows.size() - 1);
}

std::optional<LibraryRow> App::library_cursor_row() const {
    if (library.cursor >= library.rows.size()) return std::nullopt;
    // Returns a copy, so the caller's row stays valid when a refresh replaces library.rows.
    return library.rows[library.cursor];
}

std::vector<std::uint64_t> App::library_selection() const {
    // A selection takes precedence over the cursor, even when the cursor is on another row.
    // Without one, the named row at the cursor stands for it, and an empty row gives an empty
    // result.
    if (!library.selection.empty()) return library.selection;
    if (library.cursor < library.rows.size() && library.rows[library.cursor].name)
        return {library.rows[library.cursor].slot};
    return {};
}

// ---------------------------------------------------------------- row builders

std::vector<LibraryRow> collect_name_tag_rows(std::span<const std::optional<Preset>> pool) {
    std::vector<LibraryRow> rows;
    rows.reserve(pool.size());
    for (std::size_t i = 0; i < pool.size(); ++i) {
        // The pool index serves as the slot, so row number and slot are equal. The last field is a
        // fixed false here, where the rows of preset files take protected_.
        if (pool[i]) rows.push_back({pool[i]->tags_text(), pool[i]->name, i, false});
        else rows.push_back(empty_row(i));
    }
    return rows;
}

std::vector<LibraryRow> collect_name_tag_rows_2(std::span<const std::pair<std::uint64_t, Preset>> entries) {
    std::vector<LibraryRow> rows;
    rows.reserve(entries.size());
    // Keeps the order of the entries, which collect_library_rows later relies on when the rows are
    // not sorted by name.
    for (const auto& [slot, preset] : entries)
        rows.push_back({preset.tags_text(), preset.name, slot, preset.protected_});
    return rows;
}

bool library_row_matches(const LibraryState& state, const LibraryRow& row, std::string_view search_upper) {
    // Integer division gives the bank: preset slot 600 is in bank 600 / 256 = 2.
    if (state.bank_filter && row.slot / library_slots_per_bank(state.kind) != *state.bank_filter) return false;
    if (!search_upper.empty()) {
        // A row without a name counts as empty text and so fails any search that is not empty.
        const std::string name = to_upper_unicode(row.name ? std::string_view(*row.name) : std::string_view());
        if (name.find(search_upper) == std::string::npos) return false;
    }
    if (!state.tag_filter.empty() && state.kind == LibraryKind::Presets) {
        // Rows carry their tags only as one text, so the single tags are looked up by slot in the
        // entries; a slot not found there does not match.
        const Preset* preset = find_entry(state.preset_entries, row.slot);
        if (!preset) return false;
        const auto& tags = preset->tags;
        // One shared tag is enough: with KICK and BASS in the filter, a preset tagged BASS and
        // LEAD is shown. Tags must be equal to the letter, unlike the search, which ignores case.
        const bool tagged = std::any_of(tags.begin(), tags.end(), [&](const std::string& tag) {
            return std::find(state.tag_filter.begin(), state.tag_filter.end(), tag) != state.tag_filter.end();
        });
        if (!tagged) return false;
    }
    return true;
}

bool library_item_visible(const LibraryState& state, std::uint64_t slot, std::span<const std::uint64_t> used) {
    return slot >= bank_first_slot(state) && slot < bank_end_slot(state) && !contains_sorted(used, slot);
}

std::vector<LibraryRow> collect_library_rows(const LibraryState& state, std::span<const LibraryRow> rows,
                                             std::span<const std::uint64_t> used) {
    std::vector<LibraryRow> out;
    const std::uint64_t end = bank_end_slot(state);
    out.reserve(end - bank_first_slot(state));
    // Walks `rows` alongside the slots and does not go back, so a row out of slot order would be
    // passed over. With used slots 1 and 3 and a row for 3 only, slots 0 and 2 become empty rows,
    // 1 is left out and 3 shows its row.
    auto next = rows.begin();
    for (std::uint64_t slot = bank_first_slot(state); slot < end; ++slot) {
        if (!contains_sorted(used, slot)) {
            out.push_back(empty_row(slot));
            continue;
        }
        while (next != rows.end() && next->slot < slot) ++next;
        // A used slot without a row is skipped, not shown as empty: its file did not load or the
        // filters hid it, and an empty row would offer it as free.
        if (next != rows.end() && next->slot == slot) out.push_back(*next);
    }
    return out;
}

std::vector<LibraryRow> collect_library_rows_filtered(const LibraryState& state,
                                                      std::span<const std::uint64_t> used) {
    std::vector<LibraryRow> out;
    const std::uint64_t end = bank_end_slot(state);
    // Room for the whole bank, or for all slots without a bank filter; used slots just leave some
    // of it unfilled.
    out.reserve(end - bank_first_slot(state));
    for (std::uint64_t slot = bank_first_slot(state); slot < end; ++slot)
        if (library_item_visible(state, slot, used)) out.push_back(empty_row(slot));
    return out;
}

}  // namespace quill
