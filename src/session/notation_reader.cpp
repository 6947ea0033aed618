/*
 * Reads a text of nested records, lists, tuples, options, variants and scalars by moving one
 * cursor, pos_, through it. The record, list, tuple and option readers handle brackets, names and
 * commas and call back for the values, so cursor, nesting depth and error are shared all the way
 * down. A reader returns false on failure; the error then stays set, and skip_space gives FAILED
 * from there on. Values of fields the caller does not know go through the skip_ methods, which
 * still check their syntax. finish comes last and refuses leftover text. scratch_ is a work buffer
 * shared by the number and skip code.
 */
#include "session/notation_reader.hpp"

#include <algorithm>
#include <bitset>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "session/unicode_tables.hpp"
#include "util/utf8.hpp"

namespace quill::session {
namespace {

using json::MAX_FIELDS;

// read_integer uses these to word its error for a wrong suffix; skip_number uses them to accept a
// suffixed number whose kind nobody asked for.
constexpr std::string_view INTEGER_SUFFIXES[] = {"i8", "u8", "i16", "u16", "i32", "u32", "i64", "u64", "i128", "u128"};

// Takes an int, as byte_at returns it, so the negative value for the end of the text is simply no
// digit.
bool is_digit(int c) noexcept { return c >= '0' && c <= '9'; }

// -1 stands for no hexadecimal digit, the end of the text included. Callers must test for it
// before they join two digits into a byte.
int hex_value(int c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Gathers more than valid numbers: 1+2 is one run, which parse_float_run then refuses as a whole.
bool is_float_run_char(int c) noexcept {
    return is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E' || c == '_';
}

// U+0085, U+200E, U+200F, U+2028 and U+2029: the white space beyond ASCII.
bool is_wide_space(char32_t c) noexcept {
    return c == 0x85 || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029;
}

bool is_integer_suffix(std::string_view s) noexcept {
    for (std::string_view x : INTEGER_SUFFIXES)
        if (x == s) return true;
    return false;
}

// Builds the list of allowed names for the unknown variant message; no names give an empty string.
std::string names_list(std::span<const std::string_view> names) {
    std::string s;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) s += ", ";
        s += '`';
        s += names[i];
        s += '`';
    }
    return s;
}

}  // namespace

std::string ReadError::text() const { return fmt::format("{} at {}:{}", message, line, column); }

// ---------------------------------------------------------------------------
// Failures and nesting

