// The three built-in six-operator banks, one per model ("6OP A", "6OP B",
// "6OP C"), in the packed layout that `unpack_fm_patch` reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "treska/fm/patch.hpp"

namespace quill::treska {

inline constexpr std::size_t FM_BANK_COUNT = 3;

extern const std::array<std::array<std::uint8_t, FM_PACKED_BANK_SIZE>, FM_BANK_COUNT> FM_BANKS;

}  // namespace quill::treska
