// Strict UTF-8 checks shared by the JSON reader and writer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quill::json {

// Length of the well-formed UTF-8 sequence that starts at text[i], or 0 when
// the bytes there are not one (overlong forms, surrogates and code points past
// U+10FFFF are rejected).
std::size_t utf8_sequence_length(std::string_view text, std::size_t i) noexcept;

// True when the whole text is well-formed UTF-8.
bool valid_utf8(std::string_view text) noexcept;

// Appends the UTF-8 encoding of a code point (at most U+10FFFF, no surrogate).
void append_utf8(std::string& out, char32_t code_point);

}  // namespace quill::json
