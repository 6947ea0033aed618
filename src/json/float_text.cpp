#include "json/float_text.hpp"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace quill::json {
namespace {

// Lays out the shortest digits of a finite value. `sci` is the text that
// std::to_chars gives in scientific form ("-1.2345e+02").
void layout(std::string& out, std::string_view sci, int plain_lo, int plain_hi, bool exponent_plus) {
    std::size_t i = 0;
    if (sci[i] == '-') {
        out += '-';
        ++i;
    }
    std::string digits;
    while (i < sci.size() && sci[i] != 'e') {
        if (sci[i] != '.') digits += sci[i];
        ++i;
    }
    assert(i < sci.size() && "scientific form has an exponent");
    const int exp = std::atoi(std::string(sci.substr(i + 1)).c_str());

    if (digits == "0") {
        out += "0.0";
        return;
    }
    const int n = static_cast<int>(digits.size());
    if (exp >= plain_lo && exp <= plain_hi) {
        if (exp >= 0) {
            // Integer part: the first exp + 1 digits, padded with zeros.
            for (int k = 0; k <= exp; ++k) out += k < n ? digits[k] : '0';
            out += '.';
            if (exp + 1 < n)
                out.append(digits, exp + 1, std::string::npos);
            else
                out += '0';
        } else {
            out += "0.";
            out.append(static_cast<std::size_t>(-exp - 1), '0');
            out += digits;
        }
        return;
    }
    out += digits[0];
    if (n > 1) {
        out += '.';
        out.append(digits, 1, std::string::npos);
    }
    out += 'e';
    if (exp < 0)
        out += '-';
    else if (exponent_plus)
        out += '+';
    out += std::to_string(exp < 0 ? -exp : exp);
}

template <typename F>
void append_float(std::string& out, F value, int plain_lo, int plain_hi, bool exponent_plus = true) {
    assert(std::isfinite(value) && "non-finite values are the caller's case");
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    layout(out, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), plain_lo, plain_hi, exponent_plus);
}

}  // namespace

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
