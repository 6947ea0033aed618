// Topology-preserving state-variable and one-pole filters with their cheap
// tangent approximations.
#pragma once

namespace quill::treska {

enum class FrequencyApprox { Dirty, Fast, Accurate };

// Filter coefficient g ~ tan(pi f) for a cutoff f in cycles per sample (f < 0.5).
inline float tan_approx(float f, FrequencyApprox accuracy) noexcept {
    switch (accuracy) {
    case FrequencyApprox::Dirty:
        return (3.1415927f + 11.583946f * f * f) * f;
    case FrequencyApprox::Fast: {
        const float f2 = f * f;
        return (3.1415927f + f2 * (10.1080475f + 55.787395f * f2)) * f;
    }
    case FrequencyApprox::Accurate:
        break;
    }
    const float h = f * f;
    return (3.1415927f +
            h * (10.335366f + h * (40.8207f + h * (161.20534f + h * (86.46206f + 2799.8843f * h))))) *
           f;
}

struct SvfOutputs {
    float low, band, high;
};

struct Svf {
    float g = 0.0f;
    float r = 0.0f;  // damping, 1 / Q
    float h = 0.0f;  // normaliser
    float state_1 = 0.0f;
    float state_2 = 0.0f;

    void set_f_q(float f, float resonance, FrequencyApprox accuracy) noexcept {
        g = tan_approx(f, accuracy);
        r = 1.0f / resonance;
        h = 1.0f / (1.0f + r * g + g * g);
    }

    SvfOutputs process(float x) noexcept {
        const float high = (x - r * state_1 - g * state_1 - state_2) * h;
        const float band = g * high + state_1;
        state_1 = g * high + band;
        const float low = g * band + state_2;
        state_2 = g * band + low;
        return {low, band, high};
    }
};

// The coefficients several models give their filters at rest: a cutoff of
// 0.01 cycle per sample (dirty approximation) with a resonance of 100.
inline constexpr Svf SVF_AT_REST = {0.03142751f, 0.01f, 0.9986998f, 0.0f, 0.0f};

struct OnePoleOutputs {
    float low, high;
};

struct OnePole {
    float g = 0.0f;
    float gi = 1.0f;
    float state = 0.0f;

    void set_f(float f, FrequencyApprox accuracy) noexcept {
        g = tan_approx(f, accuracy);
        gi = 1.0f / (1.0f + g);
    }

    OnePoleOutputs process(float x) noexcept {
        const float low = (g * x + state) * gi;
        const float high = x - low;
        state = g * high + low;
        return {low, high};
    }
};

}  // namespace quill::treska
