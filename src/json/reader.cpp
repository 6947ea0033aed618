/*
 * Reads JSON as a stream of requests: the caller asks for the value it expects next, and the
 * reader delivers it or records a failure. skip_ws moves pos_ to the next token, and the byte it
 * returns decides how to go on. With a TextSource the text passes through a window that refill
 * slides forward between tokens and pull extends inside them. Containers are read as begin, then
 * next_element or next_key with read_colon, then end. The first failure sets failed_, after which
 * further reads return at once.
 */
#include "json/reader.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>
#include <vector>

#include "json/float_text.hpp"
#include "util/utf8.hpp"

namespace quill::json {
namespace {

constexpr std::string_view MSG_EOF_LIST = "EOF while parsing a list";
constexpr std::string_view MSG_EOF_OBJECT = "EOF while parsing an object";
constexpr std::string_view MSG_EOF_STRING = "EOF while parsing a string";
constexpr std::string_view MSG_EOF_VALUE = "EOF while parsing a value";
constexpr std::string_view MSG_NOT_UTF8 = "stream did not contain valid UTF-8";
constexpr std::string_view MSG_CONTROL = "control character (\\u0000-\\u001F) found while parsing a string";

// A streamed text's window: small enough to stay in the caches. Between tokens
// the window is filled again once fewer than STREAM_MARGIN bytes are left, so
// that a token shorter than that never reaches its end.
constexpr std::size_t STREAM_WINDOW = std::size_t{1} << 18;
constexpr std::size_t STREAM_MARGIN = std::size_t{1} << 14;

// How many of the bytes at the end of `s` are the start of a character whose
// other bytes are still to come.
std::size_t incomplete_tail(std::string_view s) noexcept {
    // Walks back over continuation bytes to the lead byte, which tells the character's length. A
    // text ending in E2 82 gives 2, because three bytes are due; one ending in E2 82 AC gives 0.
    // Three bytes are enough, since a character with four bytes present is whole.
    for (std::size_t k = 1; k <= 3 && k <= s.size(); ++k) {
        const auto b = static_cast<unsigned char>(s[s.size() - k]);
        if (b < 0x80) return 0;
        if (b >= 0xC0) {
            const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            return len > k ? k : 0;
        }
    }
    // No lead byte in reach: these bytes are not held back, and valid_utf8 judges them.
    return 0;
}

bool is_digit(int c) noexcept { return c >= '0' && c <= '9'; }

int hex_value(int c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text of a found string in messages: in double quotes, with quotes,
// backslashes and control characters escaped.
std::string quote_found(std::string_view s) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out = "string \"";
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case 0: out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\u{";
                    if (c >= 0x10) out += HEX[c >> 4];
                    out += HEX[c & 0xF];
                    out += '}';
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}

std::string found_integer(const Number& n) {
    std::string s = "integer `";
    // Meant for the two integer kinds; callers send the Float kind to found_float, since neither
    // n.i nor n.u is set for it.
    s += n.kind == Number::Kind::Signed ? std::to_string(n.i) : std::to_string(n.u);
    s += '`';
    return s;
}

std::string found_float(double f) {
    std::string s = "floating point `";
    append_f64(s, f);
    s += '`';
    return s;
}

std::string invalid_type_text(std::string_view found, std::string_view expected) {
    std::string s = "invalid type: ";
    s += found;
    s += ", expected ";
    s += expected;
    return s;
}

// Decimal exponent of the leading non-zero digit of a number token (which
// from_chars found out of range): positive means too large, else too small.
long long magnitude_of(std::string_view tok) {
    std::size_t i = 0;
    if (i < tok.size() && tok[i] == '-') ++i;
    long long lead = 0;
    bool found = false;
    long long int_digits = 0;
    for (; i < tok.size() && is_digit(tok[i]); ++i) {
        if (!found && tok[i] != '0') {
            found = true;
            lead = int_digits;
        }
        ++int_digits;
    }
    long long mag = 0;
    // For "123.4e5" the integer part has three digits, so the magnitude is 2, and the exponent
    // makes it 7.
    if (found) mag = int_digits - 1 - lead;
    if (i < tok.size() && tok[i] == '.') {
        ++i;
        for (long long q = 0; i < tok.size() && is_digit(tok[i]); ++i, ++q) {
            if (!found && tok[i] != '0') {
                // The first non-zero digit behind the point settles it: in "0.0012e-400" it comes
                // after two zeros, which gives -3 and in the end -403.
                found = true;
                mag = -(q + 1);
            }
        }
    }
    long long exp = 0;
    if (i < tok.size() && (tok[i] == 'e' || tok[i] == 'E')) {
        ++i;
        bool neg = false;
        if (i < tok.size() && (tok[i] == '+' || tok[i] == '-')) neg = tok[i++] == '-';
        // The exponent is capped at each digit, so even one with hundreds of digits cannot
        // overflow, and its sign still decides between too large and too small.
        for (; i < tok.size() && is_digit(tok[i]); ++i)
            exp = std::min(exp * 10 + (tok[i] - '0'), 1'000'000'000'000LL);
        if (neg) exp = -exp;
    }
    return mag + exp;
}

// Bit stack of the open containers while reading over a value (1 = object).
class KindStack {
public:
    bool empty() const noexcept { return size_ == 0; }
    void push(bool object) {
        // A word is added at each multiple of 64 levels, and pop removes it at the same boundary,
        // so index size_ / 64 exists whenever a bit is set.
        if (size_ % 64 == 0) words_.push_back(0);
        if (object) words_[size_ / 64] |= std::uint64_t{1} << (size_ % 64);
        ++size_;
    }
    // Needs an open container: with size_ 0 the subtraction would wrap around.
    bool top() const noexcept { return (words_[(size_ - 1) / 64] >> ((size_ - 1) % 64)) & 1u; }
    void pop() noexcept {
        --size_;
        // push only sets bits, so the bit must be cleared here; otherwise an array opened later at
        // this level would look like an object.
        words_[size_ / 64] &= ~(std::uint64_t{1} << (size_ % 64));
        if (size_ % 64 == 0) words_.pop_back();
    }

private:
    std::vector<std::uint64_t> words_;
    std::size_t size_ = 0;
};

}  // namespace

// The window starts empty; the source is first read when a token is asked for.
Reader::Reader(TextSource& source)
    : source_(&source), window_(new char[STREAM_WINDOW]), capacity_(STREAM_WINDOW) {
    set_window(0);
}

void Reader::set_window(std::size_t filled) {
    // text_ is a view into window_ and must be set anew whenever the buffer or its fill changes.
    text_ = std::string_view(window_.get(), filled);
    // While more text may come, quick_end_ stays STREAM_MARGIN bytes before the end of the filled
    // part: a full window of 262144 bytes gives 245760. Once the source is done it is the end
    // itself.
    quick_end_ = source_done_ ? filled : filled > STREAM_MARGIN ? filled - STREAM_MARGIN : 0;
}

// Adds text behind what the window holds. Offsets such as pos_ and the start of a token stay
// right, but pointers and views into the window do not, because a full window is replaced by one
// twice as large.
bool Reader::pull() {
    if (source_done_) return false;
    std::size_t filled = text_.size();
    if (filled == capacity_) {
        // One token fills the window: a larger one keeps it whole.
        std::unique_ptr<char[]> larger(new char[capacity_ * 2]);
        std::memcpy(larger.get(), window_.get(), filled);
        window_ = std::move(larger);
        capacity_ *= 2;
    }
    const std::size_t n = source_->read(window_.get() + filled, capacity_ - filled);
    // Zero bytes mean the end of the text, and the source is not asked again.
    if (n == 0) {
        source_done_ = true;
        set_window(filled);
        // A character cut off by the end of the text.
        if (checked_ != filled) fail_at(std::string(MSG_NOT_UTF8), filled);
        return false;
    }
    set_window(filled + n);
    check_utf8();
    return true;
}

// Moves the unread bytes to the front of the window and fills up behind them. Offsets and views
// taken earlier no longer fit afterwards, so this may run only between tokens; skip_ws_slow is its
// one caller.
void Reader::refill() {
    if (source_done_) return;
    // Bytes not yet checked stay, so that a character cut by the window's end
    // is checked whole.
    const std::size_t drop = std::min(pos_, checked_);
    const std::size_t keep = text_.size() - drop;
    std::memmove(window_.get(), window_.get() + drop, keep);
    pos_ -= drop;
    checked_ -= drop;
    set_window(keep);
    // A source may deliver little per call, hence the loop. It stops while there is still free
    // room or the source has ended, so it does not make the window grow without need.
    while (capacity_ - text_.size() >= STREAM_MARGIN && pull()) {
    }
}

void Reader::check_utf8() {
    const std::string_view fresh = text_.substr(checked_);
    // A character cut off at the end stays beyond checked_ and is examined again together with the
    // bytes of the next pull.
    const std::size_t whole = fresh.size() - incomplete_tail(fresh);
    if (!valid_utf8(fresh.substr(0, whole))) {
        // Set before failing, so that pull does not ask the source for more after bad bytes.
        source_done_ = true;
        set_window(text_.size());
        fail_at(std::string(MSG_NOT_UTF8), text_.size());
        return;
    }
    checked_ += whole;
}

std::string ReadError::text() const {
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// ---------------------------------------------------------------------------
// Positions and failures

bool Reader::fail_at(std::string message, std::size_t end) {
    // The first failure is kept: later ones are mostly consequences of it. The result is false in
    // either case, so that callers can return it directly.
    if (failed_) return false;
    failed_ = true;
    // fail_peek passes pos_ + 1, which lies one past the text when nothing is left.
    end = std::min(end, text_.size());
    const std::string_view before = text_.substr(0, end);
    const std::size_t nl = before.rfind('\n');
    const std::size_t line_start = nl == std::string_view::npos ? 0 : nl + 1;
    error_.message = std::move(message);
    error_.line = 1 + static_cast<std::size_t>(
                          std::count(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(line_start), '\n'));
    error_.column = end - line_start;
    return false;
}

// Counts the byte being looked at as part of the position, although it has not been consumed.
bool Reader::fail_peek(std::string message) { return fail_at(std::move(message), pos_ + 1); }

bool Reader::fail(std::string message) { return fail_here(std::move(message)); }

// Skips the blanks first, so that the failure is placed at the next token and not at the gap
// before it.
bool Reader::fail_next(std::string message) {
    if (failed_) return false;
    skip_ws();
    return fail_peek(std::move(message));
}

bool Reader::fail_int_range(const Number& n, std::string_view expected) {
    return fail_here("invalid value: " + found_integer(n) + ", expected " + std::string(expected));
}

bool Reader::fail_int_float(const Number& n, std::string_view expected) {
    return fail_here(invalid_type_text(found_float(n.f), expected));
}

// Reads the value that stands there in order to name it: a 5 where a string was wanted gives
// "invalid type: integer `5`, expected a string". If that value is itself malformed, its own error
// is reported instead. Arrays and objects are named by their opening bracket alone. A string found
// here overwrites scratch_.
bool Reader::fail_invalid_type(std::string_view expected) {
    if (failed_) return false;
    std::string found;
    switch (skip_ws()) {
        case 'n':
            ++pos_;
            if (!parse_ident("ull")) return false;
            found = "null";
            break;
        case 't':
            ++pos_;
            if (!parse_ident("rue")) return false;
            found = "boolean `true`";
            break;
        case 'f':
            ++pos_;
            if (!parse_ident("alse")) return false;
            found = "boolean `false`";
            break;
        case '"':
            ++pos_;
            if (!parse_string(scratch_)) return false;
            found = quote_found(scratch_);
            break;
        case '[': found = "sequence"; break;
        case '{': found = "map"; break;
        default: {
            NumberToken tok;
            Number n;
            if (peek_byte() < 0) return fail_peek(std::string(MSG_EOF_VALUE));
            if (!is_digit(peek_byte()) && peek_byte() != '-') return fail_peek("expected value");
            if (!scan_number(tok) || !number_value(tok, n)) return false;
            found = n.kind == Number::Kind::Float ? found_float(n.f) : found_integer(n);
        }
    }
    return fail_here(invalid_type_text(found, expected));
}

bool Reader::fail_invalid_length(std::size_t n, std::string_view expected) {
    if (failed_) return false;
    // When the array ends here, its bracket is consumed and depth_ lowered just as end_array would
    // do, which places the failure behind the bracket.
    if (skip_ws() == ']') {
        ++pos_;
        --depth_;
    }
    return fail_here("invalid length " + std::to_string(n) + ", expected " + std::string(expected));
}

bool Reader::fail_duplicate_field(std::string_view key) {
    if (failed_) return false;
    std::string message = "duplicate field `" + std::string(key) + "`";  // before the key's text moves
    skip_ws();
    return fail_here(std::move(message));
}

bool Reader::fail_missing_field(std::string_view key) {
    return fail_here("missing field `" + std::string(key) + "`");
}

// ---------------------------------------------------------------------------
// Tokens

int Reader::skip_ws_slow() {
    static_assert(std::endian::native == std::endian::little, "blank runs are measured in little-endian words");
    constexpr std::uint64_t BLANKS = 0x2020202020202020ull;
    // The only place where the window slides. A view handed out by parse_string_view can lose its
    // bytes here, so callers must use or copy it before their next read.
    if (source_ && text_.size() - pos_ < STREAM_MARGIN) refill();
    for (;;) {
        // Fetched again in each round, because pull may have replaced the window.
        const char* const data = text_.data();
        const std::size_t size = text_.size();
        std::size_t p = pos_;
        while (p < size) {
            const char c = data[p];
            if (c == ' ') {
                // Indentation: eight blanks at a time, up to the first other byte.
                while (size - p >= 8) {
                    std::uint64_t w;
                    std::memcpy(&w, data + p, 8);
                    // Blanks become zero bytes under the XOR. In little-endian order the lowest
                    // set bit belongs to the first other byte: three blanks and a quote (0x22)
                    // leave 0x02 in byte 3, so bit 25 is set and 25 / 8 = 3 bytes are skipped.
                    if (const std::uint64_t other = w ^ BLANKS; other != 0) {
                        p += static_cast<std::size_t>(std::countr_zero(other)) / 8;
                        break;
                    }
                    p += 8;
                }
                // Takes single blanks when fewer than eight bytes are left; after the break above
                // the byte is no blank and nothing happens.
                if (p < size && data[p] == ' ') ++p;
            } else if (c == '\n' || c == '\t' || c == '\r') {
                ++p;
            } else {
                pos_ = p;
                return static_cast<unsigned char>(c);
            }
        }
        pos_ = p;
        // The window is used up but a run of blanks may go on in the next piece, so -1 is returned
        // only when pull brings nothing more.
        if (!source_ || !pull()) return -1;
    }
}

int Reader::peek_token() {
    if (failed_) return -1;
    return skip_ws();
}

bool Reader::finish() {
    if (failed_) return false;
    // Only blanks may follow the value: "1 2" fails at the 2.
    if (skip_ws() != -1) return fail_peek("trailing characters");
    return true;
}

bool Reader::parse_ident(std::string_view rest) {
    // The caller has consumed the first letter. What comes after the word is not looked at here:
    // "nullx" passes, and the "x" is refused by whatever reads the next token.
    for (char expected : rest) {
        if (!has_byte()) return fail_here(std::string(MSG_EOF_VALUE));
        if (text_[pos_++] != expected) return fail_here("expected ident");
    }
    return true;
}

bool Reader::enter() {
    // Checked before the bracket is consumed. depth_ counts the containers opened by begin_array
    // and begin_object, and end_array and end_object lower it again.
    if (depth_ >= MAX_DEPTH) return fail_peek("recursion limit exceeded");
    ++depth_;
    ++pos_;
    return true;
}

// ---------------------------------------------------------------------------
// Numbers

bool Reader::scan_number(NumberToken& tok) {
    // Checks the form only and leaves the value to number_value. The token is kept as offsets,
    // because peeking at further bytes may replace the window.
    tok.begin = pos_;
    tok.negative = false;
    tok.integer = true;
    if (peek_byte() == '-') {
        tok.negative = true;
        ++pos_;
    }
    if (!has_byte()) return fail_here(std::string(MSG_EOF_VALUE));
    const char first = text_[pos_++];
    if (first == '0') {
        // A leading zero stands alone, so "0" and "0.5" are numbers but "012" is not.
        if (is_digit(peek_byte())) return fail_peek("invalid number");
    } else if (first >= '1' && first <= '9') {
        while (is_digit(peek_byte())) ++pos_;
    } else {
        return fail_here("invalid number");
    }
    if (peek_byte() == '.') {
        tok.integer = false;
        ++pos_;
        if (!is_digit(peek_byte()))
            return fail_peek(peek_byte() < 0 ? std::string(MSG_EOF_VALUE) : "invalid number");
        while (is_digit(peek_byte())) ++pos_;
    }
    if (peek_byte() == 'e' || peek_byte() == 'E') {
        // An exponent makes the token a float even when its value is whole: "1e3" is not read as
        // an integer.
        tok.integer = false;
        ++pos_;
        if (peek_byte() == '+' || peek_byte() == '-') ++pos_;
        if (!has_byte()) return fail_here(std::string(MSG_EOF_VALUE));
        if (!is_digit(text_[pos_++])) return fail_here("invalid number");
        while (is_digit(peek_byte())) ++pos_;
    }
    tok.end = pos_;
    return true;
}

bool Reader::number_value(const NumberToken& tok, Number& out) {
    const std::string_view s = text_.substr(tok.begin, tok.end - tok.begin);
    if (tok.integer) {
        std::uint64_t mag = 0;
        bool overflow = false;
        for (std::size_t i = tok.negative ? 1 : 0; i < s.size(); ++i) {
            const auto d = static_cast<std::uint64_t>(s[i] - '0');
            // Tests whether mag * 10 + d still fits before computing it. At mag =
            // 1844674407370955161 a final 5 gives exactly the largest 64-bit value, while a 6
            // counts as overflow.
            if (mag > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
                overflow = true;
                break;
            }
            mag = mag * 10 + d;
        }
        if (!overflow) {
            // "-0" has no negative integer form and is returned as unsigned 0.
            if (!tok.negative || mag == 0) {
                out.kind = Number::Kind::Unsigned;
                out.u = mag;
                return true;
            }
            if (mag <= std::uint64_t{1} << 63) {
                out.kind = Number::Kind::Signed;
                // The magnitude 2^63 does not fit into a signed integer, so it cannot be converted
                // and then negated; the minimum is given directly.
                out.i = mag == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                        : -static_cast<std::int64_t>(mag);
                return true;
            }
        }
        // Beyond the 64-bit integers: read as a float.
    }
    double f = 0.0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), f);
    if (res.ec == std::errc::result_out_of_range) {
        // Out of range covers both ends: "1e400" is an error, while "-1e-400" is too small and
        // becomes -0.0.
        if (magnitude_of(s) > 0) return fail_here("number out of range");
        f = tok.negative ? -0.0 : 0.0;
    } else if (res.ec != std::errc{} || res.ptr != s.data() + s.size()) {
        return fail_here("invalid number");  // not reached: the token was checked
    }
    out.kind = Number::Kind::Float;
    out.f = f;
    return true;
}

bool Reader::read_number(Number& out, std::string_view expected) {
    if (failed_) return false;
    const int c = skip_ws();
    if (c < 0) return fail_peek(std::string(MSG_EOF_VALUE));
    if (c != '-' && !is_digit(c)) return fail_invalid_type(expected);
    {
        // The usual number: an integer of at most 18 digits, followed by a
        // byte that ends it, read in one pass.
        const char* const data = text_.data();
        const std::size_t size = text_.size();
        const bool negative = c == '-';
        const std::size_t start = pos_ + (negative ? 1 : 0);
        std::size_t p = start;
        // Up to 19 digits are taken, and 9999999999999999999 still fits into 64 bits. The 19th
        // only shows that the number is too long for this path.
        std::uint64_t mag = 0;
        while (p < size && p - start < 19 && is_digit(data[p])) mag = mag * 10 + static_cast<std::uint64_t>(data[p++] - '0');
        const std::size_t digits = p - start;
        // The number must end before the window does, since its digits might go on in the next
        // piece. In every refused case pos_ is unchanged, so scan_number starts over at the first
        // character and also reports malformed ones such as "007".
        if (p < size && digits >= 1 && digits <= 18 && (data[start] != '0' || digits == 1) && data[p] != '.' &&
            data[p] != 'e' && data[p] != 'E') {
            pos_ = p;
            if (!negative || mag == 0) {
                out.kind = Number::Kind::Unsigned;
                out.u = mag;
            } else {
                out.kind = Number::Kind::Signed;
                out.i = -static_cast<std::int64_t>(mag);
            }
            return true;
        }
    }
    NumberToken tok;
    return scan_number(tok) && number_value(tok, out);
}

bool Reader::read_f32(float& out) {
    if (failed_) return false;
    const int c = skip_ws();
    if (c < 0) return fail_peek(std::string(MSG_EOF_VALUE));
    if (c != '-' && !is_digit(c)) return fail_invalid_type("f32");
    NumberToken tok;
    if (!scan_number(tok)) return false;
    // Round the text itself (not the 64-bit value) to the nearest 32-bit float.
    const std::string_view s = text_.substr(tok.begin, tok.end - tok.begin);
    float f = 0.0f;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), f);
    // A value in the 32-bit range is one in the 64-bit range: nothing more to check.
    if (res.ec == std::errc{}) {
        out = f;
        return true;
    }
    // Tells values outside the 32-bit range from those outside the 64-bit range. "1e39" becomes
    // infinity and "-1e-60" becomes -0.0, but number_value refuses "1e400".
    Number n;
    if (!number_value(tok, n)) return false;
    if (res.ec == std::errc::result_out_of_range) {
        const float mag = magnitude_of(s) > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
        f = tok.negative ? -mag : mag;
    }
    out = f;
    return true;
}

