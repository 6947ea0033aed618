// Renaming a file or folder without ever replacing what lies under the new name.
// Thread: any (blocking file I/O; never the audio thread)
#pragma once

#include <filesystem>
#include <system_error>

#include "util/result.hpp"

namespace quill {

// Renames `from` to `to` in one step; fails with EEXIST when anything, a
// dangling symbolic link included, already exists at `to`. On file systems
// that refuse the no-replace flag, a file is moved by link + unlink and a
// folder by a check followed by a plain rename. Returns the error, or a
// cleared error_code on success.
std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves a file that did not read out of the way of a new one, to
// "{path}.unreadable" (or ".unreadable-2", ... ".unreadable-999"), never over
// anything. The name it has now, or the system's error text.
Result<std::filesystem::path> set_file_aside(const std::filesystem::path& path);
// The name set_file_aside would give the file now: the first of those names
// that nothing takes (the last one when all are taken).
std::filesystem::path file_aside_name(const std::filesystem::path& path);

namespace detail {
// The fallback for file systems without the flag; public for its tests.
std::error_code rename_no_replace_by_link(const std::filesystem::path& from, const std::filesystem::path& to);
}  // namespace detail

}  // namespace quill
