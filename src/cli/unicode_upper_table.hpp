// The upper-case mappings that give more than one character (the sharp s gives
// "SS", the fi ligature "FI", Greek letters with iota subscript two letters).
#pragma once

#include <string_view>

namespace quill {

// The upper case of `c` when it is more than one character; empty otherwise.
std::u32string_view special_upper_case(char32_t c) noexcept;

}  // namespace quill
