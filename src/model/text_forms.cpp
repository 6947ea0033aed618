// The whole JSON texts of projects, patterns and presets.
#include "json/values.hpp"
#include "model/json_read.hpp"
#include "model/project.hpp"
#include "model/project_schema.hpp"
#include "model/record_write.hpp"

namespace quill {
namespace {

// Reads into its own copy of `blank`, so members the text leaves out can keep their starting
// values and a half-read record is dropped on failure.
template <typename T>
Result<T> from_text(std::string_view text, T blank) {
    json::Reader r(text);
    // Both must hold: the value reads, and then finish() accepts the end of the text.
    if (read_value(r, blank) && r.finish()) return blank;
    return Error{r.error_text()};
}

}  // namespace

std::string Project::to_json_pretty() const { return json::write_text(*this, json::Form::Pretty); }
std::string Project::to_json_compact() const { return json::write_text(*this, json::Form::Compact); }
// The schema's blank record is the starting point for reading.
Result<Project> Project::from_json(std::string_view text) { return from_text(text, Schema<Project>::blank()); }

std::string Pattern::to_json_compact() const { return json::write_text(*this, json::Form::Compact); }
Result<Pattern> Pattern::from_json(std::string_view text) { return from_text(text, Schema<Pattern>::blank()); }

std::string Preset::to_json_compact() const { return json::write_text(*this, json::Form::Compact); }

}  // namespace quill