// ---------------------------------------------------------------------------
// Strings

bool Reader::parse_hex4(std::uint32_t& out) {
    // A loop, because one pull may bring fewer than the missing bytes. If the text ends first, the
    // string is unfinished and pos_ goes to the end.
    while (text_.size() - pos_ < 4 && source_ && pull()) {
    }
    if (text_.size() - pos_ < 4) {
        pos_ = text_.size();
        return fail_here(std::string(MSG_EOF_STRING));
    }
    out = 0;
    for (int k = 0; k < 4; ++k) {
        const int v = hex_value(static_cast<unsigned char>(text_[pos_++]));
        if (v < 0) return fail_here("invalid escape");
        out = out * 16 + static_cast<std::uint32_t>(v);
    }
    return true;
}

bool Reader::parse_escape(std::string& out) {
    if (!has_byte()) return fail_here(std::string(MSG_EOF_STRING));
    switch (text_[pos_++]) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case '/': out += '/'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': break;
        default: return fail_here("invalid escape");
    }
    std::uint32_t n = 0;
    if (!parse_hex4(n)) return false;
    // A low half must not come first; it is accepted only behind a high one, below.
    if (n >= 0xDC00 && n <= 0xDFFF) return fail_here("lone leading surrogate in hex escape");
    if (n < 0xD800 || n > 0xDBFF) {
        append_utf8(out, n);
        return true;
    }
    // A high surrogate: its low half must follow as a second \u escape.
    for (char expected : {'\\', 'u'}) {
        if (!has_byte()) return fail_here(std::string(MSG_EOF_STRING));
        if (text_[pos_++] != expected) return fail_here("unexpected end of hex escape");
    }
    std::uint32_t low = 0;
    if (!parse_hex4(low)) return false;
    if (low < 0xDC00 || low > 0xDFFF) return fail_here("lone leading surrogate in hex escape");
    append_utf8(out, 0x10000 + ((n - 0xD800) << 10) + (low - 0xDC00));
    return true;
}

