// Pull reader over one JSON text held in memory.
//
// The reader walks the text token by token; the record readers (record.hpp)
// and the value readers (values.hpp) are built on it. Every read skips the
// white space before it (space, tab, line feed, carriage return; nothing
// else, so a byte-order mark is no white space).
//
// Errors are sticky: the first failure is recorded with its position and every
// later call returns false without touching the text. A caller can therefore
// chain reads and look at ok() once, or stop at the first false.
//
// Error texts end in " at line {line} column {column}": line is 1-based and
// column counts the bytes of that line up to and including the byte at which
// the reader stopped (column 0 before the first byte of a line).
//
// Arrays and objects that are read may nest 127 deep; skip_value() reads over
// a value of any depth without recursion.
//
// Thread: UI (one reader per text, not shared).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quill::json {

struct ReadError {
    std::string message;
    std::size_t line = 0;
    std::size_t column = 0;

    // "{message} at line {line} column {column}"
    std::string text() const;
};

// A JSON number as read: integers without fraction or exponent that fit 64 bits
// stay integers, everything else is a 64-bit float.
struct Number {
    enum class Kind : std::uint8_t { Unsigned, Signed, Float };
    Kind kind = Kind::Unsigned;
    std::uint64_t u = 0;  // Kind::Unsigned
    std::int64_t i = 0;   // Kind::Signed (always negative)
    double f = 0.0;       // Kind::Float
};

// Name of an integer width in messages: "u8", "i16", "usize" ...
template <std::integral T>
constexpr std::string_view int_type_name() {
    if constexpr (std::is_signed_v<T>) {
        if constexpr (sizeof(T) == 1) return "i8";
        else if constexpr (sizeof(T) == 2) return "i16";
        else if constexpr (sizeof(T) == 4) return "i32";
        else return "i64";
    } else {
        if constexpr (sizeof(T) == 1) return "u8";
        else if constexpr (sizeof(T) == 2) return "u16";
        else if constexpr (sizeof(T) == 4) return "u32";
        else return "usize";
    }
}

// Where a streamed reader gets its text, piece by piece.
class TextSource {
public:
    // Puts the next bytes of the text into `out` (at most `max`) and returns
    // how many; 0 at the end of the text or after a failure, which the source
    // keeps for its owner.
    virtual std::size_t read(char* out, std::size_t max) = 0;

protected:
    TextSource() = default;
    ~TextSource() = default;
    TextSource(const TextSource&) = default;
    TextSource& operator=(const TextSource&) = default;
};

class Reader {
public:
    static constexpr int MAX_DEPTH = 127;

    explicit Reader(std::string_view text) noexcept : text_(text), quick_end_(text.size()) {}
    // A text pulled from `source` as it is read, of which only a window is
    // held (a few hundred kilobytes, more only for a longer single token).
    // Bytes that are not UTF-8 fail the read ("stream did not contain valid
    // UTF-8"). Reads, values and failures are those of the text held whole,
    // but the line and column of an error count from the window: a caller
    // that shows the error reads the whole text again for it. A view that
    // read_string or next_key gave lasts until the next read.
    explicit Reader(TextSource& source);

    bool ok() const noexcept { return !failed_; }
    const ReadError& error() const noexcept { return error_; }
    std::string error_text() const { return error_.text(); }

    // The next byte after white space, not consumed; -1 at the end of the text
    // or after a failure.
    int peek_token();

    // ---- Scalars: each fails with "invalid type" on a value of another kind. ----
    bool read_bool(bool& out);                 // expected "a boolean"
    bool read_string(std::string& out);        // expected "a string"
    // The same string as a view: into the text itself when it holds no
    // escape, else into the reader's own copy, which the next string read
    // replaces.
    bool read_string(std::string_view& out);
    bool read_f32(float& out);                 // any number, nearest 32-bit float
    bool read_number(Number& out, std::string_view expected);
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    bool read_int(T& out);                     // range checked, expected int_type_name<T>()
    bool read_unit();                          // null, expected "unit"

    // When a null stands here, consumes it and returns true (check ok() for a
    // malformed "nul..."); otherwise consumes nothing and returns false.
    bool take_null();

    // Reads over one well-formed value of any depth and kind.
    bool skip_value();

    // ---- Containers (low level; record.hpp has the usual forms) ----
    // '[' opens (depth checked); any other value fails with "invalid type".
    bool begin_array(std::string_view expected);
    // True when another element follows (`first` tracks the first one); false
    // at ']' (not consumed) or on failure.
    bool next_element(bool& first);
    // The array must end here: "]" ends it, ", ]" is a trailing comma, and
    // anything else trailing characters.
    bool end_array();

    bool begin_object(std::string_view expected);
    // Reads the next key into `key`; false at '}' (not consumed) or on failure.
    bool next_key(bool& first, std::string& key);
    // The key as a view, as read_string gives one.
    bool next_key(bool& first, std::string_view& key);
    bool read_colon();
    bool end_object();

