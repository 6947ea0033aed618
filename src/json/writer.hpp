// Builds one JSON text in memory, in the pretty form of the files or the
// compact form of the SysEx payloads.
//
// Pretty: every object key and array element on a line of its own, indented
// two spaces per level, ": " after a key, "," at the end of a line, the
// closing bracket on its own line at the opening line's indentation, "[]" and
// "{}" for empty containers, "\n" line ends and none after the last bracket.
// Compact: no white space at all.
//
// Writing never fails. Strings are written as UTF-8 with only the quotation
// mark, the backslash and the control characters escaped; bytes that are not
// valid UTF-8 are written as U+FFFD so that the text always reads back.
//
// Thread: UI (one writer per text).
#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quill::json {

enum class Form : std::uint8_t { Pretty, Compact };

class Writer {
public:
    explicit Writer(Form form) : form_(form) {}

    Form form() const noexcept { return form_; }

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // An object key; the next call writes its value.
    void key(std::string_view name);

    void null();
    void boolean(bool value);
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    void integer(T value) {
        before_value();
        char buf[24];
        const auto res = std::to_chars(buf, buf + sizeof buf, value);
        out_.append(buf, res.ptr);
    }
    // A 32-bit float, shortest round-trip text; null when not finite.
    void number(float value);
    void string(std::string_view text);

    const std::string& text() const noexcept { return out_; }
    std::string take() { return std::move(out_); }

private:
    void before_value();
    void newline_indent(std::size_t level);
    void open(char bracket);
    void close(char bracket);

    Form form_;
    std::string out_;
    std::vector<bool> has_items_;  // one per open container
    bool after_key_ = false;
};

// Appends `text` as a JSON string literal, quotes included.
void append_quoted(std::string& out, std::string_view text);

}  // namespace quill::json
