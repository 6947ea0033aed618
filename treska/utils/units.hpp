// Small shared shaping helpers: the soft clipper, the smoothing step, the
// per-block parameter ramp and the band-limited step corrections.
#pragma once

#include <cstddef>

namespace quill::treska {

// Rational soft clipper: unity slope at 0, exactly +-1 from |x| = 3 on.
inline float soft_clip(float x) noexcept {
    if (x < -3.0f) return -1.0f;
    if (x > 3.0f) return 1.0f;
    return x * (27.0f + x * x) / (27.0f + 9.0f * x * x);
}

// The smoothing step used for parameters and envelopes.
inline void one_pole(float& value, float target, float coefficient) noexcept {
    value += (target - value) * coefficient;
}

// Ramps a stored parameter linearly to a new value across one block. The
// first call of `next` already moves; the stored value holds the new value
// once the ramp is built, and the running value reaches it on the last sample.
class ParameterInterpolator {
public:
    ParameterInterpolator(float& stored, float target, std::size_t size) noexcept
        : value_(stored),
          increment_(size == 0 ? 0.0f : (target - stored) / static_cast<float>(size)) {
        stored = target;
    }

    float next() noexcept {
        value_ += increment_;
        return value_;
    }

    float value() const noexcept { return value_; }
    float increment() const noexcept { return increment_; }

private:
    float value_;
    float increment_;
};

// Corrections for a unit step that happened a fraction t of a sample before
// the current sample: one part for this sample, one for the next.
inline float this_blep_sample(float t) noexcept { return 0.5f * t * t; }
inline float next_blep_sample(float t) noexcept {
    const float u = 1.0f - t;
    return -0.5f * u * u;
}

// The same for a unit step in slope (a kink).
inline float integrated_blep_polynomial(float x) noexcept {
    const float x2 = x * x;
    return 0.1875f - x + 1.5f * x2 - x2 * x2;
}
inline float this_integrated_blep_sample(float t) noexcept {
    return integrated_blep_polynomial((1.0f - t) * 0.5f);
}
inline float next_integrated_blep_sample(float t) noexcept {
    return integrated_blep_polynomial(t * 0.5f);
}

}  // namespace quill::treska
