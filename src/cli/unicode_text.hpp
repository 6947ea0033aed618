// Unicode helpers for command-line values and device texts: trimming of Unicode
// white space, Unicode lower and upper case. Validation lives in util/utf8.hpp.
#pragma once

#include <string>
#include <string_view>

namespace quill {

// True for the characters the Unicode standard gives the White_Space property.
bool is_unicode_white_space(char32_t c) noexcept;

// s without Unicode white space at either end. s must be valid UTF-8.
std::string_view trim_unicode(std::string_view s) noexcept;

// Unicode lower case of s (full mapping of U+0130, final sigma, simple mapping
// otherwise). s must be valid UTF-8.
std::string to_lower_unicode(std::string_view s);

// Unicode full upper case of s: the characters whose capital is several
// characters become those ("ß" gives "SS", "ﬁ" gives "FI"), every other takes
// its simple mapping. Invalid sequences read as U+FFFD.
std::string to_upper_unicode(std::string_view s);

// s with the ASCII letters a-z turned to A-Z; every other byte unchanged.
std::string to_upper_ascii(std::string_view s);

// Case-insensitive comparison of ASCII letters; other bytes compare exactly.
bool equals_ignore_ascii_case(std::string_view a, std::string_view b) noexcept;

}  // namespace quill
