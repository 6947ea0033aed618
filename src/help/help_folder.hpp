// Writing the help page and the tutorial folder, and opening the help in the
// web browser.
// Thread: UI (blocking file I/O), or the start-up thread for write_help_file.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "ui/desktop/spawn.hpp"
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

// The help page handed to the desktop's opener, which may still fail.
struct HelpOpening {
    desktop::StartedProgram opener;
    std::filesystem::path page;  // help.html

    // How long a failure of the opener is told: later it has ended for another
    // reason (the browser it ran was closed).
    static constexpr std::chrono::seconds FAILURE_WINDOW{10};

    // Once the opener has ended with a failure: "No web browser opened the
    // help (xdg-open ended with {code}). The page is {page}", and " ({line})"
    // with the last line xdg-open wrote to its standard error, when it wrote
    // one. Nothing while it runs, or after it succeeded.
    std::optional<std::string> failure() const;
};

// Prepares the folder, writes help-open.html (which goes on to help.html, at
// section `section` + 1 when one is given) and opens it in the web browser.
// The toolbar's Help button calls it with no section and shows "The help opens
// in your web browser" when the opener starts, the error text otherwise, and
// the opening's failure() when the opener fails within FAILURE_WINDOW.
Result<HelpOpening> open_help_page(std::optional<std::size_t> section = std::nullopt);

}  // namespace quill
