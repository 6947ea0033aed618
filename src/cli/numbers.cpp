/*
 * Reads float text in stages: the sign comes off, the special words are matched, and the rest must
 * pass a strict syntax check before std::from_chars converts it. If the conversion reports a value
 * out of range, the digits are looked at again to choose between infinity and zero. The sign goes
 * back on last.
 */
#include "cli/numbers.hpp"

#include <charconv>
#include <cmath>

#include "cli/unicode_text.hpp"

namespace quill {
namespace {

std::size_t count_digits(std::string_view s, std::size_t from) noexcept {
    std::size_t n = 0;
    while (from + n < s.size() && s[from + n] >= '0' && s[from + n] <= '9') ++n;
    return n;
}

// Refuses a second sign too: "--1" arrives here as "-1", which from_chars alone would accept.
bool is_decimal_float(std::string_view s) noexcept {
    std::size_t i = 0;
    const std::size_t int_digits = count_digits(s, i);
    i += int_digits;
    std::size_t frac_digits = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        frac_digits = count_digits(s, i);
        i += frac_digits;
    }
    // "5." and ".5" pass, while "." and "e5" have no digit in front of the exponent and fail.
    if (int_digits + frac_digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const std::size_t exp_digits = count_digits(s, i);
        if (exp_digits == 0) return false;
        i += exp_digits;
    }
    return i == s.size();
}


// Decimal position of the first non-zero digit of a well-formed, non-zero decimal
// float text, plus its exponent (saturated): above 0 for values of 1 and more.
long long decimal_magnitude(std::string_view s) noexcept {
    long long mag = 0;
    std::size_t i = 0;
    const std::size_t int_digits = count_digits(s, 0);
    std::size_t lead = 0;
    while (lead < int_digits && s[lead] == '0') ++lead;
    // "00123.4" has five integer digits, two of them leading zeros, so mag is 3; "0.001" takes the
    // other branch and gets -2.
    if (lead < int_digits) {
        mag = static_cast<long long>(int_digits - lead);
    } else {
        i = int_digits;
        if (i < s.size() && s[i] == '.') ++i;
        long long zeros = 0;
        while (i < s.size() && s[i] == '0') ++zeros, ++i;
        mag = -zeros;
    }
    const std::size_t e = s.find_first_of("eE");
    if (e != std::string_view::npos) {
        std::string_view x = s.substr(e + 1);
        bool neg = false;
        if (!x.empty() && (x.front() == '+' || x.front() == '-')) {
            neg = x.front() == '-';
            x.remove_prefix(1);
        }
        long long ev = 0;
        // Once ev reaches 1,000,000,000 further digits are ignored, so a very long exponent cannot
        // overflow it.
        for (char ch : x) ev = ev < 1'000'000'000 ? ev * 10 + (ch - '0') : ev;
        mag += neg ? -ev : ev;
    }
    return mag;
}

}  // namespace

std::optional<float> read_float(std::string_view s) noexcept {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (equals_ignore_ascii_case(s, "inf") || equals_ignore_ascii_case(s, "infinity"))
        return negative ? -INFINITY : INFINITY;
    if (equals_ignore_ascii_case(s, "nan")) return negative ? -NAN : NAN;
    if (!is_decimal_float(s)) return std::nullopt;

    float v = 0.0f;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // Past the float range on one side or the other: the decimal magnitude tells which.
        v = decimal_magnitude(s) > 0 ? INFINITY : 0.0f;
    } else if (ec != std::errc{} || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return negative ? -v : v;
}

}  // namespace quill
