// The order of folder and file names in the samples browser.
#pragma once

#include <string_view>

namespace quill {

// Numbered names first, by the number before the first "-" (an unsigned 32-bit
// decimal, one leading "+" allowed); names without a readable number count as
// the largest number. Equal numbers fall back to byte order, a prefix first.
// So 01-Kick < 2-Snare < 10-Hat < Bass < bass.
bool name_number_less(std::string_view a, std::string_view b);

}  // namespace quill
