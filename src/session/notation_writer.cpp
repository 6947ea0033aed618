/*
 * Turns a run of writer calls into one line of notation text. Calls that write a value first pass
 * through before_value(), which puts the comma between neighbours unless field() has just run;
 * has_items_ keeps one flag per open container for this. Small pieces gather in stage_, while
 * floats and strings go straight to out_ after a flush(). Begin and end calls must pair up, since
 * close() pops the flag that open() pushed.
 */
#include "session/notation_writer.hpp"

#include <charconv>
#include <cmath>

#include "json/float_text.hpp"
#include "session/unicode_tables.hpp"
#include "util/utf8.hpp"

namespace quill::session {
namespace {

void append_unicode_escape(std::string& out, char32_t c) {
    char buf[8];
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint32_t>(c), 16);
    out += "\\u{";
    out.append(buf, res.ptr);
    out += '}';
}

// ASCII that stands for itself inside a string.
bool plain_ascii(unsigned char c) noexcept { return c >= 0x20 && c < 0x7F && c != '"' && c != '\'' && c != '\\'; }

}  // namespace

void append_float(std::string& out, float value) {
    if (std::isnan(value)) {
        // A NaN compares false with everything, so its sign has to come from the sign bit.
        out += std::signbit(value) ? "-NaN" : "NaN";
    } else if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
    } else {
        // Plain for 1e-4 <= |x| < 1e16, else 1.5e-5 and 1e16.
        json::append_f32(out, value, json::FloatLayout{-4, 15, false});
    }
}

void append_string(std::string& out, std::string_view text) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t run = i;
        while (i < text.size() && plain_ascii(static_cast<unsigned char>(text[i]))) ++i;
        out.append(text, run, i - run);
        if (i >= text.size()) break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '\0': out += "\\0"; break;
                case '\t': out += "\\t"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '"': out += "\\\""; break;
                case '\'': out += "\\'"; break;
                case '\\': out += "\\\\"; break;
                default: append_unicode_escape(out, c);  // other controls and DEL
            }
            ++i;
            continue;
        }
        const Utf8Char ch = utf8_decode(text, i);
        if (ch.len == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD for a byte that starts no character
            ++i;
            continue;
        }
        if (!is_printable(ch.c) || is_grapheme_extend(ch.c))
            append_unicode_escape(out, ch.c);
        else
            out.append(text, i, ch.len);
        i += ch.len;
    }
    out += '"';
}

void NotationWriter::open(std::string_view opening) {
    before_value();
    put(opening);
    // Pushed after before_value(), which still had to see the parent's flag.
    has_items_.push_back(0);
    // The new level is already counted: 128 open containers pass, the 129th sets the flag. Writing
    // goes on, and the flag is never reset.
    if (has_items_.size() > static_cast<std::size_t>(NESTING_BUDGET)) too_deep_ = true;
}

void NotationWriter::close(char closing) {
    has_items_.pop_back();
    room();
    put(closing);
}

void NotationWriter::begin_record(std::string_view) { open("("); }

void NotationWriter::field(std::string_view name) {
    room();
    if (has_items_.back()) put(',');
    has_items_.back() = 1;
    put(name);
    // The name may have filled the stage to its last byte, and put(char) checks nothing.
    room();
    put(':');
    after_field_ = true;
}

void NotationWriter::none() {
    before_value();
    put("None");
}

void NotationWriter::variant(std::string_view name) {
    before_value();
    put(name);
}

void NotationWriter::boolean(bool value) {
    before_value();
    put(value ? std::string_view("true") : std::string_view("false"));
}

void NotationWriter::signed_integer(std::int64_t value) {
    before_value();
    // room() left at least 64 bytes and the comma took at most one; the longest value,
    // -9223372036854775808, needs 20.
    used_ = static_cast<std::size_t>(std::to_chars(stage_ + used_, stage_ + STAGE, value).ptr - stage_);
}

void NotationWriter::unsigned_integer(std::uint64_t value) {
    before_value();
    used_ = static_cast<std::size_t>(std::to_chars(stage_ + used_, stage_ + STAGE, value).ptr - stage_);
}

void NotationWriter::f32(float value) {
    before_value();
    // What is staged comes earlier in the text, so it must reach out_ first.
    flush();
    append_float(out_, value);
}

void NotationWriter::string(std::string_view text) {
    before_value();
    flush();
    append_string(out_, text);
}

}  // namespace quill::session