    // ---- Failures (all return false) ----
    // Fails with a message at the current position.
    bool fail(std::string message);
    // Fails with a message at the next byte after white space (counted in the
    // column), for a byte that cannot stand here.
    bool fail_next(std::string message);
    // "invalid type: {found}, expected {expected}", describing (and reading
    // over) the scalar that stands here.
    bool fail_invalid_type(std::string_view expected);
    // "invalid length {n}, expected {expected}" for an array that ended early;
    // its closing bracket is consumed first.
    bool fail_invalid_length(std::size_t n, std::string_view expected);
    // "duplicate field `{key}`", right after the key.
    bool fail_duplicate_field(std::string_view key);
    // "missing field `{key}`", after the closing brace.
    bool fail_missing_field(std::string_view key);

    // Only white space may follow; else "trailing characters".
    bool finish();

    // Current byte offset (for tests and diagnostics).
    std::size_t offset() const noexcept { return pos_; }

private:
    struct NumberToken {
        std::size_t begin = 0;
        std::size_t end = 0;
        bool negative = false;
        bool integer = true;  // no fraction, no exponent
    };

    // Whether a byte stands at pos_, pulling more of a streamed text first.
    bool has_byte() { return pos_ < text_.size() || (source_ && pull()); }
    int peek_byte() { return has_byte() ? static_cast<unsigned char>(text_[pos_]) : -1; }
    // The next byte after white space; -1 at the end of the text.
    int skip_ws() {
        // Most reads start right at their token.
        if (pos_ < quick_end_) {
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c > ' ') return c;
        }
        return skip_ws_slow();
    }
    int skip_ws_slow();
    // The usual integer at pos_ (after white space): at most 18 digits, no
    // fraction or exponent, and the byte that ends it in the window. Its value
    // and end; false for anything else, which the full number reader takes.
    bool plain_integer(std::int64_t& value, std::size_t& end) const noexcept {
        const char* const data = text_.data();
        const std::size_t size = text_.size();
        std::size_t p = pos_;
        const bool negative = p < size && data[p] == '-';
        if (negative) ++p;
        const std::size_t start = p;
        std::uint64_t mag = 0;
        while (p < size && p - start < 18 && static_cast<unsigned>(data[p] - '0') < 10)
            mag = mag * 10 + static_cast<std::uint64_t>(data[p++] - '0');
        if (p == start || p >= size) return false;
        const char next = data[p];
        if (static_cast<unsigned>(next - '0') < 10 || next == '.' || next == 'e' || next == 'E') return false;
        if (data[start] == '0' && p - start > 1) return false;
        value = negative ? -static_cast<std::int64_t>(mag) : static_cast<std::int64_t>(mag);
        end = p;
        return true;
    }
    void set_window(std::size_t filled);
    // Streamed text: appends the source's next bytes to the window, keeping
    // all of it (a token may be in the middle of being read); false at the end.
    bool pull();
    // Streamed text, between tokens: drops what was read and fills the window
    // again once few bytes are left in it.
    void refill();
    void check_utf8();

    bool fail_at(std::string message, std::size_t end);
    bool fail_here(std::string message) { return fail_at(std::move(message), pos_); }
    bool fail_peek(std::string message);
    bool fail_int_range(const Number& n, std::string_view expected);
    bool fail_int_float(const Number& n, std::string_view expected);

    bool enter();
    bool parse_ident(std::string_view rest);
    bool scan_number(NumberToken& tok);
    bool number_value(const NumberToken& tok, Number& out);
    bool parse_string(std::string& out);
    bool parse_string_view(std::string_view& out);
    bool key_start(bool& first);
    bool parse_escape(std::string& out);
    bool parse_hex4(std::uint32_t& out);
    bool skip_string();

    std::string_view text_;
    // Below this position a byte stands that skip_ws may return at once
    // (a streamed text keeps a margin before the window's end).
    std::size_t quick_end_ = 0;
    std::size_t pos_ = 0;
    int depth_ = 0;
    bool failed_ = false;
    ReadError error_;
    std::string scratch_;

    // A streamed text: text_ views the window's filled part.
    TextSource* source_ = nullptr;
    std::unique_ptr<char[]> window_;
    std::size_t capacity_ = 0;
    std::size_t checked_ = 0;  // bytes of the window known to be UTF-8
    bool source_done_ = false;
};

template <std::integral T>
    requires(!std::same_as<T, bool>)
bool Reader::read_int(T& out) {
    if (!failed_ && skip_ws() >= 0) {
        std::int64_t v = 0;
        std::size_t end = 0;
        if (plain_integer(v, end) && std::in_range<T>(v)) {
            pos_ = end;
            out = static_cast<T>(v);
            return true;
        }
    }
    constexpr std::string_view name = int_type_name<T>();
    Number n;
    if (!read_number(n, name)) return false;
    switch (n.kind) {
        case Number::Kind::Unsigned:
            if (n.u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                return fail_int_range(n, name);
            out = static_cast<T>(n.u);
            return true;
        case Number::Kind::Signed:
            if constexpr (std::is_signed_v<T>) {
                if (n.i >= static_cast<std::int64_t>(std::numeric_limits<T>::min())) {
                    out = static_cast<T>(n.i);
                    return true;
                }
            }
            return fail_int_range(n, name);
        case Number::Kind::Float:
            break;
    }
    return fail_int_float(n, name);
}

}  // namespace quill::json
