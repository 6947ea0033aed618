// The amplitude envelope (ADSR or attack-hold-decay) and the filter envelope
// (always ADSR, with a start delay) of a track voice. Coefficients once per
// block; the level once per frame.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/envelope_state.hpp"

namespace quill {

inline constexpr float ENV_FLOOR = 0.0001f;

namespace envelope_detail {

inline std::uint32_t bits(float x) noexcept { return std::bit_cast<std::uint32_t>(x); }

// Whether the block's coefficients are the last block's: then they are set
// from the memo. The inputs are compared one by one as they come: values
// written one at a time and read back as a vector would wait on the stores.
inline bool same_as_last(EnvelopeState& env, const EnvelopeMemo& memo, std::uint32_t i0, std::uint32_t i1,
                         std::uint32_t i2, std::uint32_t i3, std::uint32_t i4, std::uint32_t i5,
                         std::uint32_t i6) noexcept {
    const EnvelopeMemo::Last& last = memo.last;
    if (!last.valid || last.inputs[0] != i0 || last.inputs[1] != i1 || last.inputs[2] != i2 ||
        last.inputs[3] != i3 || last.inputs[4] != i4 || last.inputs[5] != i5 || last.inputs[6] != i6)
        return false;
    env.attack_step = last.attack_step;
    env.decay_coef = last.decay_coef;
    env.release_coef = last.release_coef;
    env.sustain = last.sustain;
    env.adsr = last.adsr;
    return true;
}

// set_amp_envelope and run_filter_envelope the long way: the coefficients
// worked out (from the memo's single values) and kept as the last block's.
void set_amp_coefficients(EnvelopeState& env, EnvelopeMemo& memo, float atk, float hold, float dec, float sus,
                          float rel, float mode, float rate) noexcept;
void run_filter_envelope_anew(EnvelopeState& env, EnvelopeMemo& memo, float& delay_left, bool& pending, float atk,
                              float dec, float sus, float rel, float rate, std::size_t frames) noexcept;

}  // namespace envelope_detail

// The block's amplitude envelope coefficients from ATK, HOLD, DEC, SUS, REL
// (each 0..127) and MODE (0..1: 1 is ADSR). An idle envelope also takes its
// hold from HOLD (127 holds until the note ends).
// `memo` keeps the coefficients between blocks; the values of the last block
// again give its coefficients without a call.
// Thread: audio
inline void set_amp_envelope(EnvelopeState& env, EnvelopeMemo& memo, float atk, float hold, float dec,
                             float sus, float rel, float mode, float rate) noexcept {
    using envelope_detail::bits;
    // An idle envelope also takes its hold: the long way.
    if (env.stage != ENV_IDLE && envelope_detail::same_as_last(env, memo, bits(atk), bits(hold), bits(dec),
                                                               bits(sus), bits(rel), bits(mode), bits(rate)))
        return;
    envelope_detail::set_amp_coefficients(env, memo, atk, hold, dec, sus, rel, mode, rate);
}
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
// `memo` keeps the coefficients between blocks; with no start pending, the
// values of the last block again give its coefficients without a call.
// Thread: audio
inline void run_filter_envelope(EnvelopeState& env, EnvelopeMemo& memo, float& delay_left, bool& pending,
                                float atk, float dec, float sus, float rel, float rate, std::size_t frames) noexcept {
    using envelope_detail::bits;
    if (pending || !envelope_detail::same_as_last(env, memo, bits(atk), bits(dec), bits(sus), bits(rel), bits(rate), 0, 0)) {
        envelope_detail::run_filter_envelope_anew(env, memo, delay_left, pending, atk, dec, sus, rel, rate, frames);
        return;
    }
    if (env.stage == ENV_IDLE) {
        // An idle envelope keeps its level.
        env.hold_forever = 0;
        env.hold_left = 0.0f;
        return;
    }
    advance_envelope(env, frames, nullptr);
}
inline void run_filter_envelope(EnvelopeState& env, EnvelopeMemo& memo, float& delay_left, bool& pending,
                                const FilterEnvValues& v, float rate, std::size_t frames) noexcept {
    run_filter_envelope(env, memo, delay_left, pending, v.atk, v.dec, v.sus, v.rel, rate, frames);
}

// The envelope time law in seconds for v in 0..127 (0.5 ms .. 10 s).
// Thread: any (lock-free)
float envelope_time(float v) noexcept;

}  // namespace quill