bool Reader::parse_string(std::string& out) {
    out.clear();
    for (;;) {
        // Plain stretches are appended in one piece, and a new one starts after each escape. The
        // start is kept as an offset, since has_byte can bring in more text while the stretch is
        // being read.
        const std::size_t run = pos_;
        while (has_byte()) {
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            ++pos_;
        }
        out.append(text_.substr(run, pos_ - run));
        if (!has_byte()) return fail_here(std::string(MSG_EOF_STRING));
        const char c = text_[pos_++];
        if (c == '"') {
            if (!valid_utf8(out)) return fail_here("invalid unicode code point");
            return true;
        }
        if (c != '\\') return fail_here(std::string(MSG_CONTROL));
        if (!parse_escape(out)) return false;
    }
}

// Gives a string without escapes as a view into the text, with no copy; otherwise the decoded text
// is in scratch_. Either way the view holds only until the next read, which may move the window or
// overwrite scratch_.
bool Reader::parse_string_view(std::string_view& out) {
    const std::size_t run = pos_;
    unsigned char high = 0;  // the high bits of all bytes: 0 for ASCII
    while (has_byte()) {
        const auto c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"' || c == '\\' || c < 0x20) break;
        high |= c;
        ++pos_;
    }
    if (pos_ < text_.size() && text_[pos_] == '"') {
        out = text_.substr(run, pos_ - run);
        ++pos_;
        if ((high & 0x80) != 0 && !valid_utf8(out)) return fail_here("invalid unicode code point");
        return true;
    }
    // An escape, a control character or the end: the long way, from the start.
    pos_ = run;
    if (!parse_string(scratch_)) return false;
    out = scratch_;
    return true;
}

