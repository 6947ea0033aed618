// Helpers shared by the library's source files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/app/menu_state.hpp"
#include "util/result.hpp"

namespace quill {

struct App;

// Fills the name buffer with the first NAME_LIMIT characters of `text`, the
// cursor and the grid at 0, sets the target and shows the naming screen.
void start_naming(App& app, NameTarget target, std::string_view text);

// The typed characters as UTF-8, without white space at either end.
std::string name_buffer_text(const NameBuffer& buffer);

// EDIT TAGS: opens the tag editor on the selected presets that are not write
// protected.
void start_tag_edit(App& app);

// The slot ids of the kind's folder whose file exists, readable or not,
// ascending and each once.
std::vector<std::uint64_t> existing_slots(LibraryKind kind);

// Whether a new preset (or kit) may go to `slot`: yes over a file the list
// showed (the user chose to overwrite it) or where no file is; no over a file
// that came after the listing or does not read.
Status check_slot_free(const LibraryState& lib, bool presets, std::uint64_t slot);

// The entry of `slot` in a list of (slot, entry) pairs kept in slot order.
template <class Entry>
const Entry* find_entry(const std::vector<std::pair<std::uint64_t, Entry>>& entries, std::uint64_t slot) {
    const auto it = std::lower_bound(entries.begin(), entries.end(), slot,
                                     [](const auto& e, std::uint64_t s) { return e.first < s; });
    return it != entries.end() && it->first == slot ? &it->second : nullptr;
}

}  // namespace quill
