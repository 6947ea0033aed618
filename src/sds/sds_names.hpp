// File names for received sample dumps.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quill {

// A file-safe form of a received sample name, or nothing when none is left:
// control characters (below 20, 7F-9F) and < > : " / \ | ? * become "_"; a
// trailing ".wav" in any letter case is removed when something comes before
// it; white space is trimmed at both ends, trailing dots removed, and white
// space trimmed again.
// Thread: any
std::optional<std::string> sanitize_sample_name(std::string_view name);

// The path to write `name` to in `folder`: name.wav when nothing of that name
// exists, else the first free name_2.wav .. name_9999.wav, else name.wav
// (which is then replaced).
// Thread: UI (reads the folder)
std::filesystem::path unique_wav_path(const std::filesystem::path& folder, std::string_view name);

// The file name without its extension.
// Thread: any
std::string file_stem_text(const std::filesystem::path& path);

// True when anything (a file, a folder, a link) exists at `path`; a failed
// look-up counts as nothing.
// Thread: UI (reads the folder)
bool path_taken(const std::filesystem::path& path);

}  // namespace quill
