// The item tables of the library's pop-ups and their labels.
#include <fmt/format.h>

#include "model/library_slots.hpp"
#include "ui/app/app.hpp"
#include "ui/library/library.hpp"

namespace quill {

namespace {

using Op = LibraryOperation;
using Item = SortingItem;

// The order here is the order callers get from library_operations, so moving an entry moves it in
// whatever is built from that span. The size follows from the initialiser.
constexpr std::array PRESET_OPERATIONS{Op::LoadTo,   Op::CopyToBank, Op::SaveToHere,  Op::Rename, Op::EditTags,
                                       Op::Delete,   Op::SelectAll,  Op::DeselectAll, Op::Toggle, Op::SendSysex};
constexpr std::array POOL_OPERATIONS{Op::LoadTo,    Op::SaveToHere,   Op::Rename,     Op::Delete,
                                     Op::SelectAll, Op::SelectUnused, Op::DeselectAll};
constexpr std::array KIT_OPERATIONS{Op::LoadTo,    Op::CopyToBank,   Op::SaveToHere,  Op::LoadToEmpty,
                                    Op::Rename,    Op::Delete,       Op::SelectAll,   Op::SelectUnused,
                                    Op::DeselectAll, Op::Toggle,     Op::SendSysex};

}  // namespace

// Builds the list from kind and mode. The order is not the same everywhere: SelectBank is second
// for Presets but third for Kits, so a position must be resolved through the returned vector and
// not taken as a fixed item.
std::vector<SortingItem> App::library_sort_items() const {
    const LibraryMode mode = library.mode;
    switch (library.kind) {
    case LibraryKind::Presets:
        // Presets drop ShowAllSlots in Load mode only, while Kits below gain it in Save mode only.
        // The two tests are not mirror images, so check both when a mode is added.
        if (mode == LibraryMode::Load)
            return {Item::AddToPool, Item::SelectBank, Item::Sort, Item::Filter, Item::Search};
        return {Item::AddToPool, Item::SelectBank, Item::Sort, Item::Filter, Item::Search, Item::ShowAllSlots};
    case LibraryKind::Pool:
        return {};
    case LibraryKind::Kits:
        if (mode == LibraryMode::Save)
            return {Item::AddToPool, Item::Sort, Item::SelectBank, Item::Search, Item::ShowAllSlots};
        return {Item::AddToPool, Item::Sort, Item::SelectBank, Item::Search};
    }
    return {};
}

// The text depends on the current filters, sort order and search, so it has to be built again
// after the state changes.
std::string library_sort_item_label(SortingItem item, const LibraryState& state) {
    switch (item) {
    case Item::AddToPool:
        return state.kind == LibraryKind::Kits ? "ADD TO POOL" : "ADD TO PRESET POOL";
    case Item::SelectBank:
        if (!state.bank_filter) return "SELECT BANK (ALL)";
        // The index is capped at 7: bank 2 gives 'C', and 9 gives 'H' like 7. The cast matters
        // because 'A' + 2 is an int, which fmt would print as 67.
        return fmt::format("SELECT BANK ({})", static_cast<char>('A' + std::min<int>(*state.bank_filter, 7)));
    case Item::Sort:
        // Names the order that is not in force: a list sorted by name shows "SORT 123".
        return state.sort_by_name ? "SORT 123" : "SORT ABC";
    case Item::Filter:
        return state.tag_filter.empty() ? "FILTER" : fmt::format("FILTER ({})", state.tag_filter.size());
    case Item::Search:
        return state.search.empty() ? "SEARCH" : fmt::format("SEARCH ({})", state.search);
    case Item::ShowAllSlots:
        return fmt::format("[{}] SHOW ALL SLOTS", state.show_all_slots ? 'X' : ' ');
    }
    return {};
}

// The spans view constant arrays with static storage, so they stay valid after the call. A kind
// outside the enumerators gives an empty span.
std::span<const LibraryOperation> library_operations(LibraryKind kind) noexcept {
    switch (kind) {
    case LibraryKind::Presets: return PRESET_OPERATIONS;
    case LibraryKind::Pool: return POOL_OPERATIONS;
    case LibraryKind::Kits: return KIT_OPERATIONS;
    }
    return {};
}

// Returns views of string literals, so nothing is allocated and the caller may keep them. LoadTo
// is the one label that depends on kind.
std::string_view library_operation_label(LibraryOperation operation, LibraryKind kind) noexcept {
    switch (operation) {
    case Op::LoadTo: return kind == LibraryKind::Kits ? "LOAD TO PATTERN" : "LOAD TO TRACK";
    case Op::CopyToBank: return "COPY TO BANK";
    case Op::SaveToHere: return "SAVE TO HERE";
    case Op::LoadToEmpty: return "LOAD TO EMPTY";
    case Op::Rename: return "RENAME";
    case Op::EditTags: return "EDIT TAGS";
    case Op::Delete: return "DELETE";
    case Op::SelectAll: return "SELECT ALL";
    case Op::SelectUnused: return "SELECT UNUSED";
    case Op::DeselectAll: return "DESELECT ALL";
    case Op::Toggle: return "TOGGLE";
    case Op::SendSysex: return "SEND SYSEX";
    }
    return {};
}

std::uint64_t library_slot_count(LibraryKind kind) noexcept {
    switch (kind) {
    case LibraryKind::Presets: return LIBRARY_BANK_COUNT * PRESET_SLOTS_PER_BANK;
    case LibraryKind::Pool: return POOL_SIZE;
    case LibraryKind::Kits: return LIBRARY_BANK_COUNT * KIT_SLOTS_PER_BANK;
    }
    return 0;
}

// Pool takes the kit figure here, although library_slot_count does not count it in banks.
std::uint64_t library_slots_per_bank(LibraryKind kind) noexcept {
    return kind == LibraryKind::Presets ? PRESET_SLOTS_PER_BANK : KIT_SLOTS_PER_BANK;
}

std::string library_row_label(LibraryKind kind, std::uint64_t slot) {
    switch (kind) {
    case LibraryKind::Presets: return preset_slot_label(slot);
    // Slots count from 0 but are shown from 1, padded to at least three digits: slot 0 is "001",
    // slot 41 is "042".
    case LibraryKind::Pool: return fmt::format("{:03}", slot + 1);
    case LibraryKind::Kits: return kit_slot_label(slot);
    }
    return {};
}

}  // namespace quill
