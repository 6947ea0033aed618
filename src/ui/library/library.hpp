// The preset and kit library: the tables its pop-ups list, and the builders
// of its rows. The App's handlers (ui/app/app.hpp, "preset and kit library")
// use them; the library screens' composer draws the same tables.
//
// Files by concern:
//   library_tables.cpp     tags, SORTING items, OPERATIONS codes and their labels
//   library_listing.cpp    the PRESET/KIT menu, opening and rebuilding the list
//   library_keys.cpp       keys, LEVEL/DATA and trig keys on the list and its pop-ups
//   library_operations.cpp load, save, copy, pool transfer and the OPERATIONS actions
//   library_naming.cpp     YES and NO of the naming screen for the library's targets
//   library_preview.cpp    preview, the tag editor and preset locks
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/app/menu_state.hpp"

namespace quill {

struct App;

// The preset tags, in the order of the FILTER pop-up and the PRESET TAGS grid.
inline constexpr std::array<std::string_view, 16> PRESET_TAGS{
    "KICK", "SNARE", "HIHAT", "CYMBAL", "PERC", "BASS", "LEAD", "PAD",
    "CHORD", "KEYS", "TEXTURE", "FX", "NOISE", "LOOP", "VOCAL", "USER",
};
inline constexpr std::uint64_t TAG_SAVE_ROW = 16;  // the <SAVE> row below the tag grid

// ---------------------------------------------------------------- pop-up tables

// The text of a SORTING item in the state's list ("SELECT BANK (C)", "[X] SHOW
// ALL SLOTS", ...).
std::string library_sort_item_label(SortingItem item, const LibraryState& state);

// The OPERATIONS codes of a kind, in ascending order.
std::span<const LibraryOperation> library_operations(LibraryKind kind) noexcept;
std::string_view library_operation_label(LibraryOperation operation, LibraryKind kind) noexcept;

// ---------------------------------------------------------------- slots

// 2048 preset slots, 1024 kit slots, 128 pool entries.
std::uint64_t library_slot_count(LibraryKind kind) noexcept;
// 256 for presets, 128 for kits (and the pool, which has no banks).
std::uint64_t library_slots_per_bank(LibraryKind kind) noexcept;
// The slot's label as the list shows it: A001..H256, A001..H128, 001..128.
std::string library_row_label(LibraryKind kind, std::uint64_t slot);

// ---------------------------------------------------------------- row builders

// One row per pool entry, in pool order; empty entries as rows without a name.
std::vector<LibraryRow> collect_name_tag_rows(std::span<const std::optional<Preset>> pool);
// One row per preset entry, in entry order.
std::vector<LibraryRow> collect_name_tag_rows_2(std::span<const std::pair<std::uint64_t, Preset>> entries);

// The bank, search and tag test of one row. `search_upper` is the search text
// already in upper case.
bool library_row_matches(const LibraryState& state, const LibraryRow& row, std::string_view search_upper);

// Whether a slot lies in the shown bank (any bank without a bank filter) and
// is free; `used` is sorted.
bool library_item_visible(const LibraryState& state, std::uint64_t slot, std::span<const std::uint64_t> used);

// Every slot of the shown bank in slot order: a used slot as its row in
// `rows` (left out when `rows` has none), a free slot as an empty row. `rows`
// is in slot order; `used` is sorted.
std::vector<LibraryRow> collect_library_rows(const LibraryState& state, std::span<const LibraryRow> rows,
                                             std::span<const std::uint64_t> used);
// The free slots of the shown bank as empty rows, in slot order.
std::vector<LibraryRow> collect_library_rows_filtered(const LibraryState& state,
                                                      std::span<const std::uint64_t> used);

}  // namespace quill
