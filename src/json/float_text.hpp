// Shortest round-trip texts of floating-point numbers.
//
// The digits are the fewest that read back to the same value. Values whose
// decimal exponent lies in the plain range are written as "120.0", "0.1",
// "0.000001"; all others as "1e+13", "1.5e-7". Zero is "0.0" ("-0.0" when
// negative). Callers handle non-finite values themselves.
#pragma once

#include <cstddef>
#include <string>

namespace quill::json {

// 32-bit floats: plain notation for decimal exponents -6..12.
void append_f32(std::string& out, float value);
// The same text written at `out`, which has room for F32_TEXT_MAX
// characters; returns its end.
inline constexpr std::size_t F32_TEXT_MAX = 32;
char* write_f32(char* out, float value);
// The same digits laid out for another notation: plain for decimal exponents
// plain_lo..plain_hi, else the exponent form, with or without "+" before a
// positive exponent ("1e+16" or "1e16").
struct FloatLayout {
    int plain_lo;
    int plain_hi;
    bool exponent_plus;
};
void append_f32(std::string& out, float value, const FloatLayout& layout);
// 64-bit floats (the numbers quoted in error messages): plain for -5..15.
void append_f64(std::string& out, double value);

std::string format_f32(float value);
std::string format_f64(double value);

}  // namespace quill::json
