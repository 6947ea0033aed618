// Project edits given on the command line, shared by the offline renderer and the
// windowed start-up.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/pattern_setup.hpp"

namespace quill {

// The name a sample slot takes from a file given on the command line: the file
// name without its last extension. A name whose only dot is its first character
// (".kick") and ".." stay whole; a path without a file name ("dir/") gives "".
std::string sample_name_of_file(std::string_view file);

// The Euclid generator of --euc P1,P2,R1,R2,T,OP, switched on: each number taken
// as its low 8 bits, the pulse counts at most 128 and the operator at most 3.
Euclid cli_euclid(const std::array<std::int32_t, 6>& numbers) noexcept;

}  // namespace quill
