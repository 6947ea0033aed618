#include "json/writer.hpp"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "json/float_text.hpp"
#include "util/utf8.hpp"

namespace quill::json {

namespace {

// Whether a byte stands for itself in a JSON string as written here: ASCII
// from the blank up, but for '"' and '\'.
constexpr bool plain_byte(unsigned char b) noexcept { return b >= 0x20 && b < 0x80 && b != '"' && b != '\\'; }

// The end of the run of plain bytes that starts at `i`. Eight bytes are looked
// at together while none of them needs care: texts of tens of megabytes (the
// session in the storage file) are mostly such runs.
std::size_t plain_run_end(std::string_view text, std::size_t i) noexcept {
    constexpr std::uint64_t ONES = 0x0101010101010101ull;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ull;
    // Non-zero when some byte of v is below n (1 <= n <= 0x80); exact as to
    // whether there is one, though not as to which.
    const auto has_less = [](std::uint64_t v, std::uint64_t n) { return (v - ONES * n) & ~v & HIGHS; };
    while (text.size() - i >= 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        const std::uint64_t care = (w & HIGHS) | has_less(w, 0x20) | has_less(w ^ (ONES * '"'), 1) |
                                   has_less(w ^ (ONES * '\\'), 1);
        if (care != 0) break;
        i += 8;
    }
    while (i < text.size() && plain_byte(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of ASCII that stand for themselves go in whole.
        const std::size_t run = i;
        i = plain_run_end(text, i);
        out.append(text, run, i - run);
        if (i >= text.size()) break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t n = utf8_sequence_length(text, i);
            if (n == 0) {
                out += "\xEF\xBF\xBD";  // U+FFFD for a byte that starts no character
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += HEX[c >> 4];
                    out += HEX[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

void Writer::newline_indent(std::size_t level) {
    out_ += '\n';
    out_.append(level * 2, ' ');
}

void Writer::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (has_items_.empty()) {
        assert(out_.empty() && "one value per text");
        return;
    }
    if (has_items_.back()) out_ += ',';
    has_items_.back() = true;
    if (form_ == Form::Pretty) newline_indent(has_items_.size());
}

void Writer::open(char bracket) {
    before_value();
    out_ += bracket;
    has_items_.push_back(false);
}

void Writer::close(char bracket) {
    assert(!has_items_.empty() && !after_key_ && "close matches an open container");
    const bool items = has_items_.back();
    has_items_.pop_back();
    if (items && form_ == Form::Pretty) newline_indent(has_items_.size());
    out_ += bracket;
}


void Writer::key(std::string_view name) {
    assert(!after_key_ && "a key needs its value first");
    before_value();
    append_quoted(out_, name);
    out_ += form_ == Form::Pretty ? ": " : ":";
    after_key_ = true;
}

void Writer::null() {
    before_value();
    out_ += "null";
}

void Writer::boolean(bool value) {
    before_value();
    out_ += value ? "true" : "false";
}

namespace {
template <typename T>
void append_integer(std::string& out, T value) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}
}  // namespace

void Writer::signed_integer(std::int64_t value) {
    before_value();
    append_integer(out_, value);
}

void Writer::unsigned_integer(std::uint64_t value) {
    before_value();
    append_integer(out_, value);
}

void Writer::f32(float value) {
    if (!std::isfinite(value)) {
        null();
        return;
    }
    before_value();
    append_f32(out_, value);
}

void Writer::string(std::string_view text) {
    before_value();
    append_quoted(out_, text);
}

}  // namespace quill::json