// Reads over a string: escapes are checked for form only, the bytes are not
// decoded.
bool Reader::skip_string() {
    for (;;) {
        while (has_byte()) {
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            ++pos_;
        }
        if (!has_byte()) return fail_here(std::string(MSG_EOF_STRING));
        const char c = text_[pos_++];
        if (c == '"') return true;
        if (c != '\\') return fail_here(std::string(MSG_CONTROL));
        if (!has_byte()) return fail_here(std::string(MSG_EOF_STRING));
        switch (text_[pos_++]) {
            case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
            case 'u': {
                std::uint32_t ignored = 0;
                if (!parse_hex4(ignored)) return false;
                break;
            }
            default: return fail_here("invalid escape");
        }
    }
}

// ---------------------------------------------------------------------------
// Scalars

bool Reader::read_bool(bool& out) {
    if (failed_) return false;
    const int c = skip_ws();
    if (c < 0) return fail_peek(std::string(MSG_EOF_VALUE));
    if (c == 't' || c == 'f') {
        ++pos_;
        if (!parse_ident(c == 't' ? "rue" : "alse")) return false;
        // Set after the whole word was checked, so a failed read leaves the caller's value as it
        // was.
        out = c == 't';
        return true;
    }
    return fail_invalid_type("a boolean");
}

