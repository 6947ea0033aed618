// Renaming a file or folder without ever replacing what lies under the new name.
// Thread: any (blocking file I/O; never the audio thread)
#pragma once

#include <filesystem>
#include <system_error>

namespace quill {

// Renames `from` to `to` in one step; fails with EEXIST when anything, a
// dangling symbolic link included, already exists at `to`. On file systems
// that refuse the no-replace flag, a file is moved by link + unlink and a
// folder by a check followed by a plain rename. Returns the error, or a
// cleared error_code on success.
std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

namespace detail {
// The fallback for file systems without the flag; public for its tests.
std::error_code rename_no_replace_by_link(const std::filesystem::path& from, const std::filesystem::path& to);
}  // namespace detail

}  // namespace quill