bool Reader::fail_at(std::size_t pos, ErrorCode code, std::string message) {
    // The first error wins. Callers may fail again in vaguer words on the way out: read_bool, for
    // one, reports "Expected boolean" even when an unclosed comment came first, and that must not
    // replace the exact cause.
    if (!ok()) return false;
    pos = std::min(pos, text_.size());
    std::size_t line = 1;
    std::size_t line_start = 0;
    // Lines are counted here, from the start of the text, so the reading code has no line number
    // to keep up to date.
    for (std::size_t i = 0; i < pos; ++i) {
        if (text_[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    std::size_t column = 1;
    // UTF-8 continuation bytes are left out, so columns count characters: behind a two-byte letter
    // at the start of a line comes column 2, not 3.
    for (std::size_t i = line_start; i < pos; ++i)
        if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++column;
    error_ = {code, std::move(message), line, column};
    pos_ = pos;
    return false;
}

bool Reader::fail(ErrorCode code, std::string message) { return fail_at(pos_, code, std::move(message)); }

bool Reader::fail_too_deep() { return fail(ErrorCode::TooDeep, "Exceeded the nesting limit"); }

// Places the error at the first byte that begins no valid sequence. The text before it has passed
// the check by then, so the column count in fail_at is sound.
bool Reader::check_utf8() {
    for (std::size_t pos = 0; pos < text_.size();) {
        // Runs of ASCII first, eight bytes at a time: most of a stored text.
        while (text_.size() - pos >= 8) {
            std::uint64_t word = 0;
            // memcpy reads the eight bytes at whatever alignment pos has. The mask tests the top
            // bit of each byte, so the byte order of the machine does not matter.
            std::memcpy(&word, text_.data() + pos, 8);
            if (word & 0x8080808080808080u) break;
            pos += 8;
        }
        while (pos < text_.size() && static_cast<unsigned char>(text_[pos]) < 0x80) ++pos;
        if (pos >= text_.size()) break;
        const std::size_t len = utf8_sequence_length(text_, pos);
        // A length of 0 has to leave the loop here, since adding it to pos would repeat the same
        // byte forever.
        if (len == 0)
            return fail_at(pos, ErrorCode::InvalidUtf8,
                           fmt::format("invalid utf-8 sequence starting at byte {}", pos));
        pos += len;
    }
    return true;
}

// ---------------------------------------------------------------------------
// White space, comments and identifiers

int Reader::skip_space() {
    // The result is the first byte of the next token, not yet taken, or END or FAILED. FAILED
    // equals no bracket or comma, so a caller's comparisons fall through to its error path.
    if (!ok()) return FAILED;
    while (pos_ < text_.size()) {
        const auto c = static_cast<unsigned char>(text_[pos_]);
        // The range holds tab, line feed, vertical tab, form feed and carriage return.
        if (c == ' ' || (c >= 0x09 && c <= 0x0D)) {
            ++pos_;
            continue;
        }
        if (c == '/') {
            const int next = byte_at(pos_ + 1);
            if (next == '/') {
                const std::size_t nl = text_.find('\n', pos_ + 2);
                // A line comment may end with the text instead of a line feed.
                pos_ = nl == std::string_view::npos ? text_.size() : nl + 1;
                continue;
            }
            if (next == '*') {
                const std::size_t start = pos_;
                // Block comments nest: with one comment inside another, depth runs 1, 2, 1, 0, and
                // reading resumes behind the outer closing mark.
                std::size_t depth = 1;
                // The whole opening mark is stepped over, so its star cannot also count as the
                // star of a closing mark.
                pos_ += 2;
                while (depth > 0) {
                    // A closing mark needs two bytes. With fewer left the comment cannot end, and
                    // the error points at the outermost opening mark, where the mistake is easier
                    // to find than at the end of the text.
                    if (pos_ + 1 >= text_.size()) {
                        fail_at(start, ErrorCode::UnclosedComment, "Unclosed block comment");
                        return FAILED;
                    }
                    if (text_[pos_] == '/' && text_[pos_ + 1] == '*') {
                        ++depth;
                        pos_ += 2;
                    } else if (text_[pos_] == '*' && text_[pos_ + 1] == '/') {
                        --depth;
                        pos_ += 2;
                    } else {
                        ++pos_;
                    }
                }
                continue;
            }
            fail(ErrorCode::UnexpectedCharacter, "Unexpected character `/`");
            return FAILED;
        }
        if (c >= 0x80) {
            // Other characters beyond ASCII fall through, and their first byte is returned as the
            // token's byte; ident_start_at decodes the full character again when a name is wanted.
            const Utf8Char ch = utf8_decode(text_, pos_);
            if (ch.len > 0 && is_wide_space(ch.c)) {
                pos_ += ch.len;
                continue;
            }
        }
        return c;
    }
    return END;
}

// Looks without moving pos_, so it also serves to look ahead, as when read_f32 checks what follows
// a suffix.
bool Reader::ident_start_at(std::size_t pos) const noexcept {
    const int c = byte_at(pos);
    if (c < 0) return false;
    if (c < 0x80) return is_ident_start(static_cast<char32_t>(c));
    const Utf8Char ch = utf8_decode(text_, pos);
    return ch.len > 0 && is_ident_start(ch.c);
}

// Returns the position behind the last name character, or pos itself when there is none. The first
// character is not tested as a start character; that is left to the caller. In raw form a-b.c is
// one name, otherwise the name ends before the minus.
std::size_t Reader::ident_end(std::size_t pos, bool raw) const noexcept {
    while (pos < text_.size()) {
        const auto c = static_cast<unsigned char>(text_[pos]);
        if (c < 0x80) {
            if (is_ident_continue(c) || (raw && (c == '.' || c == '+' || c == '-'))) {
                ++pos;
                continue;
            }
            break;
        }
        const Utf8Char ch = utf8_decode(text_, pos);
        // An undecodable byte ends the name, as a character that cannot belong to it does.
        if (ch.len == 0 || !is_ident_continue(ch.c)) break;
        pos += ch.len;
    }
    return pos;
}

// The name is a view into the text, so it must not outlive it. When the next token is no
// identifier the result is false with no error set, and the caller picks the message that fits.
bool Reader::take_identifier(std::string_view& out) {
    const int c = peek_token();
    if (c < 0) return false;
    // r#name: the raw form, which may also hold ".", "+" and "-".
    if (c == 'r' && byte_at(pos_ + 1) == '#') {
        // With no name character behind r#, as in a raw string, control falls through and just the
        // r is taken as a name. A caller that may meet a raw string has to test for it first, as
        // skip_value does.
        const std::size_t begin = pos_ + 2;
        const std::size_t end = ident_end(begin, true);
        if (end > begin) {
            out = text_.substr(begin, end - begin);
            pos_ = end;
            return true;
        }
    }
    if (!ident_start_at(pos_)) return false;
    const std::size_t end = ident_end(pos_, false);
    out = text_.substr(pos_, end - pos_);
    pos_ = end;
    return true;
}

// ---------------------------------------------------------------------------
// Scalars

bool Reader::read_bool(bool& out) {
    const int c = peek_token();
    if (c == END) return fail_end();
    // Kept so that a wrong word is reported at its beginning; take_identifier has moved past it by
    // then.
    const std::size_t start = pos_;
    std::string_view word;
    if (take_identifier(word)) {
        if (word == "true" || word == "false") {
            out = word == "true";
            return true;
        }
    }
    return fail_at(start, ErrorCode::ExpectedBoolean, "Expected boolean");
}

// Starts behind any sign and base prefix and stops at the first character that is neither a
// hexadecimal digit nor an underscore. Overflow is noted without failing, so that read_integer can
// report it at the start of the number and skip_number can ignore it.
bool Reader::read_digits(int base, std::uint64_t& magnitude, bool& overflow) {
    if (byte_at(pos_) == '_') return fail(ErrorCode::LeadingUnderscore, "Unexpected leading underscore in a number");
    // A decimal number must start with a digit; hexadecimal letters may follow
    // it and are then refused as digits of the wrong base.
    if (base == 10 ? !is_digit(byte_at(pos_)) : hex_value(byte_at(pos_)) < 0)
        return fail(ErrorCode::ExpectedInteger, "Expected integer");
    magnitude = 0;
    overflow = false;
    const auto b = static_cast<std::uint64_t>(base);
    while (pos_ < text_.size()) {
        const auto c = static_cast<unsigned char>(text_[pos_]);
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (c == '_') {
            // Behind the first digit underscores are free, doubled or trailing ones included.
            ++pos_;
            continue;
        } else {
            // Hexadecimal letters count as digits in every base, so 12a in base 10 fails below as
            // a bad digit, while 12u stops at the u and leaves it for the suffix.
            d = hex_value(c);
            if (d < 0) break;
        }
        if (d >= base)
            return fail(ErrorCode::BadDigit,
                        fmt::format("Invalid digit `{}` for base {} integers", static_cast<char>(c), base));
        std::uint64_t next = 0;
        // Product and sum are checked apart. For 18446744073709551616 the product ending in 610
        // still fits, but adding 6 passes the largest value, which ends in 615. Once overflow is
        // set, magnitude means nothing.
        if (__builtin_mul_overflow(magnitude, b, &next) ||
            __builtin_add_overflow(next, static_cast<std::uint64_t>(d), &magnitude))
            overflow = true;
        ++pos_;
    }
    return true;
}

// Sign and magnitude are returned apart, so 64 bits hold both the largest unsigned value and the
// size of the lowest signed one.
bool Reader::read_integer(const IntegerKind& kind, std::uint64_t& magnitude, bool& negative) {
    const int c = peek_token();
    if (c == END) return fail_end();
    if (c == FAILED) return false;
    const std::size_t start = pos_;
    negative = false;
    bool overflow = false;
    // A byte literal may stand for an integer of any kind: b'A' gives 65, which then has to pass
    // the same range check.
    if (c == 'b' && byte_at(pos_ + 1) == '\'') {
        if (!read_byte_literal(magnitude)) return false;
    } else {
        if (c == '+' || c == '-') {
            negative = c == '-';
            ++pos_;
        }
        int base = 10;
        if (byte_at(pos_) == '0') {
            const int p = byte_at(pos_ + 1);
            // The prefix comes behind the sign, so -0x10 is -16. A 0 with another character behind
            // it stays decimal.
            base = p == 'x' ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 10;
            if (base != 10) pos_ += 2;
        }
        if (!read_digits(base, magnitude, overflow)) return false;
        // Neither i nor u is a hexadecimal digit, so the suffix is found in base 16 too.
        if (byte_at(pos_) == 'i' || byte_at(pos_) == 'u') {
            const std::size_t suffix_start = pos_;
            const std::size_t end = ident_end(pos_, false);
            const std::string_view suffix = text_.substr(pos_, end - pos_);
            // The suffix must name the very kind that is asked for: 5u8 is refused where an i32 is
            // due, although 5 would fit.
            if (suffix != kind.suffix)
                return fail_at(suffix_start, ErrorCode::WrongKind,
                               is_integer_suffix(suffix)
                                   ? fmt::format("Expected an integer of type {}, found the suffix `{}`", kind.suffix,
                                                 suffix)
                                   : fmt::format("Expected an integer of type {}, found `{}`", kind.suffix, suffix));
            pos_ = end;
        } else if (byte_at(pos_) == '.') {
            // read_digits stopped at the point, so 1.5 is reported as a float from its first
            // character instead of leaving .5 for the next read.
            return fail_at(start, ErrorCode::WrongKind,
                           fmt::format("Expected an integer of type {}, found a float", kind.suffix));
        }
    }
    // -0 becomes plain 0, otherwise the range check would refuse it for kinds that have no
    // negative values.
    if (magnitude == 0) negative = false;
    // The lowest 64-bit value cannot be negated directly, so 1 is added before and after. With a
    // minimum of -128 this is 127 + 1 = 128: -128 fits and -129 does not.
    const bool fits = !overflow && (negative ? magnitude <= static_cast<std::uint64_t>(-(kind.min + 1)) + 1 && kind.min < 0
                                             : magnitude <= kind.max);
    if (!fits) return fail_at(start, ErrorCode::IntegerOutOfRange, "Integer is out of bounds");
    return true;
}

// Expects pos_ at the b with its quote already seen. The value is one byte, 0 to 255, and counts
// only when the result is true, as it is set before the closing quote is checked.
bool Reader::read_byte_literal(std::uint64_t& value) {
    const std::size_t start = pos_;
    pos_ += 2;  // b'
    const int c = byte_at(pos_);
    if (c == '\\') {
        scratch_.clear();
        const int e = byte_at(pos_ + 1);
        if (e == 'x') {
            // Exactly two digits are needed: 4 and 1 give 4 * 16 + 1 = 65. The end of the text
            // yields -1 here and fails as a bad digit does.
            const int hi = hex_value(byte_at(pos_ + 2));
            const int lo = hex_value(byte_at(pos_ + 3));
            if (hi < 0 || lo < 0) return fail_at(start, ErrorCode::ExpectedByteLiteral, "Expected byte literal");
            value = static_cast<std::uint64_t>(hi * 16 + lo);
            pos_ += 4;
        } else {
            switch (e) {
                case 'n': value = '\n'; break;
                case 'r': value = '\r'; break;
                case 't': value = '\t'; break;
                case '0': value = 0; break;
                case '\\': value = '\\'; break;
                case '\'': value = '\''; break;
                case '"': value = '"'; break;
                default: return fail_at(start, ErrorCode::ExpectedByteLiteral, "Expected byte literal");
            }
            pos_ += 2;
        }
    } else if (c >= 0x20 && c < 0x7F && c != '\'') {
        // Printable ASCII stands for itself; a quote, a control character or a byte from 0x80 up
        // has to be written as an escape.
        value = static_cast<std::uint64_t>(c);
        ++pos_;
    } else {
        return fail_at(start, ErrorCode::ExpectedByteLiteral, "Expected byte literal");
    }
    if (byte_at(pos_) != '\'') return fail_at(start, ErrorCode::ExpectedByteLiteral, "Expected byte literal");
    ++pos_;
    return true;
}

// Converts the text from begin up to end, which must hold at least one character. On success pos_
// stays where it was and the caller moves it. The digits are copied to scratch_ without
// underscores, which from_chars does not know: 1_000.5 becomes 1000.5.
bool Reader::parse_float_run(std::size_t begin, std::size_t end, float& out) {
    // Underscores: after a digit or an exponent letter only.
    scratch_.clear();
    // from_chars accepts no leading plus, so the sign is taken off here and applied to the result,
    // which also keeps the sign of -0.0.
    bool negative = false;
    std::size_t i = begin;
    if (text_[i] == '+' || text_[i] == '-') {
        negative = text_[i] == '-';
        ++i;
    }
    if (i < end && text_[i] == '_') return fail_at(i, ErrorCode::LeadingUnderscore, "Unexpected leading underscore in a number");
    // .5 is handed on as 0.5.
    if (i < end && text_[i] == '.') scratch_ += '0';
    for (std::size_t k = i; k < end; ++k) {
        const char c = text_[k];
        if (c == '_') {
            // The character before is inside the run, because an underscore in first place was
            // refused above.
            const char before = text_[k - 1];
            if (before == '.') return fail_at(k, ErrorCode::FloatUnderscore, "Unexpected underscore in float");
            if (before == '+' || before == '-')
                return fail_at(k, ErrorCode::LeadingUnderscore, "Unexpected leading underscore in a number");
            continue;
        }
        scratch_ += c;
    }
    const char* first = scratch_.data();
    const char* last = first + scratch_.size();
    float value = 0.0f;
    const auto res = std::from_chars(first, last, value, std::chars_format::general);
    // The conversion must use up the copy: 1-2 stops at the minus and fails, and a lone sign
    // leaves the copy empty. A value out of range is still a well-formed number and is settled
    // below.
    if (res.ptr != last || first == last || (res.ec != std::errc{} && res.ec != std::errc::result_out_of_range))
        return fail_at(begin, ErrorCode::ExpectedFloat, "Expected float");
    if (res.ec == std::errc::result_out_of_range) {
        // Beyond the 32-bit range: an infinity, or zero for a value too small.
        // Which of the two follows from the decimal exponent of the first
        // significant digit.
        long long exponent = 0;
        const std::size_t e = scratch_.find_first_of("eE");
        const std::string_view mantissa = std::string_view(scratch_).substr(0, e);
        if (e != std::string::npos) {
            std::string_view digits = std::string_view(scratch_).substr(e + 1);
            bool exp_negative = false;
            if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
                exp_negative = digits[0] == '-';
                digits.remove_prefix(1);
            }
            // The cap keeps a long exponent from overflowing: the largest sum before it is cut
            // back is 10,000,000,009.
            for (char d : digits) exponent = std::min(exponent * 10 + (d - '0'), 1'000'000'000LL);
            if (exp_negative) exponent = -exponent;
        }
        const std::size_t point = mantissa.find('.');
        const std::size_t int_end = point == std::string_view::npos ? mantissa.size() : point;
        const std::size_t first_nonzero = mantissa.find_first_not_of("0.");
        long long lead = 0;  // decimal exponent of the first significant digit
        // For 1234.5 the point is at 4 and the first nonzero digit at 0, so lead is 3. For 0.001
        // they are at 1 and 4, so lead is -3.
        if (first_nonzero != std::string_view::npos) {
            if (first_nonzero < int_end)
                lead = static_cast<long long>(int_end - first_nonzero) - 1;
            else
                lead = -static_cast<long long>(first_nonzero - int_end);
        }
        // 1e39 gives 0 + 39 and becomes infinity; 0.001e-50 gives -3 - 50 = -53 and becomes zero.
        // A sum of 0 would mean a value from 1 to below 10, which is never out of range.
        value = lead + exponent > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    out = negative ? -value : value;
    return true;
}

bool Reader::read_f32(float& out) {
    const int c = peek_token();
    if (c == END) return fail_end();
    if (c == FAILED) return false;
    const std::size_t start = pos_;
    std::size_t p = pos_;
    bool negative = false;
    // The sign is passed over just to see what follows it; pos_ stays on it, so that
    // parse_float_run gets the sign with the digits.
    if (c == '+' || c == '-') {
        negative = c == '-';
        ++p;
    }
    if (byte_at(p) == '_') return fail_at(p, ErrorCode::LeadingUnderscore, "Unexpected leading underscore in a number");
    if (ident_start_at(p)) {
        const std::size_t end = ident_end(p, false);
        const std::string_view word = text_.substr(p, end - p);
        float value = 0.0f;
        // Either width is accepted in the suffix, although the result has 32 bits.
        if (word == "inf" || word == "inff32" || word == "inff64")
            value = std::numeric_limits<float>::infinity();
        else if (word == "NaN" || word == "NaNf32" || word == "NaNf64")
            value = std::numeric_limits<float>::quiet_NaN();
        else
            return fail_at(start, ErrorCode::ExpectedFloat, "Expected float");
        pos_ = end;
        out = negative ? -value : value;
        return true;
    }
    std::size_t end = pos_;
    while (end < text_.size() && is_float_run_char(static_cast<unsigned char>(text_[end]))) ++end;
    if (end == pos_) return fail_at(start, ErrorCode::ExpectedFloat, "Expected float");
    if (!parse_float_run(pos_, end, out)) return false;
    pos_ = end;
    const std::string_view rest = text_.substr(pos_);
    // The suffix is taken only when no name or digit goes on behind it. 1.5f32 is read whole; for
    // 1.5f32x or 1.5f321 the cursor stays at the f, and the next read meets the odd rest.
    if ((rest.starts_with("f32") || rest.starts_with("f64")) && !ident_start_at(pos_ + 3) &&
        !is_digit(byte_at(pos_ + 3)))
        pos_ += 3;
    return true;
}

// Appends the escaped character to out. pos_ is at the backslash on entry and behind the escape on
// success; errors point back at the backslash.
bool Reader::read_escape(std::string& out) {
    const std::size_t start = pos_;  // at the backslash
    const int e = byte_at(pos_ + 1);
    const auto bad = [&](std::string_view text) { return fail_at(start, ErrorCode::BadEscape, std::string(text)); };
    switch (e) {
        case '"': out += '"'; break;
        case '\'': out += '\''; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '0': out += '\0'; break;
        case 'u': {
            pos_ += 2;
            if (byte_at(pos_) != '{') return bad("Missing { in Unicode escape");
            ++pos_;
            std::uint32_t value = 0;
            int digits = 0;
            // Six digits are at most 0xFFFFFF, so value cannot overflow. A seventh digit stands
            // where the closing brace is due and fails there.
            while (digits < 6 && hex_value(byte_at(pos_)) >= 0) {
                value = value * 16 + static_cast<std::uint32_t>(hex_value(byte_at(pos_)));
                ++digits;
                ++pos_;
            }
            if (digits == 0) return bad("Expected 1-6 digits, got 0 digits in Unicode escape");
            if (byte_at(pos_) != '}') return bad("No } at the end of Unicode escape");
            ++pos_;
            // 0xD800 to 0xDFFF are surrogates, which are no characters of their own and have no
            // valid UTF-8 form.
            if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return bad("Not a valid Unicode-escaped character");
            append_utf8(out, value);
            return true;
        }
        case 'x': {
            // \xHH; from 0x80 on, further \xHH bytes must make one UTF-8 character.
            std::string bytes;
            // One byte is needed to begin with, and that byte then sets the true length. 0xC3
            // raises it to 2, so \xC3\xA9 makes one letter; 0 marks a byte that cannot begin a
            // character, such as 0x80.
            std::size_t need = 1;
            while (bytes.size() < need) {
                if (byte_at(pos_) != '\\' || byte_at(pos_ + 1) != 'x')
                    return bad("Not a valid byte-escaped Unicode character");
                const int hi = hex_value(byte_at(pos_ + 2));
                const int lo = hex_value(byte_at(pos_ + 3));
                if (hi < 0 || lo < 0) return bad("Not a valid byte-escaped Unicode character");
                const auto b = static_cast<unsigned char>(hi * 16 + lo);
                if (bytes.empty())
                    need = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
                if (need == 0) return bad("Not a valid byte-escaped Unicode character");
                bytes += static_cast<char>(b);
                pos_ += 4;
            }
            // So far just the first byte has been judged. This refuses \xC3\x41, where the second
            // byte does not continue the first, and keeps out valid UTF-8.
            if (utf8_sequence_length(bytes, 0) != bytes.size()) return bad("Not a valid byte-escaped Unicode character");
            out += bytes;
            return true;
        }
        default: return bad("Unknown escape character");
    }
    // Shared by the one-letter escapes; the u and x forms have moved pos_ themselves and returned.
    pos_ += 2;
    return true;
}

// A raw string: r, then `hashes` "#" from hashes_from, a quote, the text, a
// quote and as many "#". `out` may be null when the text is not wanted.
bool Reader::read_raw_string(std::size_t hashes_from, std::string* out) {
    const std::size_t start = pos_;
    std::size_t p = hashes_from;
    std::size_t hashes = 0;
    while (byte_at(p) == '#') {
        ++hashes;
        ++p;
    }
    if (byte_at(p) != '"') return fail_at(start, ErrorCode::ExpectedString, "Expected string");
    ++p;
    // With two hashes the text ends at a quote followed by two hashes, so a quote with fewer
    // behind it belongs to the text. Backslashes have no meaning here.
    std::string closing = "\"";
    closing.append(hashes, '#');
    const std::size_t end = text_.find(closing, p);
    if (end == std::string_view::npos) return fail_at(start, ErrorCode::ExpectedStringEnd, "Expected end of string");
    if (out) out->assign(text_.substr(p, end - p));
    pos_ = end + closing.size();
    return true;
}

// Replaces the content of out. skip_value passes scratch_ as out, so neither this method nor
// read_escape may use scratch_ for its own work.
bool Reader::read_string(std::string& out) {
    const int c = peek_token();
    if (c == END) return fail_end();
    if (c == FAILED) return false;
    if (c == 'r' && (byte_at(pos_ + 1) == '"' || byte_at(pos_ + 1) == '#')) return read_raw_string(pos_ + 1, &out);
    if (c != '"') return fail(ErrorCode::ExpectedString, "Expected string");
    const std::size_t start = pos_;
    ++pos_;
    out.clear();
    for (;;) {
        // Text between escapes is appended in one piece, line feeds included. Comparing bytes is
        // enough, as no byte of a longer UTF-8 character equals a quote or a backslash.
        const std::size_t run = pos_;
        while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\\') ++pos_;
        out.append(text_.substr(run, pos_ - run));
        // The error points at the opening quote, since the end of the text says little about which
        // string was left open.
        if (pos_ >= text_.size()) return fail_at(start, ErrorCode::ExpectedStringEnd, "Expected end of string");
        if (text_[pos_] == '"') {
            ++pos_;
            return true;
        }
        if (!read_escape(out)) return false;
    }
}

// ---------------------------------------------------------------------------
// Records, lists, tuples, options and variants

Reader::Next Reader::after_entry() {
    // Takes a comma but leaves the closing bracket for the caller to step over. After a trailing
    // comma the result is More, and the caller's loop then finds the bracket itself.
    const int c = peek_token();
    if (c == ',') {
        ++pos_;
        return Next::More;
    }
    if (c == ')') return Next::Close;
    if (c == END)
        fail_end();
    else if (c != FAILED)
        fail(ErrorCode::ExpectedComma, "Expected comma");
    return Next::Failed;
}

bool Reader::read_record(std::string_view type, std::span<const json::Field> fields,
                         json::FunctionRef<bool(Reader&, std::size_t)> read_field) {
    // seen has MAX_FIELDS bits and is indexed without a range check, so a longer field list would
    // reach outside it.
    assert(fields.size() <= MAX_FIELDS && "a record has at most 64 fields");
    // leave is called on the way to success alone. After a failure the error stays set and reading
    // is over, so the depth no longer matters.
    if (!enter()) return false;
    int c = peek_token();
    if (c == END) return fail_end();
    const std::size_t name_at = pos_;
    std::string_view name;
    if (take_identifier(name) && name != type)
        return fail_at(name_at, ErrorCode::WrongRecordName,
                       fmt::format("Expected struct `{}` but found `{}`", type, name));
    c = peek_token();
    if (c == FAILED) return false;
    if (c != '(') return fail(ErrorCode::ExpectedRecord, fmt::format("Expected opening `(` for struct `{}`", type));
    ++pos_;
    // Marks known fields by their place in fields, for the duplicate check and for the missing
    // fields at the end. Unknown fields have no bit, so a repeated one is not noticed.
    std::bitset<MAX_FIELDS> seen;
    for (;;) {
        c = peek_token();
        // Reached at once by an empty record and again after a trailing comma.
        if (c == ')') break;
        if (c == END) return fail_end();
        const std::size_t field_at = pos_;
        std::string_view key;
        if (!take_identifier(key)) return ok() && fail(ErrorCode::ExpectedIdentifier, "Expected identifier");
        // An unknown key leaves index at fields.size(), which the checks below use as the sign for
        // it.
        std::size_t index = 0;
        while (index < fields.size() && fields[index].name != key) ++index;
        if (index < fields.size() && seen[index])
            return fail_at(field_at, ErrorCode::DuplicateField,
                           fmt::format("Duplicate field `{}` in struct `{}`", key, type));
        c = peek_token();
        if (c == END) return fail_end();
        if (c != ':') return ok() && fail(ErrorCode::ExpectedColon, "Expected colon");
        ++pos_;
        if (!enter()) return false;
        // A field the caller did not list is read over, so a text with extra fields still loads,
        // provided their values are well formed.
        if (index < fields.size()) {
            seen[index] = true;
            if (!read_field(*this, index)) return false;
        } else if (!skip_value()) {
            return false;
        }
        leave();
        const Next next = after_entry();
        if (next == Next::Failed) return false;
        if (next == Next::Close) break;
    }
    ++pos_;
    // read_field is not called for an absent field, so an optional one keeps whatever the caller
    // set beforehand.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!seen[i] && fields[i].need == json::Need::Required)
            return fail(ErrorCode::MissingField, fmt::format("Missing field `{}` in struct `{}`", fields[i].name, type));
    leave();
    return true;
}

// The callback runs once for each element, in order, and has to take exactly one value, because a
// comma or the closing bracket is expected right behind it.
bool Reader::read_list(json::FunctionRef<bool(Reader&)> read_element) {
    if (!enter()) return false;
    int c = peek_token();
    if (c == END) return fail_end();
    if (c != '[') return ok() && fail(ErrorCode::ExpectedList, "Expected opening `[`");
    ++pos_;
    for (;;) {
        c = peek_token();
        // Ends an empty list and a list with a trailing comma.
        if (c == ']') break;
        if (c == END) return fail(ErrorCode::ExpectedListEnd, "Expected closing `]`");
        if (!enter() || !read_element(*this)) return false;
        leave();
        c = peek_token();
        if (c == ',') {
            ++pos_;
            continue;
        }
        if (c == ']') break;
        // Another closing bracket where "]" is due; anything else is a
        // further element without its comma.
        if (c == END || c == ')' || c == '}') return fail(ErrorCode::ExpectedListEnd, "Expected closing `]`");
        return ok() && fail(ErrorCode::ExpectedComma, "Expected comma");
    }
    ++pos_;
    leave();
    return true;
}

// The text must hold exactly count values; expected is the wording for the error when there are
// fewer.
bool Reader::read_tuple(std::size_t count, std::string_view expected,
                        json::FunctionRef<bool(Reader&, std::size_t)> read_element) {
    if (!enter()) return false;
    int c = peek_token();
    if (c == END) return fail_end();
    if (c != '(') return ok() && fail(ErrorCode::ExpectedTuple, "Expected opening `(`");
    ++pos_;
    // For a count of 3, the text (1, 2) ends with i at 1 and reports i + 1 = 2. With a trailing
    // comma it ends at the start of the next round, where i itself is 2.
    const auto too_few = [&](std::size_t n) {
        return fail(ErrorCode::WrongLength, fmt::format("Expected {} but found length {}", expected, n));
    };
    for (std::size_t i = 0; i < count; ++i) {
        c = peek_token();
        if (c == ')') return too_few(i);
        if (c == END) return fail_end();
        if (!enter() || !read_element(*this, i)) return false;
        leave();
        c = peek_token();
        if (c == ',') {
            ++pos_;
            continue;
        }
        if (c == ')') {
            if (i + 1 < count) return too_few(i + 1);
            break;
        }
        if (c == END) return fail_end();
        // Behind the last value the loop simply ends, and the check for the closing bracket
        // reports what stands there.
        if (i + 1 < count) return ok() && fail(ErrorCode::ExpectedComma, "Expected comma");
    }
    // pos_ is at the bracket after the break, or behind a trailing comma. A fourth value where
    // three are due fails here.
    c = peek_token();
    if (c != ')') return ok() && fail(ErrorCode::ExpectedTupleEnd, "Expected closing `)`");
    ++pos_;
    leave();
    return true;
}

// present is set on success alone; after a failure it keeps its old value. A bare value without
// Some is refused.
bool Reader::read_option(bool& present, json::FunctionRef<bool(Reader&)> read_present) {
    const int c = peek_token();
    if (c == END) return fail_end();
    const std::size_t start = pos_;
    std::string_view word;
    if (!take_identifier(word) || (word != "None" && word != "Some"))
        return fail_at(start, ErrorCode::ExpectedOption, "Expected option");
    if (word == "None") {
        present = false;
        return true;
    }
    if (peek_token() != '(') return ok() && fail(ErrorCode::ExpectedOption, "Expected option");
    ++pos_;
    if (!enter() || !read_present(*this)) return false;
    int e = peek_token();
    // One trailing comma is allowed inside Some(...).
    if (e == ',') {
        ++pos_;
        e = peek_token();
    }
    if (e != ')') return ok() && fail(ErrorCode::ExpectedOptionEnd, "Expected closing `)`");
    ++pos_;
    leave();
    present = true;
    return true;
}

// Reads the name alone and gives its place in names. Data in brackets behind the name is left for
// the caller.
bool Reader::read_variant(std::string_view type, std::span<const std::string_view> names, std::size_t& index) {
    if (!enter()) return false;
    const int c = peek_token();
    if (c == END) return fail_end();
    const std::size_t start = pos_;
    std::string_view word;
    if (!take_identifier(word)) return ok() && fail(ErrorCode::ExpectedIdentifier, "Expected identifier");
    for (index = 0; index < names.size(); ++index)
        if (names[index] == word) break;
    if (index == names.size())
        return fail_at(start, ErrorCode::UnknownVariant,
                       fmt::format("Unexpected variant `{}` of enum `{}`, expected one of {}", word, type,
                                   names_list(names)));
    leave();
    return true;
}

// White space and comments may still follow the last value. An error set earlier also makes this
// false, even if a caller overlooked it.
bool Reader::finish() {
    const int c = peek_token();
    if (c == FAILED) return false;
    if (c != END) return fail(ErrorCode::TrailingText, "Non-whitespace trailing characters");
    return true;
}

// ---------------------------------------------------------------------------
// Reading over values of any kind (the values of unknown fields)

bool Reader::skip_value() {
    // Picks the method by the first byte, or the first few. It does not count a nesting level
    // itself, so its callers call enter before it.
    const int c = peek_token();
    if (c == END) return fail_end();
    if (c == FAILED) return false;
    switch (c) {
        case '(': return skip_group();
        case '[': return skip_list();
        case '{': return skip_map();
        case '"': return read_string(scratch_);
        case '\'': return skip_char();
        default: break;
    }
    // inf and NaN without a sign do not come this way; they pass below as plain identifiers.
    if (is_digit(c) || c == '+' || c == '-' || c == '.') return skip_number();
    const int next = byte_at(pos_ + 1);
    // The forms that begin with b or r must be tried before the identifier, as both letters could
    // also start a name.
    if (c == 'b' && next == '\'') {
        std::uint64_t ignored = 0;
        return read_byte_literal(ignored);
    }
    if (c == 'b' && (next == '"' || (next == 'r' && (byte_at(pos_ + 2) == '"' || byte_at(pos_ + 2) == '#'))))
        return skip_byte_string();
    if (c == 'r' && (next == '"' || next == '#')) {
        // r# may open a raw string or a raw name. The first byte behind the hashes decides, and
        // pos_ has not moved yet, so r#name can still go to take_identifier.
        std::size_t p = pos_ + 1;
        while (byte_at(p) == '#') ++p;
        if (byte_at(p) == '"') return read_raw_string(pos_ + 1, nullptr);
    }
    std::string_view word;
    if (!take_identifier(word)) {
        // Decoded so that the message shows the whole character and not its first byte.
        const Utf8Char ch = utf8_decode(text_, pos_);
        std::string shown;
        append_utf8(shown, ch.len ? ch.c : UTF8_REPLACEMENT);
        return fail(ErrorCode::UnexpectedCharacter, fmt::format("Unexpected character `{}`", shown));
    }
    // A unit, a boolean, None, a variant; with "(", a record, a tuple record,
    // a variant with data or Some(...).
    if (peek_token() == '(') return skip_group();
    // Not simply true, since the look for a bracket may have run into an unclosed comment.
    return ok();
}

// "(" then values or "name: value" entries joined by commas, then ")".
bool Reader::skip_group() {
    if (!enter()) return false;
    ++pos_;
    for (;;) {
        const int c = peek_token();
        if (c == ')') break;
        if (c == END) return fail_end();
        if (c == FAILED) return false;
        // A word here may be a field name or a value such as true or Some(1), and just the colon
        // behind it tells. Without one, pos_ goes back and the word is read again as part of the
        // value.
        const std::size_t entry = pos_;
        std::string_view name;
        if (take_identifier(name) && peek_token() == ':') {
            ++pos_;
        } else {
            // An error met behind the word has to end the method before pos_ is moved back.
            if (!ok()) return false;
            pos_ = entry;
        }
        if (!enter() || !skip_value()) return false;
        leave();
        const Next next = after_entry();
        if (next == Next::Failed) return false;
        if (next == Next::Close) break;
    }
    ++pos_;
    leave();
    return true;
}

bool Reader::skip_list() {
    // Going through read_list gives skipped lists the same rules for commas and brackets as the
    // lists that are read.
    return read_list([](Reader& r) { return r.skip_value(); });
}

// Keys may be values of any kind, and repeated keys are not looked for.
bool Reader::skip_map() {
    if (!enter()) return false;
    ++pos_;
    for (;;) {
        int c = peek_token();
        if (c == '}') break;
        if (c == END) return fail(ErrorCode::ExpectedMapEnd, "Expected closing `}`");
        if (!enter() || !skip_value()) return false;
        leave();
        if (peek_token() != ':') return ok() && fail(ErrorCode::ExpectedColon, "Expected colon");
        ++pos_;
        if (!enter() || !skip_value()) return false;
        leave();
        c = peek_token();
        if (c == ',') {
            ++pos_;
            continue;
        }
        if (c == '}') break;
        return ok() && fail(ErrorCode::ExpectedMapEnd, "Expected closing `}`");
    }
    ++pos_;
    leave();
    return true;
}

// The kind is unknown, so decimal integers go through the float parser as well. A number too large
// for it becomes infinity, which does no harm as the result is dropped.
bool Reader::skip_number() {
    const std::size_t start = pos_;
    std::size_t p = pos_;
    if (text_[p] == '+' || text_[p] == '-') ++p;
    if (ident_start_at(p)) {
        float ignored = 0.0f;
        return read_f32(ignored);  // inf, NaN or "Expected float"
    }
    if (byte_at(p) == '0' && (byte_at(p + 1) == 'x' || byte_at(p + 1) == 'o' || byte_at(p + 1) == 'b')) {
        const int base = byte_at(p + 1) == 'x' ? 16 : byte_at(p + 1) == 'o' ? 8 : 2;
        pos_ = p + 2;
        std::uint64_t magnitude = 0;
        bool overflow = false;
        // The overflow flag is ignored, so a hexadecimal number of more than 64 bits can be
        // skipped.
        if (!read_digits(base, magnitude, overflow)) return false;
    } else {
        std::size_t end = p;
        while (end < text_.size() && is_float_run_char(static_cast<unsigned char>(text_[end]))) ++end;
        float ignored = 0.0f;
        // Starts at the sign, while the run was measured from behind it; a lone sign therefore
        // fails as an expected float.
        if (!parse_float_run(start, end, ignored)) return false;
        pos_ = end;
    }
    if (ident_start_at(pos_)) {
        const std::size_t end = ident_end(pos_, false);
        const std::string_view suffix = text_.substr(pos_, end - pos_);
        // A known suffix passes and another word fails, as in 5kg.
        if (!is_integer_suffix(suffix) && suffix != "f32" && suffix != "f64")
            return fail(ErrorCode::WrongKind, fmt::format("Unexpected number suffix `{}`", suffix));
        pos_ = end;
    }
    return true;
}

bool Reader::skip_char() {
    const std::size_t start = pos_;
    ++pos_;
    const int c = byte_at(pos_);
    if (c == '\\') {
        // read_escape appends, so the buffer is emptied first.
        scratch_.clear();
        if (!read_escape(scratch_)) return false;
    } else {
        const Utf8Char ch = utf8_decode(text_, pos_);
        // The comparison with the quote refuses an empty literal, which would otherwise take its
        // closing quote as the character.
        if (ch.len == 0 || c == '\'') return fail_at(start, ErrorCode::ExpectedChar, "Expected char");
        pos_ += ch.len;
    }
    if (byte_at(pos_) != '\'') return fail_at(start, ErrorCode::ExpectedChar, "Expected char");
    ++pos_;
    return true;
}

bool Reader::skip_byte_string() {
    const std::size_t start = pos_;
    if (byte_at(pos_ + 1) == 'r') {
        ++pos_;  // b, then a raw string from its r
        if (!read_raw_string(pos_ + 1, nullptr)) {
            // fail_at would keep the error that read_raw_string has set, so code and message are
            // replaced directly and the position stays.
            error_.code = ErrorCode::ExpectedByteString;
            error_.message = "Expected byte string";
            return false;
        }
        return true;
    }
    pos_ += 2;  // b"
    // Works on single bytes without decoding them; the end of the text shows up as END.
    for (;;) {
        const int c = byte_at(pos_);
        if (c == END) return fail_at(start, ErrorCode::ExpectedByteString, "Expected byte string");
        if (c == '"') {
            ++pos_;
            return true;
        }
        if (c != '\\') {
            ++pos_;
            continue;
        }
        // An escape is stepped over as a whole, so an escaped quote does not end the string.
        const int e = byte_at(pos_ + 1);
        if (e == 'x') {
            if (hex_value(byte_at(pos_ + 2)) < 0 || hex_value(byte_at(pos_ + 3)) < 0)
                return fail_at(start, ErrorCode::ExpectedByteString, "Expected byte string");
            pos_ += 4;
        } else if (e == 'n' || e == 'r' || e == 't' || e == '0' || e == '\\' || e == '\'' || e == '"') {
            pos_ += 2;
        } else {
            return fail_at(start, ErrorCode::ExpectedByteString, "Expected byte string");
        }
    }
}

}  // namespace quill::session
