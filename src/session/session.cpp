#include "session/session.hpp"

#include "json/values.hpp"
#include "model/record_write.hpp"
#include "session/notation_writer.hpp"
#include "session/record_read.hpp"
#include "session/session_schema.hpp"
#include "util/utf8.hpp"

namespace quill {
namespace session {

void write_value(json::ValueWriter& w, PathField<const std::optional<std::filesystem::path>> path) {
    if (!path.path) {
        w.none();
        return;
    }
    w.begin_some();
    w.string(path.path->native());
    w.end_some();
}

bool read_value(Reader& r, PathField<std::optional<std::filesystem::path>> path) {
    std::optional<std::string> text;
    if (!read_value(r, text)) return false;
    if (text)
        path.path = std::filesystem::path(std::move(*text));
    else
        path.path.reset();
    return true;
}

namespace {

// A bound of the text's length, so that the text is allocated once: a text of
// tens of megabytes copied each time it outgrows its buffer costs more than
// writing it. Reserved memory that stays unused is never touched, and the
// writer still grows the text should the bound ever fall short.
// Bounds: a value ",-32768" 7 bytes, a lock ",(255,-32768)" 13, a trig
// without its locks 64, a row 112, a character of a name up to 10 escaped.
constexpr std::size_t VALUE = 7;
constexpr std::size_t LOCK = 13;
constexpr std::size_t TRIG = 64;
constexpr std::size_t CHAR = 10;
constexpr std::size_t RECORD = 256;  // field names and small fields of a record

std::size_t track_bound(const Track& t) {
    std::size_t n = RECORD + t.name.size() * CHAR + t.values.size() * VALUE + t.slices.size() * 40;
    const std::size_t written = written_step_count(t.steps);
    n += written * TRIG;
    for (std::size_t i = 0; i < written; ++i) n += t.steps[i].locks.size() * LOCK;
    return n;
}

std::size_t pattern_bound(const std::vector<Track>& tracks, std::size_t fx, std::size_t name) {
    std::size_t n = 4 * RECORD + 16 * 64 + fx * VALUE + name * CHAR;
    for (const Track& t : tracks) n += track_bound(t);
    return n;
}

std::size_t text_bound(const Session& s) {
    const Project& p = s.project;
    std::size_t n = 4 * RECORD + (s.path ? s.path->native().size() * CHAR : 0);
    n += pattern_bound(p.tracks, p.fx.size(), p.name.size() + p.pname.size());
    const Pattern blank_pattern;
    for (const Pattern& pattern : p.patterns)
        n += pattern == blank_pattern ? 8 : pattern_bound(pattern.tracks, pattern.fx.size(), pattern.name.size());
    for (const auto& ref : p.samples) n += 16 + (ref ? 32 + (ref->name.size() + ref->path.size()) * CHAR : 0);
    for (const auto& preset : p.pool) {
        n += 16;
        if (!preset) continue;
        n += RECORD + preset->values.size() * VALUE + preset->slices.size() * 40 +
             (preset->name.size() + (preset->sample ? preset->sample->name.size() + preset->sample->path.size() : 0)) * CHAR;
        for (const std::string& tag : preset->tags) n += 4 + tag.size() * CHAR;
    }
    for (const Song& song : p.songs) n += RECORD + song.name.size() * CHAR + song.rows.size() * 112;
    return n;
}

// Reads one value of T, starting from `value`, with only white space and
// comments around it.
template <typename T, typename ReadFn>
ReadResult<T> read_whole(std::string_view text, T value, ReadFn read) {
    Reader r(text);
    if (r.check_utf8() && read(r, value) && r.finish()) return {std::move(value), {}};
    return {std::nullopt, r.error()};
}

}  // namespace
}  // namespace session

bool session_can_hold_path(const std::filesystem::path& path) { return valid_utf8(path.native()); }

Status write_session(const Session& s, std::string& out) {
    if (s.path && !session_can_hold_path(*s.path)) {
        out.clear();
        return Error{"path contains invalid UTF-8 characters"};
    }
    session::NotationWriter w(std::move(out));
    w.reserve(session::text_bound(s));
    // Through the interface, for which the model's record writers are built.
    write_record(static_cast<json::ValueWriter&>(w), s);
    out = w.take();
    if (w.too_deep()) {
        out.clear();
        return Error{"the session nests deeper than 128 levels"};
    }
    return {};
}

Result<std::string> write_session(const Session& s) {
    std::string text;
    if (Status st = write_session(s, text); !st) return Error{st.error()};
    return text;
}

session::ReadResult<Session> read_session(std::string_view text) {
    return session::read_whole(text, Schema<Session>::blank(),
                               [](session::Reader& r, Session& s) { return session::read_record(r, s); });
}

std::string write_flag(bool value) { return value ? "true" : "false"; }

session::ReadResult<bool> read_flag(std::string_view text) {
    return session::read_whole(text, false, [](session::Reader& r, bool& v) { return r.read_bool(v); });
}

}  // namespace quill
