// Pull reader of the session notation (see notation_writer.hpp for the written
// form), which accepts more than the writer writes:
//
// - white space: U+0009..U+000D, U+0020, U+0085, U+200E, U+200F, U+2028, U+2029;
//   comments "// ..." to the end of the line and "/* ... */", which nest;
// - identifiers by the Unicode identifier classes, and the raw form r#name;
// - a record's own name before its "(", fields in any order, a comma after the
//   last field, unknown fields read over whatever their value (maps, tuples,
//   characters, byte strings, ...);
// - integers with a sign, 0x/0o/0b prefixes, "_" between digits, a type suffix
//   naming the field's own type, and byte literals b'a';
// - floats as any decimal run, "inf", "NaN" with a sign, an f32/f64 suffix;
// - strings with escapes, \u{...} and \x.., raw strings r"..." and r#"..."#.
//
// Records, lists, fixed arrays, their fields and elements, present optional
// values and enumeration values each take one level of a nesting budget of 128;
// nothing recurses deeper than that budget.
//
// Errors are sticky: the first failure is kept with its number, a message and
// the line and column (both counted from 1, the column in characters) at which
// reading stopped; every later call returns false.
//
// Thread: UI (one reader per text)
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "json/function_ref.hpp"
#include "json/record.hpp"
#include "session/notation_writer.hpp"

namespace quill::session {

// What went wrong; the numbers are those the notation's errors are known by.
enum class ErrorCode : std::uint8_t {
    None = 0,
    UnexpectedEnd = 3,           // the text ends inside a value
    ExpectedList = 4,            // no "["
    ExpectedListEnd = 5,         // no "]"
    ExpectedBoolean = 8,
    ExpectedComma = 9,           // two elements or fields without "," between them
    ExpectedChar = 10,           // a malformed character in a value read over
    ExpectedByteLiteral = 11,
    ExpectedFloat = 12,
    FloatUnderscore = 13,        // "_" after "." in a float
    ExpectedInteger = 14,
    ExpectedOption = 15,         // neither None nor Some(
    ExpectedOptionEnd = 16,      // Some( without ")"
    ExpectedMap = 17,            // a map read over without "{"
    ExpectedColon = 18,
    ExpectedMapEnd = 19,         // a map read over without "}"
    WrongRecordName = 20,
    ExpectedTuple = 21,          // a fixed array or pair without "("
    ExpectedRecord = 22,         // a record without "("
    ExpectedTupleEnd = 23,       // a fixed array or pair with too many values
    ExpectedString = 25,
    ExpectedByteString = 26,
    ExpectedStringEnd = 27,
    ExpectedIdentifier = 28,
    BadEscape = 29,
    IntegerOutOfRange = 30,
    BadDigit = 31,
    UnclosedComment = 33,
    LeadingUnderscore = 35,
    UnexpectedCharacter = 36,
    InvalidUtf8 = 37,
    TrailingText = 38,
    WrongKind = 39,              // e.g. an integer suffix of another type
    WrongLength = 40,            // a fixed array or pair with too few values
    UnknownVariant = 41,
    MissingField = 43,
    DuplicateField = 44,
    TooDeep = 48,
};

struct ReadError {
    ErrorCode code = ErrorCode::None;
    std::string message;
    std::size_t line = 0;    // from 1
    std::size_t column = 0;  // from 1, in characters

    int number() const noexcept { return static_cast<int>(code); }
    // "{message} at {line}:{column}"
    std::string text() const;
};

// How an integer field is read: its suffix ("u8", "i16", ..., "u64" for
// machine words) and its range.
struct IntegerKind {
    std::string_view suffix;
    std::int64_t min;
    std::uint64_t max;
};

template <std::integral T>
constexpr IntegerKind integer_kind() {
    constexpr std::string_view suffix = std::is_signed_v<T>
        ? (sizeof(T) == 1 ? "i8" : sizeof(T) == 2 ? "i16" : sizeof(T) == 4 ? "i32" : "i64")
        : (sizeof(T) == 1 ? "u8" : sizeof(T) == 2 ? "u16" : sizeof(T) == 4 ? "u32" : "u64");
    return {suffix, static_cast<std::int64_t>(std::numeric_limits<T>::min()),
            static_cast<std::uint64_t>(std::numeric_limits<T>::max())};
}

class Reader {
public:
    explicit Reader(std::string_view text) noexcept : text_(text) {}