bool Reader::read_string(std::string& out) {
    if (failed_) return false;
    const int c = skip_ws();
    if (c < 0) return fail_peek(std::string(MSG_EOF_VALUE));
    if (c != '"') return fail_invalid_type("a string");
    ++pos_;
    return parse_string(out);
}

bool Reader::read_string(std::string_view& out) {
    if (failed_) return false;
    const int c = skip_ws();
    if (c < 0) return fail_peek(std::string(MSG_EOF_VALUE));
    if (c != '"') return fail_invalid_type("a string");
    ++pos_;
    return parse_string_view(out);
}

bool Reader::read_unit() {
    if (failed_) return false;
    const int c = skip_ws();
    if (c < 0) return fail_peek(std::string(MSG_EOF_VALUE));
    if (c != 'n') return fail_invalid_type("unit");
    ++pos_;
    return parse_ident("ull");
}

// For optional values: false leaves the value unread for the next call. True means that a word
// starting with "n" was taken; if it was not "null", the failure is recorded and the next read
// returns false.
bool Reader::take_null() {
    if (failed_ || skip_ws() != 'n') return false;
    ++pos_;
    parse_ident("ull");
    return true;
}

// ---------------------------------------------------------------------------
// Containers

bool Reader::begin_array(std::string_view expected) {
    if (failed_) return false;
    const int c = skip_ws();
    if (c < 0) return fail_peek(std::string(MSG_EOF_VALUE));
    if (c != '[') return fail_invalid_type(expected);
    return enter();
}

