#include "model/library_slots.hpp"

#include "model/folders.hpp"
#include "model/plain_number.hpp"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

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

namespace {

// Which preset slots' files can be looked up (links followed), from one
// listing of the folder: only an entry named exactly as a slot's file counts
// ("A+01.json" is not the file of A001). Nothing when the folder cannot be
// listed for another reason than being missing.
std::optional<std::vector<bool>> existing_preset_files(const fs::path& folder) {
    std::vector<bool> found(LIBRARY_BANK_COUNT * PRESET_SLOTS_PER_BANK, false);
    DIR* const dir = ::opendir(folder.c_str());
    if (!dir) {
        if (errno == ENOENT || errno == ENOTDIR) return found;
        return std::nullopt;
    }
    const int fd = ::dirfd(dir);
    while (const dirent* const entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        const std::optional<std::size_t> slot = library_slot_of_name(name, PRESET_SLOTS_PER_BANK);
        if (!slot || name.substr(1, 3).find('+') != std::string_view::npos) continue;
        // A link must lead somewhere; any other entry exists as listed.
        struct stat st {};
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            if (::fstatat(fd, entry->d_name, &st, 0) != 0) continue;
        }
        found[*slot] = true;
    }
    ::closedir(dir);
    return found;
}

}  // namespace

std::vector<std::string> preset_bank_labels(const std::optional<std::string>& first_label, std::size_t first_bank,
                                            std::size_t end_bank) {
    std::vector<std::string> labels;
    if (first_label) labels.push_back(*first_label);
    if (first_bank >= end_bank) return labels;
    const fs::path folder = presets_dir();
    const std::optional<std::vector<bool>> listed = existing_preset_files(folder);
    for (std::size_t bank = first_bank; bank < end_bank; ++bank) {
        const std::size_t file_bank = std::min(bank, LIBRARY_BANK_COUNT - 1);
        std::size_t free = 0;
        for (std::size_t position = 1; position <= PRESET_SLOTS_PER_BANK; ++position) {
            if (listed) {
                free += (*listed)[file_bank * PRESET_SLOTS_PER_BANK + position - 1] ? 0 : 1;
                continue;
            }
            // Unlistable (a folder that may only be passed through): each file is looked up.
            const fs::path file = folder / (slot_label(file_bank, position) + std::string(SLOT_FILE_SUFFIX));
            std::error_code ec;
            const fs::file_status status = fs::status(file, ec);
            if (ec || !fs::exists(status)) ++free;
        }
        labels.push_back("BANK " + std::string(1, bank_letter(bank)) + " (" + std::to_string(free) + ")");
    }
    return labels;
}

}  // namespace quill
