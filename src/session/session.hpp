// The session: the working state kept between two runs (the whole project, the
// file it belongs to, the active track and page), and its text in the session
// notation (notation_writer.hpp, notation_reader.hpp).
//
//   (project:(version:3,bpm:120.0,...),path:None,track:0,page:Trig)
//
// The two panel flags stored beside the session are single booleans in the
// same notation (write_flag, read_flag).
// Thread: UI (pure functions)
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/project.hpp"
#include "params/machine.hpp"
#include "session/notation_reader.hpp"
#include "util/result.hpp"

namespace quill {

struct Session {
    Project project;  // with the working pattern stored at `current`
    std::optional<std::filesystem::path> path;  // the project's file, if any
    std::uint64_t track = 0;                    // the active track, 0..15
    Page page = Page::Trig;                     // the active parameter page

    bool operator==(const Session&) const = default;
};

namespace session {

// The session's path as a field of the notation: a string, or a write error
// when it is not valid UTF-8.
template <typename P>
struct PathField {
    P& path;
};

// A value read from a text, or the first error met.
template <typename T>
struct ReadResult {
    std::optional<T> value;  // set when the text read whole
    ReadError error;         // otherwise

    bool ok() const noexcept { return value.has_value(); }
    explicit operator bool() const noexcept { return ok(); }
};

}  // namespace session

// Whether the session's text can hold `path`: its name is valid UTF-8.
bool session_can_hold_path(const std::filesystem::path& path);

// The session's text, on one line. Fails with "path contains invalid UTF-8
// characters" when the path is not valid UTF-8, or when values nest deeper
// than the notation allows.
Result<std::string> write_session(const Session& session);

// The same into `out`, whose memory is reused: a caller that writes the
// session again and again keeps one buffer. On failure `out` holds no text.
Status write_session(const Session& session, std::string& out);

// Reads a whole session text: one Session record with only white space and
// comments around it. Nothing is normalised or clamped beyond the widths of
// the fields (the caller normalises the project and limits the track).
session::ReadResult<Session> read_session(std::string_view text);

// A stored flag: "true" or "false".
std::string write_flag(bool value);
session::ReadResult<bool> read_flag(std::string_view text);

}  // namespace quill
