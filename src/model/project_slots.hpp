// Project slot files: slot i (0..127) is projects_dir()/NNN.quillbeat.json with
// NNN = i + 1 in at least three digits (001.quillbeat.json .. 128.quillbeat.json).
// Thread: UI
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quill {

inline constexpr std::size_t PROJECT_SLOT_COUNT = 128;
inline constexpr std::string_view PROJECT_FILE_SUFFIX = ".quillbeat.json";

// "001.quillbeat.json" for slot 0. Callers pass 0..127.
std::string project_slot_file_name(std::size_t slot);

// projects_dir() joined with the slot's file name, read at the time of the call.
std::filesystem::path project_slot_path(std::size_t slot);

// The slot whose file `path` names, or nothing. The parent folder must be
// projects_dir() compared part by part (doubled and trailing separators and
// "." parts do not matter, letter case does); the name must be a decimal
// number 1..128 (leading zeros and one "+" allowed) followed by
// ".quillbeat.json" in lower case. 001, 1, 0001 and +1 all name slot 0.
std::optional<std::size_t> project_slot_of_path(const std::filesystem::path& path);

// A slot is free for a new file only when nothing at all exists at its path (a
// dangling link or an unreadable file is not free; neither is a slot whose
// look-up fails). Files that exist are never overwritten by automatic saves.
bool project_slot_is_free(std::size_t slot);
// The same for the slot file at `path`.
// Thread: any
bool project_file_is_absent(const std::filesystem::path& path);

}  // namespace quill
