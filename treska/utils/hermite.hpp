// The four-point Hermite curve shared by the table and delay-line reads.
#pragma once

namespace quill::treska {

// Four-point Hermite curve through x0 (t = 0) and x1 (t = 1), with the
// outer neighbours xm1 and x2.
inline float hermite(float xm1, float x0, float x1, float x2, float t) noexcept {
    const float c = (x1 - xm1) * 0.5f;
    const float v = x0 - x1;
    const float w = c + v;
    const float a = w + v + (x2 - x0) * 0.5f;
    return ((a * t - (w + a)) * t + c) * t + x0;
}

}  // namespace quill::treska
