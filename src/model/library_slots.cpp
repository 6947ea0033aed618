#include "model/library_slots.hpp"

#include "model/folders.hpp"
#include "model/plain_number.hpp"

#include <algorithm>
#include <cassert>
#include <cstdio>

namespace quill {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view SLOT_FILE_SUFFIX = ".json";
constexpr std::size_t SLOT_NAME_LENGTH = 9;  // "A001.json"

char bank_letter(std::size_t bank) {
    assert(bank < 26 && "bank index beyond the letters");
    return static_cast<char>('A' + bank);
}

std::string slot_label(std::size_t bank, std::size_t position) {
    char label[24];
    std::snprintf(label, sizeof label, "%c%03zu", bank_letter(bank), position);
    return label;
}

}  // namespace

std::string library_slot_label(std::size_t slot, std::size_t slots_per_bank) {
    assert(slots_per_bank > 0 && "a bank holds slots");
    const std::size_t bank = std::min(slot / slots_per_bank, LIBRARY_BANK_COUNT - 1);
    return slot_label(bank, slot % slots_per_bank + 1);
}

std::string preset_slot_label(std::size_t slot) { return library_slot_label(slot, PRESET_SLOTS_PER_BANK); }

std::string kit_slot_label(std::size_t slot) { return library_slot_label(slot, KIT_SLOTS_PER_BANK); }

fs::path preset_slot_path(const fs::path& folder, std::size_t slot) {
    return folder / (preset_slot_label(slot) + std::string(SLOT_FILE_SUFFIX));
}

fs::path kit_slot_path(const fs::path& folder, std::size_t slot) {
    return folder / (kit_slot_label(slot) + std::string(SLOT_FILE_SUFFIX));
}

std::optional<std::size_t> library_slot_of_name(std::string_view name, std::size_t slots_per_bank) {
    // Bytes that are not UTF-8 can only stand where a digit or "+" is required,
    // so checking the raw bytes gives the same answer as checking the text.
    if (name.size() != SLOT_NAME_LENGTH || !name.ends_with(SLOT_FILE_SUFFIX)) return std::nullopt;
    const char letter = name[0];
    if (letter < 'A' || letter >= 'A' + static_cast<int>(LIBRARY_BANK_COUNT)) return std::nullopt;
    const auto position = parse_plain_unsigned<std::size_t>(name.substr(1, 3));
    if (!position || *position < 1 || *position > slots_per_bank) return std::nullopt;
    return static_cast<std::size_t>(letter - 'A') * slots_per_bank + *position - 1;
}

std::vector<std::size_t> list_library_slots(const fs::path& folder, std::size_t slots_per_bank) {
    std::vector<std::size_t> slots;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return slots;
    // A failed read ends the listing (the iterator then equals the end).
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (auto slot = library_slot_of_name(it->path().filename().native(), slots_per_bank)) slots.push_back(*slot);
    }
    std::sort(slots.begin(), slots.end());
    return slots;
}

std::vector<std::string> preset_bank_labels(const std::optional<std::string>& first_label, std::size_t first_bank,
                                            std::size_t end_bank) {
    std::vector<std::string> labels;
    if (first_label) labels.push_back(*first_label);
    for (std::size_t bank = first_bank; bank < end_bank; ++bank) {
        const std::size_t file_bank = std::min(bank, LIBRARY_BANK_COUNT - 1);
        std::size_t free = 0;
        for (std::size_t position = 1; position <= PRESET_SLOTS_PER_BANK; ++position) {
            // The folder is asked for anew for every position, like every path.
            const fs::path file = presets_dir() / (slot_label(file_bank, position) + std::string(SLOT_FILE_SUFFIX));
            std::error_code ec;
            const fs::file_status status = fs::status(file, ec);
            if (ec || !fs::exists(status)) ++free;
        }
        labels.push_back("BANK " + std::string(1, bank_letter(bank)) + " (" + std::to_string(free) + ")");
    }
    return labels;
}

}  // namespace quill
