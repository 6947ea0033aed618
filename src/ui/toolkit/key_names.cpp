/*
 * Swaps a caller's text for the equal static entry, which outlives it.
 */
#include "ui/toolkit/key_names.hpp"

namespace quill::toolkit {

std::string_view find_key_name(std::string_view name) noexcept {
    for (const std::string_view k : KEY_NAMES)
        if (k == name) return k;
    return {};
}

}  // namespace quill::toolkit