    bool ok() const noexcept { return error_.code == ErrorCode::None; }
    const ReadError& error() const noexcept { return error_; }

    // Fails with error 37 at the first byte that is not part of well-formed
    // UTF-8. Call once before reading.
    bool check_utf8();

    // ---- Values ----
    bool read_bool(bool& out);
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    bool read_int(T& out);
    bool read_f32(float& out);
    bool read_string(std::string& out);

    // A record named `type`: its optional name, "(", fields, ")". `read_field`
    // reads the value of known field f; unknown fields are read over; the
    // required fields are checked at ")" (at most 64 fields).
    bool read_record(std::string_view type, std::span<const json::Field> fields,
                     json::FunctionRef<bool(Reader&, std::size_t)> read_field);
    // A list of any length.
    bool read_list(json::FunctionRef<bool(Reader&)> read_element);
    // Exactly `count` values in parentheses; `expected` names the shape in the
    // length error ("an array of length 16", "a tuple of size 2").
    bool read_tuple(std::size_t count, std::string_view expected,
                    json::FunctionRef<bool(Reader&, std::size_t)> read_element);
    // None (present = false), or Some(value) read by `read_present`.
    bool read_option(bool& present, json::FunctionRef<bool(Reader&)> read_present);
    // A variant name of enumeration `type`, compared exactly; `index` gets its
    // position in `names`.
    bool read_variant(std::string_view type, std::span<const std::string_view> names, std::size_t& index);

    // Reads over one value of any kind.
    bool skip_value();

    // Only white space and comments may follow (error 38 otherwise).
    bool finish();

    // Current byte offset (for tests).
    std::size_t offset() const noexcept { return pos_; }

private:
    static constexpr int END = -1;     // peek at the end of the text
    static constexpr int FAILED = -2;  // peek after a failure

    bool fail(ErrorCode code, std::string message);
    bool fail_at(std::size_t pos, ErrorCode code, std::string message);
    bool fail_end() { return fail(ErrorCode::UnexpectedEnd, "Unexpected end of the text"); }

    bool enter() {
        if (budget_ <= 0) return fail_too_deep();
        --budget_;
        return true;
    }
    void leave() noexcept { ++budget_; }
    bool fail_too_deep();

    int byte_at(std::size_t pos) const noexcept {
        return pos < text_.size() ? static_cast<unsigned char>(text_[pos]) : END;
    }
    // Skips white space and comments; the next byte, END or FAILED.
    int peek_token() {
        if (pos_ < text_.size() && ok()) {
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c > ' ' && c != '/' && c < 0x80) return c;
        }
        return skip_space();
    }
    int skip_space();
    bool ident_start_at(std::size_t pos) const noexcept;
    std::size_t ident_end(std::size_t pos, bool raw) const noexcept;
    // Reads an identifier (raw form included) into `out`; false with no error
    // when none stands here.
    bool take_identifier(std::string_view& out);

    // After a field or entry inside parentheses: a comma (taken) lets another
    // follow, ")" (not taken) closes them, anything else fails.
    enum class Next : std::uint8_t { More, Close, Failed };
    Next after_entry();

    bool read_integer(const IntegerKind& kind, std::uint64_t& magnitude, bool& negative);
    bool read_digits(int base, std::uint64_t& magnitude, bool& overflow);
    bool read_byte_literal(std::uint64_t& value);
    bool read_escape(std::string& out);
    bool read_raw_string(std::size_t hashes_from, std::string* out);
    bool parse_float_run(std::size_t begin, std::size_t end, float& out);

    bool skip_group();
    bool skip_list();
    bool skip_map();
    bool skip_number();
    bool skip_char();
    bool skip_byte_string();

    std::string_view text_;
    std::size_t pos_ = 0;
    int budget_ = NESTING_BUDGET;
    ReadError error_;
    std::string scratch_;
};

template <std::integral T>
    requires(!std::same_as<T, bool>)
bool Reader::read_int(T& out) {
    std::uint64_t magnitude = 0;
    bool negative = false;
    if (!read_integer(integer_kind<T>(), magnitude, negative)) return false;
    if constexpr (std::is_signed_v<T>)
        out = negative ? static_cast<T>(-static_cast<std::int64_t>(magnitude - 1) - 1) : static_cast<T>(magnitude);
    else
        out = static_cast<T>(magnitude);
    return true;
}

}  // namespace quill::session
