// The usage text shown for -h/--help and after a command-line error.
#pragma once

#include <string_view>

namespace quill {

// One entry per option in the order of the option table; UTF-8, no final line break.
extern const std::string_view USAGE_TEXT;

}  // namespace quill
