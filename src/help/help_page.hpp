// The program's manual as one HTML page: its sections, style sheet and the
// small line markup its text is written in.
//
// Line markup, tried in this order (a line is one entry of a section):
//   "* text"          an item of a bullet list (consecutive items make one list)
//   ""                a small gap
//   "## text"         a sub-heading
//   "> text"          a tip
//   "[ep:N]"          the button of tutorial N (N 0-255, digits, optional "+")
//   "[version]"       the version paragraph
//   "[samples-page]"  the link to the factory sample page (or where it is missing)
//   "|key|what"       a two-column row
//   "12. text"        a numbered step
//   anything else     a paragraph
// Every text is HTML-escaped, so "<" and "&" show as they are.
// Thread: any (pure), except find_samples_page, which looks at the file system.
#pragma once

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace quill {

inline constexpr std::string_view APP_VERSION = "0.2.11";

struct HelpSection {
    std::string_view title;
    std::span<const std::string_view> lines;
};

inline constexpr std::size_t HELP_SECTION_COUNT = 37;
extern const std::array<HelpSection, HELP_SECTION_COUNT> HELP_SECTIONS;

// The page's style sheet, inserted unchanged into its head.
extern const std::string_view HELP_CSS;

// "&" → "&amp;", "<" → "&lt;", ">" → "&gt;", '"' → "&quot;"; apostrophes stay.
std::string html_escape(std::string_view text);

// The HTML of a section's lines, the list state starting off and a list left
// open at the end closed. `samples_page` is the file the "[samples-page]" line
// links to.
std::string help_lines_html(std::span<const std::string_view> lines, const std::filesystem::path& samples_page);

// The paragraph of the "[samples-page]" line for the page at `path`: a button
// with its file URL when the file exists, else a note that it is missing.
std::string samples_page_html(const std::filesystem::path& path);

// Where the factory sample page is installed (beside the factory library).
std::filesystem::path find_samples_page();

// The whole help page.
std::string build_help_page();

}  // namespace quill
