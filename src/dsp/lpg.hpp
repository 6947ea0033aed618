// The output stage behind a synthesis voice: a low-pass gate, or a soft
// limiter for channels whose gain is negative.
//
// The gate is a two-pole state-variable low-pass (damping 2.5) whose input is
// scaled by a gain that ramps linearly across the block; some of the dry
// signal can bleed past the filter. A negative channel gain first drives the
// block into a soft limiter with a slowly falling level, after which the gain
// counts as 1.
#pragma once

#include <span>

namespace quill {

// One channel's gate state; a synthesis voice keeps one for out and one for aux.
struct LpgState {
    float gain = 0.0f;  // gain reached at the end of the last block
    float g = 0.0f;     // filter coefficient
    float r = 2.5f;     // damping
    float h = 0.0f;     // normaliser
    float s1 = 0.0f;
    float s2 = 0.0f;
    float peak = 0.5f;  // limiter level
};

// Processes `block` in place. `gain` is the channel gain (negative: limiter
// with drive -gain), `level` the gate's target gain, `frequency` the gate's
// cutoff in cycles per sample, `hf_bleed` the share of unfiltered signal.
// With `bypass` set the block is only multiplied by the channel gain.
// Thread: audio
void lpg_process(LpgState& state, float gain, bool bypass, float level, float frequency,
                 float hf_bleed, std::span<float> block) noexcept;

}  // namespace quill
