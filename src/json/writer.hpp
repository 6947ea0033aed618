// Builds one JSON text, in the pretty form of the files or the compact form
// of the SysEx payloads, either in memory or handed piece by piece to a sink
// (a file being written).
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
// The text is written straight into its storage (no allocation per value): a
// kept text grows as it needs, a streamed one fills a buffer of fixed size
// that goes to the sink whenever it is full.
//
// Thread: UI (one writer per text).
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "json/value_writer.hpp"

namespace quill::json {

enum class Form : std::uint8_t { Pretty, Compact };

// Receives a text in pieces, in order.
class TextSink {
public:
    virtual void write(std::string_view piece) = 0;

protected:
    TextSink() = default;
    ~TextSink() = default;
    TextSink(const TextSink&) = default;
    TextSink& operator=(const TextSink&) = default;
};

// Whether a text needs no escape and no check of its UTF-8: printable ASCII
// without quotation marks and backslashes.
inline bool plain_ascii_text(std::string_view s) noexcept {
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return false;
    }
    return true;
}

class Writer final : public ValueWriter {
public:
    // The text is kept: text(), take().
    explicit Writer(Form form);
    // The text goes to `sink` piece by piece; finish() hands over the last one.
    Writer(Form form, TextSink& sink);

    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    Form form() const noexcept { return form_; }

    // JSON building blocks, for texts that are not model records.
    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }
    // An object key; the next call writes its value.
    void key(std::string_view name) {
        before_value();
        quoted(name);
        if (form_ == Form::Pretty) put(": ");
        else put(':');
        after_key_ = true;
    }
    void null() {
        before_value();
        put("null");
    }
    void number(float value) { f32(value); }

    // ValueWriter. Records, lists and the common values are written inline:
    // the record writers built for this class call them directly.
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
    void boolean(bool value) override {
        before_value();
        put(value ? std::string_view("true") : std::string_view("false"));
    }
    void signed_integer(std::int64_t value) override {
        before_value();
        char* p = room(NUMBER_ROOM);
        cur_ = std::to_chars(p, p + NUMBER_ROOM, value).ptr;
    }
    void unsigned_integer(std::uint64_t value) override {
        before_value();
        char* p = room(NUMBER_ROOM);
        cur_ = std::to_chars(p, p + NUMBER_ROOM, value).ptr;
    }
    void f32(float value) override;
    void string(std::string_view text) override {
        before_value();
        quoted(text);
    }

    // The text so far (a kept text only).
    const std::string& text() const;
    std::string take();
    // Hands the buffered rest to the sink (a streamed text).
    void finish();

private:
    static constexpr std::size_t NUMBER_ROOM = 24;  // the longest 64-bit integer and more
    static constexpr std::size_t INDENT_RUN = 128;  // a line end and up to 127 spaces

    // Room for `n` more characters at `cur_`.
    char* room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - cur_) < n) make_room(n);
        return cur_;
    }
    // A kept text grows; a streamed one hands its buffer to the sink.
    void make_room(std::size_t n);
    void hand_over();
    void put(char c) { *room(1) = c, ++cur_; }
    void put(std::string_view s) {
        if (s.size() <= static_cast<std::size_t>(end_ - cur_)) {
            std::memcpy(cur_, s.data(), s.size());
            cur_ += s.size();
            return;
        }
        put_long(s);
    }
    void put_long(std::string_view s);
    // A string literal: plain ASCII in one copy, anything else escaped.
    void quoted(std::string_view s) {
        if (s.size() + 2 <= static_cast<std::size_t>(end_ - cur_) && plain_ascii_text(s)) {
            *cur_ = '"';
            std::memcpy(cur_ + 1, s.data(), s.size());
            cur_[s.size() + 1] = '"';
            cur_ += s.size() + 2;
            return;
        }
        quoted_escaped(s);
    }
    void quoted_escaped(std::string_view s);

    void before_value() {
        if (after_key_) {
            after_key_ = false;
            return;
        }
        if (has_items_.empty()) return;  // the text's one value
        if (has_items_.back()) put(',');
        has_items_.back() = 1;
        if (form_ == Form::Pretty) newline_indent(has_items_.size());
    }
    void newline_indent(std::size_t level) {
        const std::size_t spaces = level * 2;
        if (spaces < 32) {
            std::memcpy(room(32), line_start(), 32);
            cur_ += spaces + 1;
        } else {
            newline_indent_long(spaces);
        }
    }
    void newline_indent_long(std::size_t spaces);
    static const char* line_start() noexcept;
    void open(char bracket) {
        before_value();
        put(bracket);
        has_items_.push_back(0);
    }
    void close(char bracket) {
        const bool items = has_items_.back() != 0;
        has_items_.pop_back();
        if (items && form_ == Form::Pretty) newline_indent(has_items_.size());
        put(bracket);
    }

    Form form_;
    TextSink* sink_ = nullptr;
    // A kept text is written straight into out_: the text up to cur_, room
    // after it. A streamed one goes through buffer_, of fixed size.
    mutable std::string out_;
    std::unique_ptr<char[]> buffer_;
    mutable char* cur_ = nullptr;
    mutable char* end_ = nullptr;
    std::vector<std::uint8_t> has_items_;     // one per open container
    bool after_key_ = false;
};

// Appends `text` as a JSON string literal, quotes included.
void append_quoted(std::string& out, std::string_view text);

}  // namespace quill::json
