// Files read whole at start and replaced whole later (settings.json,
// keymap.json): one that is there but does not read is never written over.
// Before a new file replaces it, it is moved aside with the no-replace rename
// (set_file_aside: "{name}.unreadable", ".unreadable-2", ...), byte for byte.
//
// A file reads when it is a regular file of at most `max_bytes` bytes holding
// UTF-8 text (read_text_file) and `reads` accepts that text: the rule its own
// loader follows.
//
//   if (Status st = set_aside_if_unreadable(path, MAX_RECORD_FILE_BYTES, reads); !st) return st;
//   return write_file_atomic(path, text);
// Thread: any (blocking file I/O; never the audio thread)
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace quill {

using TextReads = std::function<bool(std::string_view text)>;

// Why the regular file at `path` (or the one a symbolic link there names)
// does not read: the reading's error text, or "damaged" when `reads` refuses
// its text; nothing when it reads, or when no regular file is there (a
// folder, a device or nothing at all).
std::optional<std::string> why_file_does_not_read(const std::filesystem::path& path, std::uint64_t max_bytes,
                                                  const TextReads& reads);

// Moves the file at `path` aside when it is there and does not read. The
// system's error text when it could not be moved: then nothing may be written
// over it.
Status set_aside_if_unreadable(const std::filesystem::path& path, std::uint64_t max_bytes, const TextReads& reads);

}  // namespace quill