// The caller starts with first = true and calls this before each element. False means either the
// closing bracket, which is left for end_array to consume, or a failure; end_array then tells the
// two apart.
bool Reader::next_element(bool& first) {
    if (failed_) return false;
    const int c = skip_ws();
    if (c < 0) return fail_peek(std::string(MSG_EOF_LIST));
    if (c == ']') return false;
    if (first) {
        first = false;
        return true;
    }
    if (c != ',') return fail_peek("expected `,` or `]`");
    ++pos_;
    const int d = skip_ws();
    // A bracket directly behind a comma is refused, so "[1,]" is an error and not a list of one.
    if (d == ']') return fail_peek("trailing comma");
    if (d < 0) return fail_peek(std::string(MSG_EOF_VALUE));
    return true;
}

bool Reader::end_array() {
    if (failed_) return false;
    const int c = skip_ws();
    if (c == ']') {
        ++pos_;
        --depth_;
        return true;
    }
    if (c < 0) return fail_peek(std::string(MSG_EOF_LIST));
    // Reached when the caller stops before the last element, as with a list of fixed length:
    // "[1,2" closed after the 1 gives "trailing characters", "[1,]" gives "trailing comma".
    if (c == ',') {
        ++pos_;
        if (skip_ws() == ']') return fail_peek("trailing comma");
    }
    return fail_peek("trailing characters");
}

