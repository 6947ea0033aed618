// Decimal numbers of the command line.
//
// An integer is an optional sign and one or more digits 0-9, nothing else: no blanks,
// no separators, no other bases. "+" is always allowed, "-" only for signed types.
// Leading zeros are fine; a value outside the type fails. Range checks of an option
// come after the read.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace quill {

namespace detail {

// Magnitude of the digits in s, or none when s is empty, holds a non-digit or
// exceeds limit.
constexpr std::optional<std::uint64_t> read_digits(std::string_view s,
                                                   std::uint64_t limit) noexcept {
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(ch - '0');
        if (v > (limit - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

}  // namespace detail

template <std::unsigned_integral T>
constexpr std::optional<T> read_unsigned(std::string_view s) noexcept {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto v = detail::read_digits(s, std::numeric_limits<T>::max());
    if (!v) return std::nullopt;
    return static_cast<T>(*v);
}

template <std::signed_integral T>
constexpr std::optional<T> read_signed(std::string_view s) noexcept {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    const auto v = detail::read_digits(s, negative ? max + 1 : max);
    if (!v) return std::nullopt;
    if (!negative) return static_cast<T>(*v);
    // -(max + 1) is the type's minimum; build it without overflowing.
    return *v == 0 ? T{0} : static_cast<T>(-static_cast<T>(*v - 1) - 1);
}

// A 32-bit float in the usual decimal syntax: optional sign, digits with an optional
// decimal point (at least one digit on either side) and an optional exponent ("e" or
// "E", optional sign, digits), or one of "inf", "infinity", "nan" in any letter case,
// also signed. Values too large for a float become infinite, too small ones zero.
std::optional<float> read_float(std::string_view s) noexcept;

}  // namespace quill
