// File names for received sample dumps.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The names a sample called `name` may take in `folder`, in the order they are
// tried: n = 0 gives name.wav, n = 1 .. 9998 give name_2.wav .. name_9999.wav,
// and nothing comes after. The receiver takes the first under which nothing
// exists, never replacing anything.
// Thread: any
std::optional<std::filesystem::path> sample_name_path(const std::filesystem::path& folder, std::string_view name,
                                                      std::size_t n);

// The numbered names of a sample without a usable name, in the order they are
// tried: SDS{:03}.wav for (sample number + n) mod 1000, n = 0 .. 999.
// Thread: any
std::optional<std::filesystem::path> numbered_sample_path(const std::filesystem::path& folder,
                                                          std::uint16_t sample_number, std::size_t n);

// The file name without its extension.
// Thread: any
std::string file_stem_text(const std::filesystem::path& path);


}  // namespace quill