bool Reader::begin_object(std::string_view expected) {
    if (failed_) return false;
    const int c = skip_ws();
    if (c < 0) return fail_peek(std::string(MSG_EOF_VALUE));
    if (c != '{') return fail_invalid_type(expected);
    return enter();
}

// Up to the opening quote of the next key (consumed); false at '}' or on failure.
bool Reader::key_start(bool& first) {
    if (failed_) return false;
    int c = skip_ws();
    if (c == '}') return false;
    if (c < 0) return fail_peek(std::string(MSG_EOF_OBJECT));
    // A comma is taken only after an earlier member. In "{,", first is still true, so the comma
    // itself is judged below and gives "key must be a string".
    if (c == ',' && !first) {
        ++pos_;
        c = skip_ws();
    } else if (first) {
        first = false;
    } else {
        return fail_peek("expected `,` or `}`");
    }
    if (c == '"') {
        ++pos_;
        return true;
    }
    // Can only follow a comma, since a brace in place of one has already returned above.
    if (c == '}') return fail_peek("trailing comma");
    if (c < 0) return fail_peek(std::string(MSG_EOF_VALUE));
    return fail_peek("key must be a string");
}

bool Reader::next_key(bool& first, std::string& key) { return key_start(first) && parse_string(key); }

// The key is a view, and the read_colon that follows may already move the window. Compare or copy
// the key before calling it.
bool Reader::next_key(bool& first, std::string_view& key) { return key_start(first) && parse_string_view(key); }

