// Builds one JSON text in memory, in the pretty form of the files or the
// compact form of the SysEx payloads.
//
// Pretty: every object key and array element on a line of its own, indented
// two spaces per level, ": " after a key, "," at the end of a line, the
// closing bracket on its own line at the opening line's indentation, "[]" and
// "{}" for empty containers, "\n" line ends and none after the last bracket.
// Compact: no white space at all.
//
// Records are objects, lists, fixed arrays and pairs are arrays, an absent
// optional value is null and a present one its value, an enumeration value is
// its name as a string, a float that is not finite is null.
//
// Writing never fails. Strings are written as UTF-8 with only the quotation
// mark, the backslash and the control characters escaped; bytes that are not
// valid UTF-8 are written as U+FFFD so that the text always reads back.
//
// Thread: UI (one writer per text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/value_writer.hpp"

namespace quill::json {

enum class Form : std::uint8_t { Pretty, Compact };

class Writer final : public ValueWriter {
public:
    explicit Writer(Form form) : form_(form) {}

    Form form() const noexcept { return form_; }

    // JSON building blocks, for texts that are not model records.
    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }
    // An object key; the next call writes its value.
    void key(std::string_view name);
    void null();
    void number(float value) { f32(value); }

    // ValueWriter
    void begin_record(std::string_view) override { begin_object(); }
    void field(std::string_view name) override { key(name); }
    void end_record() override { end_object(); }
    void begin_list() override { begin_array(); }
    void end_list() override { end_array(); }
    void begin_tuple() override { begin_array(); }
    void end_tuple() override { end_array(); }
    void none() override { null(); }
    void begin_some() override {}
    void end_some() override {}
    void variant(std::string_view name) override { string(name); }
    void boolean(bool value) override;
    void signed_integer(std::int64_t value) override;
    void unsigned_integer(std::uint64_t value) override;
    void f32(float value) override;
    void string(std::string_view text) override;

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
