/*
 * Builds the program's manual as one HTML string. build_help_page writes the head, a contents list
 * and the sections, and passes each section's lines to help_lines_html, which groups bullet items
 * into lists and hands other lines to line_html. There the markup forms are tried in a fixed
 * order, with a plain paragraph as the last resort. Free text goes through html_escape before it
 * is placed between tags. Nothing is remembered between calls, and only the link to the sample
 * page depends on the file system.
 */
#include "help/help_page.hpp"

#include <fmt/format.h>

#include <system_error>

#include "factory/refs/factory_refs.hpp"
#include "series/series_project.hpp"

namespace quill {

// The class names must match those the functions below write, such as "gap", "tip", "row", "step"
// and "btn". The sheet reaches fmt::format as an argument and not as the format string, so its
// braces are not doubled.
const std::string_view HELP_CSS =
    ":root{--bg:#18181b;--panel:#222226;--line:#3a3a40;--text:#e4e4e7;--dim:#9a9aa2;--accent:#f0aa2d;"
    "--tip:#78c8e6;--tipbg:#1c2830;--blue:#1e6ec8;--lightblue:#78beff}"
    "*{box-sizing:border-box}"
    "html{scroll-padding-top:16px}"
    "body{margin:0;background:var(--bg);color:var(--text);font:17px/1.5 \"Segoe UI\",system-ui,sans-serif}"
    "nav{position:fixed;left:0;top:0;bottom:0;width:290px;overflow-y:auto;background:var(--panel);"
    "border-right:1px solid var(--line);padding:18px 14px}"
    "nav h2{margin:0 0 10px;font-size:15px;color:var(--accent);letter-spacing:.08em}"
    "nav a{display:block;padding:5px 8px;border-radius:4px;font-size:15px;color:var(--text);text-decoration:none}"
    "nav a:hover{background:#33333a}"
    "main{margin-left:290px;padding:10px 40px 300px;max-width:1240px}"
    "h1{color:var(--accent);font-size:27px;margin:34px 0 6px;padding-bottom:6px;border-bottom:1px solid var(--line)}"
    "h3{font-size:20px;margin:22px 0 6px}"
    "p{margin:6px 0}"
    ".gap{height:6px}"
    "ul{margin:4px 0;padding-left:26px}"
    ".step,.row{display:grid;gap:12px;margin:5px 0}"
    ".step{grid-template-columns:34px 1fr}"
    ".row{grid-template-columns:230px 1fr}"
    ".step b,.row b{color:var(--accent)}"
    ".tip{color:var(--tip);background:var(--tipbg);border-radius:4px;padding:8px 12px;margin:8px 0}"
    ".version{color:var(--accent)}"
    ".ep{margin:12px 0 4px}"
    ".ep b{display:block;margin-bottom:4px}"
    ".btn{display:inline-block;width:280px;text-align:center;padding:7px 0;border-radius:6px;"
    "background:var(--blue);border:1.5px solid var(--lightblue);color:#fff;font-weight:600;text-decoration:none}"
    ".btn:hover{filter:brightness(1.15)}"
    ".missing{color:var(--dim)}";

// Works on single bytes: the bytes of a multi-byte UTF-8 character are all above 0x7F and so pass
// through unchanged. Because double quotes are escaped, the result also fits inside a
// double-quoted attribute, but not inside a single-quoted one.
std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

namespace {

bool is_digits(std::string_view s) {
    // An empty text is no number, so "[ep:]" and a line starting with ". " end up as paragraphs.
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The tutorial number of an "[ep:N]" line: digits (leading zeros allowed, an
// optional "+" before them) whose value fits in 0..255.
std::optional<unsigned> episode_number(std::string_view line) {
    if (!line.starts_with("[ep:") || !line.ends_with("]") || line.size() < 5) return std::nullopt;
    // Cuts off the four characters in front and the bracket at the end: "[ep:+12]" has 8
    // characters, which leaves the 3 of "+12".
    std::string_view n = line.substr(4, line.size() - 5);
    if (n.starts_with('+')) n.remove_prefix(1);
    if (!is_digits(n)) return std::nullopt;
    unsigned value = 0;
    for (const char c : n) {
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Tested after each digit, so value is at most 255 before the next multiplication and
        // cannot overflow however many digits follow. "007" gives 7, while "[ep:256]" gives
        // nothing and is shown as a paragraph.
        if (value > 255) return std::nullopt;
    }
    return value;
}

std::string episode_button(unsigned n) {
    // Titles are stored from index 0 but numbered from 1. Number 0 and numbers past the last title
    // still get a button, with an empty title. The folder has at least two digits: 7 links to
    // "tut07/index.html", 120 to "tut120/index.html".
    const std::string_view title = n >= 1 && n <= TUTORIAL_TITLES.size() ? TUTORIAL_TITLES[n - 1] : "";
    return fmt::format(
        "<div class=\"ep\"><b>Tutorial {0} · {1}</b><a class=\"btn\" href=\"tut{0:02}/index.html\">Open Tutorial "
        "{0}</a></div>\n",
        n, html_escape(title));
}

// The HTML of one line that is not a list item.
std::string line_html(std::string_view line, const std::filesystem::path& samples_page) {
    // The first form that matches wins, so the order of these tests is part of the markup: "> 1.
    // Save" is a tip and not a step.
    if (line.empty()) return "<div class=\"gap\"></div>\n";
    if (line.size() >= 3 && line.starts_with("## ")) return fmt::format("<h3>{}</h3>\n", html_escape(line.substr(3)));
    if (line.size() >= 2 && line.starts_with("> "))
        return fmt::format("<div class=\"tip\">TIP: {}</div>\n", html_escape(line.substr(2)));
    if (const auto n = episode_number(line)) return episode_button(*n);
    if (line == "[version]")
        return fmt::format(
            "<p class=\"version\">This is Quillbeat version {}. The title of this page shows the version too.</p>\n",
            APP_VERSION);
    if (line == "[samples-page]") return samples_page_html(samples_page);
    if (line.starts_with('|')) {
        const std::string_view rest = line.substr(1);
        // Only the first bar after the key splits the row: "|A|b|c" has the cells "A" and "b|c".
        // Without a second bar the right cell stays empty.
        const std::size_t bar = rest.find('|');
        const std::string_view a = bar == std::string_view::npos ? rest : rest.substr(0, bar);
        const std::string_view b = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
        return fmt::format("<div class=\"row\"><b>{}</b><span>{}</span></div>\n", html_escape(a), html_escape(b));
    }
    // The text before the first ". " must be digits only: "2. Save. Close" is step 2 with the text
    // "Save. Close", while "See 2. Save" is a paragraph. Being digits, the number needs no
    // escaping.
    if (const std::size_t dot = line.find(". "); dot != std::string_view::npos && is_digits(line.substr(0, dot)))
        return fmt::format("<div class=\"step\"><b>{}.</b><span>{}</span></div>\n", line.substr(0, dot),
                           html_escape(line.substr(dot + 2)));
    return fmt::format("<p>{}</p>\n", html_escape(line));
}

}  // namespace

std::string samples_page_html(const std::filesystem::path& path) {
    const std::string shown = path.string();
    std::error_code ec;
    // The error_code overload reports trouble in ec instead of throwing; a path that cannot be
    // examined is treated like a missing one.
    if (!std::filesystem::exists(path, ec) || ec)
        return fmt::format("<p class=\"missing\">The sample page is not on this PC: {}</p>\n", html_escape(shown));
    std::string url;
    for (const char c : shown) {
        // One pass over the original characters, so the "%" of an inserted "%20" is not encoded
        // again. An unencoded "#" would start a fragment and cut the path short.
        switch (c) {
            case '\\': url += '/'; break;
            case '%': url += "%25"; break;
            case ' ': url += "%20"; break;
            case '#': url += "%23"; break;
            default: url += c;
        }
    }
    const std::size_t first = url.find_first_not_of('/');
    url.erase(0, first == std::string::npos ? url.size() : first);
    return fmt::format("<p><a class=\"btn\" href=\"{}\">Open the sample page</a></p>\n",
                       html_escape("file:///" + url));
}

std::string help_lines_html(std::span<const std::string_view> lines, const std::filesystem::path& samples_page) {
    std::string out;
    bool in_list = false;
    for (const std::string_view line : lines) {
        // Bullet items are handled here and not in line_html because the surrounding list spans
        // several lines and needs in_list.
        if (line.size() >= 2 && line.starts_with("* ")) {
            if (!in_list) out += "<ul>\n";
            in_list = true;
            out += fmt::format("<li>{}</li>\n", html_escape(line.substr(2)));
            continue;
        }
        // Any other line ends the list, the empty one included, so items with a gap between them
        // form two lists.
        if (in_list) {
            out += "</ul>\n";
            in_list = false;
        }
        out += line_html(line, samples_page);
    }
    if (in_list) out += "</ul>\n";
    return out;
}

std::filesystem::path find_samples_page() { return samples_page_path(); }

std::string build_help_page() {
    std::string out = fmt::format(
        "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Quillbeat Help · version "
        "{}</title><style>{}</style></head><body>\n<nav><h2>CONTENTS</h2>\n",
        APP_VERSION, HELP_CSS);
    // Both loops number the sections by i + 1; the link "#s3" finds its heading only while the two
    // use the same numbering.
    for (std::size_t i = 0; i < HELP_SECTIONS.size(); ++i)
        out += fmt::format("<a href=\"#s{0}\">{0}. {1}</a>\n", i + 1, html_escape(HELP_SECTIONS[i].title));
    out += "</nav>\n<main>\n";
    const std::filesystem::path samples_page = find_samples_page();
    for (std::size_t i = 0; i < HELP_SECTIONS.size(); ++i) {
        out += fmt::format("<h1 id=\"s{0}\">{0}. {1}</h1>\n", i + 1, html_escape(HELP_SECTIONS[i].title));
        out += help_lines_html(HELP_SECTIONS[i].lines, samples_page);
    }
    out += "</main>\n</body></html>\n";
    return out;
}

}  // namespace quill
