// Slots of the preset and kit library: 8 banks A..H of 256 preset slots
// (0..2047) or 128 kit slots (0..1023). Slot s lies in bank min(s / per_bank, 7)
// at position s % per_bank + 1; its label is the bank letter and the position in
// three digits (A001 .. H256, A001 .. H128) and its file is "<label>.json" in
// presets_dir() or kits_dir().
// Thread: UI
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quill {

inline constexpr std::size_t LIBRARY_BANK_COUNT = 8;
inline constexpr std::size_t PRESET_SLOTS_PER_BANK = 256;
inline constexpr std::size_t KIT_SLOTS_PER_BANK = 128;

// A slot beyond the range keeps the letter H and takes its position from the
// remainder (preset slot 2048 gives H001).
std::string library_slot_label(std::size_t slot, std::size_t slots_per_bank);
std::string preset_slot_label(std::size_t slot);
std::string kit_slot_label(std::size_t slot);

// `folder` joined with "<label>.json".
std::filesystem::path preset_slot_path(const std::filesystem::path& folder, std::size_t slot);
std::filesystem::path kit_slot_path(const std::filesystem::path& folder, std::size_t slot);

// The slot that a file name stands for, or nothing. The name must be exactly
// 9 bytes: a capital A..H, three characters that read as a number 1..per_bank
// (digits, one leading "+" allowed), then ".json". Letter case matters, so
// A001.json and A+01.json both give slot 0 and a01.json gives nothing.
std::optional<std::size_t> library_slot_of_name(std::string_view name, std::size_t slots_per_bank);

// The slots of `folder` whose file exists, ascending; an unreadable file is
// still a used slot. Two names of one slot (A001.json, A+01.json) both appear.
// A folder that cannot be listed gives no slots; the kind of entry is not looked at.
std::vector<std::size_t> list_library_slots(const std::filesystem::path& folder, std::size_t slots_per_bank);

// "BANK A (256)" for each bank b in [first_bank, end_bank) with the number of
// positions 1..256 whose file in presets_dir() cannot be looked up, after the
// optional first label. Banks beyond H count the files of bank H.
std::vector<std::string> preset_bank_labels(const std::optional<std::string>& first_label,
                                            std::size_t first_bank, std::size_t end_bank);

}  // namespace quill
