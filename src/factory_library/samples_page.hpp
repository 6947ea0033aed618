// factory-samples.html: a plain listing of the factory library for the help
// page to link to. No scripts and nothing loaded from elsewhere.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quill {

struct SamplesPageRow {
    std::string_view track;        // the demo kit track that plays it
    std::string_view path;         // library path
    std::string_view description;
    double seconds;
    bool stereo;
};

// The page: one table row per sample in path order, each with its "factory:"
// reference, folder, length, channels and description; `stamp` (the library
// version) at the foot. All text is HTML-escaped.
std::string samples_page_html(std::span<const SamplesPageRow> rows, std::string_view stamp);

// `text` with &, <, >, " and ' written as character references.
std::string html_escape(std::string_view text);

}  // namespace quill
