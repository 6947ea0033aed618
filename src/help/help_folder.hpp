// Writing the help page and the tutorial folder, and opening the help in the
// web browser.
// Thread: UI (blocking file I/O), or the start-up thread for write_help_file.
#pragma once

#include <filesystem>
#include <optional>

#include "util/result.hpp"

namespace quill {

// help.html in `folder`, written only when its bytes differ from the page.
// Fails with "Cannot write {path}: {error}".
Status write_help_html(const std::filesystem::path& folder);

// The page written to `path`, replacing any file there (--help-html).
// Fails with "Cannot write {path}: {error}".
Status write_help_file(const std::filesystem::path& path);

// The "tutorial" folder of the data folder, filled with the tutorial files,
// help.html and the stamp unless its stamp already matches. Fails with
// "Cannot make {folder}: {error}", "Cannot write {path}: {error}" or
// "Cannot write the stamp: {error}"; files written before stay, and the next
// call, finding no matching stamp, writes again.
Result<std::filesystem::path> prepare_help_folder();

// Prepares the folder, writes help-open.html (which goes on to help.html, at
// section `section` + 1 when one is given) and opens it in the web browser.
// The toolbar's Help button calls it with no section and shows "The help opens
// in your web browser" on success, the error text otherwise.
Status open_help_page(std::optional<std::size_t> section = std::nullopt);

}  // namespace quill