// Belongs between next_key, which stops behind the key's closing quote, and the read of the value.
bool Reader::read_colon() {
    if (failed_) return false;
    const int c = skip_ws();
    if (c == ':') {
        ++pos_;
        return true;
    }
    if (c < 0) return fail_peek(std::string(MSG_EOF_OBJECT));
    return fail_peek("expected `:`");
}

bool Reader::end_object() {
    if (failed_) return false;
    const int c = skip_ws();
    if (c == '}') {
        ++pos_;
        --depth_;
        return true;
    }
    if (c < 0) return fail_peek(std::string(MSG_EOF_OBJECT));
    if (c == ',') return fail_peek("trailing comma");
    return fail_peek("trailing characters");
}

// ---------------------------------------------------------------------------
// Reading over a value: a loop over an explicit stack of open containers, so
// that input nested arbitrarily deep needs no recursion and no depth limit.

bool Reader::skip_value() {
    if (failed_) return false;
    // Value reads one value or opens a container, Key reads a key with its colon, and AfterValue
    // decides by the innermost open container what may follow. For {"a":[1]} the steps are Value,
    // Key, Value, Value and three times AfterValue: one closes the array, one the object, and the
    // last finds the stack empty.
    enum class Step { Value, AfterValue, Key };
    KindStack open;
    Step step = Step::Value;
    for (;;) {
        switch (step) {
            case Step::Value: {
                const int c = skip_ws();
                // What follows unless a container with content opens below.
                step = Step::AfterValue;
                switch (c) {
                    case -1: return fail_peek(std::string(MSG_EOF_VALUE));
                    case 'n': ++pos_; if (!parse_ident("ull")) return false; break;
                    case 't': ++pos_; if (!parse_ident("rue")) return false; break;
                    case 'f': ++pos_; if (!parse_ident("alse")) return false; break;
                    case '"': ++pos_; if (!skip_string()) return false; break;
                    case '[':
                    case '{': {
                        ++pos_;
                        const bool object = c == '{';
                        open.push(object);
                        const int d = skip_ws();
                        // An empty container is closed at once, because the Value and Key steps
                        // would refuse its closing bracket.
                        if (d == (object ? '}' : ']')) {
                            ++pos_;
                            open.pop();
                        } else if (d < 0) {
                            return fail_peek(std::string(object ? MSG_EOF_OBJECT : MSG_EOF_LIST));
                        } else {
                            step = object ? Step::Key : Step::Value;
                        }
                        break;
                    }
                    default: {
                        if (c != '-' && !is_digit(c)) return fail_peek("expected value");
                        NumberToken tok;
                        if (!scan_number(tok)) return false;
                    }
                }
                break;
            }
            case Step::AfterValue: {
                // Nothing is open any more, so the value is complete; the text behind it is left
                // untouched.
                if (open.empty()) return true;
                const bool object = open.top();
                const char close = object ? '}' : ']';
                const int c = skip_ws();
                if (c == ',') {
                    ++pos_;
                    // Only looks at the next byte; the step chosen below reads it.
                    if (skip_ws() == close) return fail_peek("trailing comma");
                    step = object ? Step::Key : Step::Value;
                } else if (c == close) {
                    ++pos_;
                    // The step stays AfterValue: the closed container was itself a value of the
                    // one around it, which is treated next.
                    open.pop();
                } else if (c < 0) {
                    return fail_peek(std::string(object ? MSG_EOF_OBJECT : MSG_EOF_LIST));
                } else {
                    return fail_peek(object ? "expected `,` or `}`" : "expected `,` or `]`");
                }
                break;
            }
            case Step::Key: {
                const int c = skip_ws();
                if (c < 0) return fail_peek(std::string(MSG_EOF_OBJECT));
                if (c != '"') return fail_peek("key must be a string");
                ++pos_;
                if (!skip_string()) return false;
                const int d = skip_ws();
                if (d < 0) return fail_peek(std::string(MSG_EOF_OBJECT));
                if (d != ':') return fail_peek("expected `:`");
                ++pos_;
                step = Step::Value;
                break;
            }
        }
    }
}

}  // namespace quill::json
