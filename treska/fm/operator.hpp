// One operator of the six-operator voice: a sine at a 32-bit phase,
// phase-modulated by a bus or the feedback signal, whose amplitude steps
// linearly across the block towards its target.
#pragma once

#include <cstdint>

#include "treska/utils/interpolate.hpp"

namespace quill::treska {

struct FmOperator {
    std::uint32_t phase = 0;
    float amplitude = 0.0f;
};

// The per-block settings of one operator while it renders.
struct FmOperatorRun {
    std::uint32_t increment = 0;  // phase per sample
    float amplitude_step = 0.0f;  // added to the amplitude after each sample
};

// One sample of an operator under modulation `pm` (cycles).
inline float fm_operator_sample(FmOperator& op, const FmOperatorRun& run, float pm) noexcept {
    op.phase += run.increment;
    const float y = sine_pm(op.phase, pm) * op.amplitude;
    op.amplitude += run.amplitude_step;
    return y;
}

}  // namespace quill::treska
