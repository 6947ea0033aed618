/*
 * Rounds a float length into a byte, saturating: 300.0f gives 255, not 44.
 */
#include "ui/toolkit/color.hpp"

#include "util/num.hpp"

namespace quill::toolkit {

std::uint8_t corner_radius(float v) noexcept {
    return static_cast<std::uint8_t>(clamp_int(round_sat<int>(v), 0, 255));
}

}  // namespace quill::toolkit
