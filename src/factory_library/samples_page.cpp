/*
 * Builds the listing page as one string and leaves saving it to the caller. A fixed head opens the
 * table, one line per sample follows in path order, and a fixed tail and a footer with the stamp
 * close the page. Text from the rows and the stamp passes through html_escape before it goes into
 * the markup.
 */
#include "factory_library/samples_page.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

namespace quill {

namespace {

// Appended as it stands and not used as a format string, so the braces of the style sheet need no
// doubling. It ends inside the open table body, and its seven column headings must keep the order
// of the cells written in samples_page_html.
constexpr std::string_view PAGE_HEAD = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Quillbeat factory samples</title>
<style>
body { margin: 0; padding: 24px 40px; background: #18181b; color: #e4e4e7;
       font: 16px/1.5 system-ui, sans-serif; }
h1 { color: #f0aa2d; font-size: 26px; margin: 0 0 8px; }
p { max-width: 60em; }
table { border-collapse: collapse; margin-top: 16px; }
th, td { text-align: left; vertical-align: top; padding: 6px 12px; border-bottom: 1px solid #3a3a40; }
th { color: #9a9aa2; font-weight: 600; }
code { color: #78beff; white-space: nowrap; }
td.num { text-align: right; white-space: nowrap; }
footer { margin-top: 24px; color: #9a9aa2; font-size: 14px; }
</style>
</head>
<body>
<h1>Quillbeat factory samples</h1>
<p>These samples come with Quillbeat. The program makes every one of them itself, with its own
synthesis, and installs them into the FACTORY folder of the +Rivur. A sample slot plays one of them
through its <code>factory:</code> reference; the demo kit uses all of them, one per track.</p>
<p>The tonal samples are tuned to C: a track plays them at their own pitch at NOTE 60.</p>
<table>
<thead><tr><th>Sample</th><th>Reference</th><th>Folder</th><th>Length</th><th>Channels</th><th>Demo track</th><th>Sound</th></tr></thead>
<tbody>
)";

// Closes only the table; the footer line closes the body and the document.
constexpr std::string_view PAGE_TAIL = R"(</tbody>
</table>
)";

// Splits at the last slash: "a/b/c" gives the folder "a/b", and a path without a slash gives an
// empty one. The result points into `path` and is valid only as long as its text.
std::string_view folder_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

std::string_view name_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string html_escape(std::string_view text) {
    std::string out;
    // Only a lower bound, as each escaped character grows to several.
    out.reserve(text.size());
    // Reading from the input and appending to a separate string means that the "&" of an inserted
    // entity is not escaped again.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string samples_page_html(std::span<const SamplesPageRow> rows, std::string_view stamp) {
    // Sorting pointers leaves the caller's rows in their own order and copies none of them. The
    // stable sort keeps rows with equal paths in the order given.
    std::vector<const SamplesPageRow*> order;
    for (const SamplesPageRow& row : rows) order.push_back(&row);
    std::stable_sort(order.begin(), order.end(),
                     [](const SamplesPageRow* a, const SamplesPageRow* b) { return a->path < b->path; });

    std::string page(PAGE_HEAD);
    for (const SamplesPageRow* row : order) {
        page += fmt::format(
            "<tr><td>{}</td><td><code>factory:{}</code></td><td>{}</td><td class=\"num\">{:.2f} s</td>"
            "<td>{}</td><td>{}</td><td>{}</td></tr>\n",
            html_escape(name_of(row->path)), html_escape(row->path), html_escape(folder_of(row->path)),
            row->seconds, row->stereo ? "stereo" : "mono", html_escape(row->track),
            html_escape(row->description));
    }
    page += PAGE_TAIL;
    // The stamp from library_stamp ends with a line break, which is dropped here so that it does
    // not end up inside the footer.
    std::string_view version = stamp;
    while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.remove_suffix(1);
    // The sample rate is plain text here and does not follow LIBRARY_RATE, so the two must be
    // changed together.
    page += fmt::format("<footer>{} samples, 48000 Hz, 16-bit WAV. Library version: {}</footer>\n</body>\n</html>\n",
                        rows.size(), html_escape(version));
    return page;
}

}  // namespace quill
