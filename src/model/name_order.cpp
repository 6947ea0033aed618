/*
 * Orders two names by the number before their first dash, then by their bytes.
 */
#include "model/name_order.hpp"

#include "model/plain_number.hpp"

#include <cstdint>
#include <limits>

namespace quill {

namespace {

std::uint32_t leading_number(std::string_view name) {
    // Without a dash, find gives npos and substr takes the whole name, so "12" reads as 12.
    const std::string_view prefix = name.substr(0, name.find('-'));
    return parse_plain_unsigned<std::uint32_t>(prefix).value_or(std::numeric_limits<std::uint32_t>::max());
}

}  // namespace

bool name_number_less(std::string_view a, std::string_view b) {
    const std::uint32_t na = leading_number(a);
    const std::uint32_t nb = leading_number(b);
    if (na != nb) return na < nb;
    return a < b;  // string_view compares bytes as unsigned char
}

}  // namespace quill
