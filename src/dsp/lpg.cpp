/*
 * Shapes one block in place at the end of a voice. A negative gain sends it through limit() first;
 * bypass then ends the work with a plain multiply, otherwise the gain ramp and filter run sample
 * by sample. LpgState carries level, gain and filter memory between blocks, so a channel's blocks
 * must come in order with the same state.
 */
#include "dsp/lpg.hpp"

#include <cmath>
#include <cstddef>

namespace quill {
namespace {

// Filter states below this are inaudible; clearing them keeps a silent gate
// out of subnormal arithmetic even on a thread without flush-to-zero.
constexpr float STATE_FLOOR = 1e-30f;

void limit(LpgState& state, float drive, std::span<float> block) noexcept {
    for (float& x : block) {
        const float s = x * drive;
        const float e = std::fabs(s) - state.peak;
        if (e > 0.0f) {
            state.peak += 0.05f;
        } else {
            state.peak += e * 0.00002f;
        }
        // The level divides only above 1: s = 2 at peak 2 gives 0.8, s = 0.5 at peak 0.5 gives
        // 0.4.
        x = (state.peak > 1.0f ? s / state.peak : s) * 0.8f;
    }
}

}  // namespace

void lpg_process(LpgState& state, float gain, bool bypass, float level, float frequency,
                 float hf_bleed, std::span<float> block) noexcept {
    if (gain < 0.0f) {
        limit(state, -gain, block);
        gain = 1.0f;
    }
    if (bypass) {
        for (float& x : block) x *= gain;
        return;
    }
    const float target = level * gain;
    const float step = block.empty() ? 0.0f : (target - state.gain) / static_cast<float>(block.size());
    // Close to tan(pi * frequency): 0.1 gives about 0.3257 against 0.3249.
    state.g = frequency * (3.1415927f + 11.583946f * frequency * frequency);
    state.r = 2.5f;
    state.h = 1.0f / (1.0f + state.r * state.g + state.g * state.g);
    const float g = state.g, r = state.r, h = state.h;
    float current = state.gain;
    float s1 = state.s1, s2 = state.s2;
    for (float& x : block) {
        current += step;
        const float s = x * current;
        const float hp = (s - (r + g) * s1 - s2) * h;
        const float u = hp * g;
        const float bp = s1 + u;
        s1 = bp + u;
        const float v = bp * g;
        const float lp = s2 + v;
        s2 = lp + v;
        x = lp + (s - lp) * hf_bleed;
    }
    // Storing target, not current, keeps the ramp's rounding out of the next block.
    state.gain = target;
    state.s1 = std::fabs(s1) < STATE_FLOOR ? 0.0f : s1;
    state.s2 = std::fabs(s2) < STATE_FLOOR ? 0.0f : s2;
}

}  // namespace quill
