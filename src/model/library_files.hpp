// Preset and kit slot files: one pretty JSON record per slot file, named by
// the slot's label (library_slots.hpp) in the folder given by the caller
// (presets_dir() or kits_dir()).
//
// Loading returns the record as read (no upgrading, filling or clamping);
// saving creates the folder with its parents and replaces the file whole or
// not at all. None of these looks at the `protected` flag: the library screens
// keep protected slots. Errors are texts, as for project files.
// Thread: UI
#pragma once

#include <cstddef>
#include <filesystem>

#include "model/preset.hpp"
#include "util/result.hpp"

namespace quill {

Result<Preset> load_preset(const std::filesystem::path& folder, std::size_t slot);
Status save_preset(const std::filesystem::path& folder, std::size_t slot, const Preset& preset);
Status delete_preset(const std::filesystem::path& folder, std::size_t slot);

Result<Kit> load_kit(const std::filesystem::path& folder, std::size_t slot);
Status save_kit(const std::filesystem::path& folder, std::size_t slot, const Kit& kit);
Status delete_kit(const std::filesystem::path& folder, std::size_t slot);

// The pretty JSON texts of the slot files, and their readers.
std::string preset_to_json_pretty(const Preset& preset);
std::string kit_to_json_pretty(const Kit& kit);
Result<Preset> preset_from_json(std::string_view text);
Result<Kit> kit_from_json(std::string_view text);

}  // namespace quill
