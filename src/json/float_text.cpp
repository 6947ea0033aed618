/*
 * Writes finite floating-point values with the fewest digits that read back to the same value.
 * std::to_chars supplies these digits in scientific form, and layout only rearranges them into
 * plain or exponent notation. The public functions differ in value type, in the range of exponents
 * shown plainly, and in whether they append to a string or fill the caller's buffer.
 */
#include "json/float_text.hpp"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

namespace quill::json {
namespace {

// Holds the scientific form, at most 24 characters for a double, and also the finished text. A
// wider plain range adds zeros, so a FloatLayout must keep the text within this size.
constexpr std::size_t TEXT_MAX = 64;

// Lays out the shortest digits of a finite value at `out`. `sci` is the text
// that std::to_chars gives in scientific form ("-1.2345e+02"). Returns the end.
char* layout(char* out, const char* sci, const char* sci_end, int plain_lo, int plain_hi, bool exponent_plus) {
    const char* s = sci;
    if (*s == '-') {
        *out++ = '-';
        ++s;
    }
    // The digits without sign and point: "-1.2345e+02" leaves "12345", n = 5 and exp = 2.
    char digits[TEXT_MAX];
    int n = 0;
    while (s < sci_end && *s != 'e') {
        if (*s != '.') digits[n++] = *s;
        ++s;
    }
    assert(s < sci_end && "scientific form has an exponent");
    // std::from_chars accepts "-" but no "+", so a plus sign is stepped over first.
    int exp = 0;
    (void)std::from_chars(s + 1 + (s[1] == '+' ? 1 : 0), sci_end, exp);

    // The sign is already written, so negative zero comes out as "-0.0".
    if (n == 1 && digits[0] == '0') {
        std::memcpy(out, "0.0", 3);
        return out + 3;
    }
    if (exp >= plain_lo && exp <= plain_hi) {
        if (exp >= 0) {
            // Integer part: the first exp + 1 digits, padded with zeros.
            for (int k = 0; k <= exp; ++k) *out++ = k < n ? digits[k] : '0';
            *out++ = '.';
            // Digits left over go behind the point: "12345" with exp 2 gives "123.45". With none
            // left a zero follows: "12" with exp 3 gives "1200.0".
            if (exp + 1 < n) {
                std::memcpy(out, digits + exp + 1, static_cast<std::size_t>(n - exp - 1));
                out += n - exp - 1;
            } else {
                *out++ = '0';
            }
        } else {
            *out++ = '0';
            *out++ = '.';
            // The first digit stands at decimal place -exp: "15" with exp -3 gets two zeros and
            // becomes "0.0015".
            for (int k = 0; k < -exp - 1; ++k) *out++ = '0';
            std::memcpy(out, digits, static_cast<std::size_t>(n));
            out += n;
        }
        return out;
    }
    *out++ = digits[0];
    if (n > 1) {
        *out++ = '.';
        std::memcpy(out, digits + 1, static_cast<std::size_t>(n - 1));
        out += n - 1;
    }
    *out++ = 'e';
    if (exp < 0)
        *out++ = '-';
    else if (exponent_plus)
        *out++ = '+';
    // Written without padding, so the "e-07" of the scientific form becomes "e-7".
    return std::to_chars(out, out + 8, exp < 0 ? -exp : exp).ptr;
}

template <typename F>
char* write_float(char* out, F value, int plain_lo, int plain_hi, bool exponent_plus = true) {
    assert(std::isfinite(value) && "non-finite values are the caller's case");
    char sci[TEXT_MAX];
    const auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    return layout(out, sci, res.ptr, plain_lo, plain_hi, exponent_plus);
}

template <typename F>
void append_float(std::string& out, F value, int plain_lo, int plain_hi, bool exponent_plus = true) {
    char buf[TEXT_MAX];
    out.append(buf, write_float(buf, value, plain_lo, plain_hi, exponent_plus));
}

}  // namespace

// At most 17 characters with this range: a sign, "0.", five zeros and nine digits.
char* write_f32(char* out, float value) { return write_float(out, value, -6, 12); }

void append_f32(std::string& out, float value) { append_float(out, value, -6, 12); }
void append_f64(std::string& out, double value) { append_float(out, value, -5, 15); }

void append_f32(std::string& out, float value, const FloatLayout& layout) {
    append_float(out, value, layout.plain_lo, layout.plain_hi, layout.exponent_plus);
}

std::string format_f32(float value) {
    std::string s;
    append_f32(s, value);
    return s;
}

std::string format_f64(double value) {
    std::string s;
    append_f64(s, value);
    return s;
}

}  // namespace quill::json
