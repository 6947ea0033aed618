#include "ui/toolkit/color.hpp"

#include "ui/toolkit/painter.hpp"
#include "util/num.hpp"

namespace quill::toolkit {

std::uint8_t corner_radius(float v) noexcept {
    return static_cast<std::uint8_t>(clamp_int(round_sat<int>(v), 0, 255));
}

Rect solid_inside(const Rect& r, std::uint8_t radius) noexcept {
    // The corner's arc leaves a square of (1 - 1/sqrt 2) of the radius in
    // each corner; half a point of smoothed edge, at most half a point where
    // the arc is drawn as chords, and a point to spare.
    const float inset = static_cast<float>(radius) * 0.29289322f + 2.0f;
    const Rect in = r.expand(-inset);
    if (!(in.max.x > in.min.x) || !(in.max.y > in.min.y)) return {in.min, in.min};
    return in;
}

}  // namespace quill::toolkit
