// One-time start-up migrations from the program's earlier name. Both run before
// anything else touches the folders (settings dir first, then project files),
// also in the batch modes; running them again on a migrated tree does nothing.
// A rename that fails is reported as "could not rename {} to {}: {}" on `err`
// (standard error) and start-up goes on. Nothing is ever overwritten.
// Thread: UI (start-up)
#pragma once

#include <iostream>
#include <string_view>

namespace quill {

// The slot files of the program's earlier name: "NNN.trellow.json".
inline constexpr std::string_view OLD_PROJECT_SUFFIX = ".trellow.json";

// True for "NNN.trellow.json": 16 bytes, three ASCII digits, the suffix byte
// for byte.
bool is_old_slot_file_name(std::string_view name);

// Moves the old data folder "Trellow" to "Quillbeat" beside it, in one rename,
// when the old one is a folder and nothing exists under the new name.
void migrate_settings_dir(std::ostream& err = std::cerr);

// Renames NNN.trellow.json (exactly three ASCII digits, lower-case extension) to
// NNN.quillbeat.json in the top level of the projects folder, leaving a file in
// place when its new name is already taken.
void migrate_old_project_files(std::ostream& err = std::cerr);

}  // namespace quill
