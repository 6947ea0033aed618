// The amplitude envelope (ADSR or attack-hold-decay) and the filter envelope
// (always ADSR, with a start delay) of a track voice. Coefficients once per
// block; the level once per frame.
#pragma once

#include <cmath>
#include <cstddef>

#include "engine/envelope_state.hpp"

namespace quill {

inline constexpr float ENV_FLOOR = 0.0001f;

// The block's amplitude envelope coefficients from ATK, HOLD, DEC, SUS, REL
// (each 0..127) and MODE (0..1: 1 is ADSR). An idle envelope also takes its
// hold from HOLD (127 holds until the note ends).
// `memo` keeps the coefficients between blocks.
// Thread: audio
void set_amp_envelope(EnvelopeState& env, EnvelopeMemo& memo, float atk, float hold, float dec,
                      float sus, float rel, float mode, float rate) noexcept;
// The same without a memo.
// Thread: audio
void set_amp_envelope(EnvelopeState& env, float atk, float hold, float dec, float sus, float rel,
                      float mode, float rate) noexcept;

// Advances the amplitude envelope one frame and returns its new level.
// Thread: audio
inline float amp_envelope_tick(EnvelopeState& env) noexcept {
    switch (env.stage) {
        case ENV_ATTACK:
            env.level += env.attack_step;
            if (env.level >= 1.0f) {
                env.level = 1.0f;
                env.stage = env.adsr ? ENV_DECAY : ENV_HOLD;
            }
            break;
        case ENV_HOLD:
            if (env.adsr) {
                env.stage = ENV_DECAY;
            } else if (!env.hold_forever) {
                env.hold_left -= 1.0f;
                if (!(env.hold_left > 0.0f)) env.stage = ENV_DECAY;
            }
            break;
        case ENV_DECAY:
            if (env.adsr) {
                env.level = (env.level - env.sustain) * env.decay_coef + env.sustain;
                if (std::fabs(env.level - env.sustain) < ENV_FLOOR) {
                    env.level = env.sustain;
                    env.stage = ENV_SUSTAIN;
                }
            } else {
                env.level *= env.decay_coef;
                if (env.level < ENV_FLOOR) {
                    env.level = 0.0f;
                    env.stage = ENV_IDLE;
                }
            }
            break;
        case ENV_SUSTAIN: env.level = env.sustain; break;
        case ENV_RELEASE:
            env.level *= env.release_coef;
            if (env.level < ENV_FLOOR) {
                env.level = 0.0f;
                env.stage = ENV_IDLE;
            }
            break;
        default: break;
    }
    return env.level;
}

// Advances the envelope `frames` frames, frame by frame exactly as
// amp_envelope_tick does; with `levels` given, each frame's new level is
// written there.
// Thread: audio
void advance_envelope(EnvelopeState& env, std::size_t frames, float* levels) noexcept;

// The filter envelope's values for one block (modulation included).
struct FilterEnvValues {
    float atk = 0.0f, dec = 64.0f, sus = 0.0f, rel = 64.0f;
};

// Sets the filter envelope's coefficients and advances it one block of
// `frames` frames, starting a pending trig once its delay has run out.
// `memo` keeps the coefficients between blocks.
// Thread: audio
void run_filter_envelope(EnvelopeState& env, EnvelopeMemo& memo, float& delay_left, bool& pending, float atk,
                         float dec, float sus, float rel, float rate, std::size_t frames) noexcept;
inline void run_filter_envelope(EnvelopeState& env, EnvelopeMemo& memo, float& delay_left, bool& pending,
                                const FilterEnvValues& v, float rate, std::size_t frames) noexcept {
    run_filter_envelope(env, memo, delay_left, pending, v.atk, v.dec, v.sus, v.rel, rate, frames);
}

// The envelope time law in seconds for v in 0..127 (0.5 ms .. 10 s).
// Thread: any (lock-free)
float envelope_time(float v) noexcept;

}  // namespace quill
