// Writes values in the session notation: one line, no blanks.
//
//   record        (name:value,name:value)      no record name in front
//   list          [a,b]
//   fixed array   (a,b)                        also pairs
//   optional      Some(value) or None
//   enumeration   the bare variant name
//   float         120.0, 0.0001, 1e16, 1.5e-5, inf, -inf, NaN, -NaN
//   string        "..." with \0 \t \n \r \" \' \\ and \u{hex} for characters
//                 that are not printable or that extend a grapheme
//
// The model's record writers (model/record_write.hpp) write through this class,
// so the records' field names, order and skip rules come from their schemas.
// Thread: UI (one writer per text)
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "json/value_writer.hpp"

namespace quill::session {

// How deep values of the notation may nest. The writer counts records, lists,
// fixed arrays and present optional values; the reader counts more (see
// notation_reader.hpp), and a session uses a small part of either.
inline constexpr int NESTING_BUDGET = 128;

class NotationWriter final : public json::ValueWriter {
public:
    NotationWriter() = default;
    // Writes into `buffer` after clearing it, keeping its capacity.
    explicit NotationWriter(std::string buffer) : out_(std::move(buffer)) { out_.clear(); }

    void reserve(std::size_t bytes) { out_.reserve(bytes); }

    // True when the values nested deeper than NESTING_BUDGET; the text is then
    // not to be used.
    bool too_deep() const noexcept { return too_deep_; }

    // The text written; the writer is empty afterwards.
    std::string take() {
        flush();
        return std::move(out_);
    }

    void begin_record(std::string_view type) override;
    void field(std::string_view name) override;
    void end_record() override { close(')'); }
    void begin_list() override { open("["); }
    void end_list() override { close(']'); }
    void begin_tuple() override { open("("); }
    void end_tuple() override { close(')'); }
    void none() override;
    void begin_some() override { open("Some("); }
    void end_some() override { close(')'); }
    void variant(std::string_view name) override;
    void boolean(bool value) override;
    void signed_integer(std::int64_t value) override;
    void unsigned_integer(std::uint64_t value) override;
    void f32(float value) override;
    void string(std::string_view text) override;

private:
    // Small pieces gather in a staging buffer that goes to the text in blocks:
    // a text of tens of megabytes is made of millions of them.
    static constexpr std::size_t STAGE = 8192;
    static constexpr std::size_t PIECE = 64;  // room every small piece fits in

    void flush() {
        out_.append(stage_, used_);
        used_ = 0;
    }
    void room() {
        if (STAGE - used_ < PIECE) flush();
    }
    // One character, after room().
    void put(char c) { stage_[used_++] = c; }
    // Text of any length.
    void put(std::string_view s) {
        if (s.size() > STAGE - used_) {
            flush();
            if (s.size() > STAGE) {
                out_.append(s);
                return;
            }
        }
        std::memcpy(stage_ + used_, s.data(), s.size());
        used_ += s.size();
    }
    void before_value() {
        room();
        if (after_field_) {
            after_field_ = false;
        } else if (!has_items_.empty()) {
            if (has_items_.back()) put(',');
            has_items_.back() = 1;
        }
    }
    void open(std::string_view opening);
    void close(char closing);

    std::string out_;
    char stage_[STAGE];
    std::size_t used_ = 0;
    std::vector<char> has_items_;  // one per open container
    bool after_field_ = false;
    bool too_deep_ = false;
};

// Appends a 32-bit float in the notation's form.
void append_float(std::string& out, float value);

// Appends `text` as a quoted string of the notation. Bytes that are not UTF-8
// are written as U+FFFD.
void append_string(std::string& out, std::string_view text);

}  // namespace quill::session
