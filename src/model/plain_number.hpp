// Reading the plain decimal numbers that file names carry.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace quill {

// One optional leading "+", then one or more ASCII digits, the value fitting in
// T. Anything else (a sign "-", a lone "+", spaces, other characters, an
// overflow) gives nothing.
template <typename T = std::uint64_t>
constexpr std::optional<T> parse_plain_unsigned(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    T value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<T>(c - '0');
        if (value > (std::numeric_limits<T>::max() - digit) / 10) return std::nullopt;
        value = static_cast<T>(value * 10 + digit);
    }
    return value;
}

}  // namespace quill
