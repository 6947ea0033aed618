/*
 * Brings the help folder on disk up to date and hands its page to the desktop's opener. Opening
 * first prepares the folder, where a matching stamp skips the tutorial files, then refreshes
 * help.html and writes a small redirect page, which is what gets opened. Failures travel up as
 * error text, and the first one ends the call.
 */
#include "help/help_folder.hpp"

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "help/help_page.hpp"
#include "help/tutorial_files.hpp"
#include "model/folders.hpp"
#include "ui/desktop/open_with_shell.hpp"
#include "util/atomic_file.hpp"
#include "util/text_file.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

// A file that cannot be read, such as a missing one, counts as different, so callers go on to
// write it.
bool same_bytes(const fs::path& path, std::string_view bytes) {
    const Result<std::string> old = read_binary_file(path);
    return old && *old == bytes;
}

Status write_or_report(const fs::path& path, std::string_view bytes) {
    if (Status st = write_file_atomic(path, bytes); !st) return cannot_write(path, st.error());
    return {};
}

// Blank-only input gives an empty view. For " ab\n", first is 1 and the last non-blank is 2, so 2
// - 1 + 1 = 2 characters are kept.
std::string_view trim(std::string_view s) {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The stamp alone is not enough: without index.html the folder is filled again.
bool stamp_matches(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder / "index.html", ec) || ec) return false;
    const Result<std::string> stamp = read_binary_file(folder / LIBRARY_STAMP_FILE);
    return stamp && trim(*stamp) == TUTORIAL_STAMP;
}

}  // namespace

Status write_help_html(const fs::path& folder) {
    const fs::path path = folder / "help.html";
    const std::string page = build_help_page();
    if (same_bytes(path, page)) return {};
    return write_or_report(path, page);
}

Status write_help_file(const fs::path& path) { return write_or_report(path, build_help_page()); }

Result<fs::path> prepare_help_folder() {
    const fs::path folder = settings_dir() / "tutorial";
    if (stamp_matches(folder)) return folder;
    for (const TutorialFile& file : tutorial_files()) {
        const fs::path target = folder / fs::path(file.path);
        const fs::path parent = target.parent_path();
        if (Status st = create_folders(parent); !st)
            return Error{fmt::format("Cannot make {}: {}", parent.string(), st.error())};
        // After an interrupted run, files already in place are kept and only the rest are written.
        if (same_bytes(target, file.bytes)) continue;
        if (Status st = write_or_report(target, file.bytes); !st) return Error{st.error()};
    }
    if (Status st = write_help_html(folder); !st) return Error{st.error()};
    // The stamp must come last: written earlier, it would make a half-filled folder pass as
    // complete on the next call.
    if (Status st = write_file_atomic(folder / LIBRARY_STAMP_FILE, TUTORIAL_STAMP); !st)
        return Error{fmt::format("Cannot write the stamp: {}", st.error())};
    return folder;
}

std::optional<std::string> HelpOpening::failure() const {
    const std::optional<int> code = opener.exit_code();
    if (!code || *code == 0) return std::nullopt;
    std::string text =
        fmt::format("No web browser opened the help (xdg-open ended with {}). The page is {}", *code, page.string());
    // What xdg-open said last comes after the page, which stays in view.
    if (const std::string said = opener.last_error_line(); !said.empty()) text += " (" + said + ")";
    return text;
}

Result<HelpOpening> open_help_page(std::optional<std::size_t> section) {
    Result<fs::path> folder = prepare_help_folder();
    if (!folder) return Error{folder.error()};
    // Needed even after preparing, since a matching stamp returns before help.html is compared
    // with the current page.
    if (Status st = write_help_html(*folder); !st) return Error{st.error()};
    // Sections count from 0 but anchors from 1, so section 2 gives "#s3"; no section leaves the
    // page at its top.
    const std::string anchor = section ? fmt::format("#s{}", *section + 1) : std::string();
    const std::string redirect = fmt::format(
        "<!doctype html><meta charset=\"utf-8\"><title>Quillbeat Help</title><meta http-equiv=\"refresh\" "
        "content=\"0; url=help.html{0}\"><script>location.replace('help.html{0}')</script>",
        anchor);
    // A file path has no place for an anchor, so the redirect carries it.
    const fs::path opener = *folder / "help-open.html";
    if (Status st = write_or_report(opener, redirect); !st) return Error{st.error()};
    Result<desktop::StartedProgram> started = desktop::open_with_shell(opener);
    if (!started) return Error{started.error()};
    return HelpOpening{std::move(*started), *folder / "help.html"};
}

}  // namespace quill
