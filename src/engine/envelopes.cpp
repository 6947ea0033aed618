/*
 * Works out envelope coefficients once per block and moves envelope levels forward frame by frame.
 * Both setters first check the sample rate, then take each coefficient from the memo, and finally
 * store the whole set so that the inline callers can skip this work when the inputs repeat. The
 * coefficients must be set before the envelope is advanced, because advancing reads only the
 * state. The stage in that state decides how the level moves, and one call may pass through
 * several stages. The filter envelope shares the state record and frame step of the amplitude
 * envelope, but runs in ADSR mode and may wait for a delayed start.
 */
#include "engine/envelopes.hpp"

#include <algorithm>
#include <bit>

#include "dsp/freq_law.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

constexpr float FALL = -6.9f;  // a fall to 1/1000 over the time

// The factor per frame. For 0.1 s at 48000 it is exp(-6.9 / 4800), about 0.99856, and 4800 such
// steps leave about 0.001 of the level. From 1 down to ENV_FLOOR takes about a third longer than
// the nominal time.
float fall_coef(float seconds, float rate) noexcept { return std::exp(FALL / (seconds * rate)); }

float attack_step(float atk, float rate) noexcept {
    // An attack that rounds to 0 gets a step of 1 and reaches the top in a single frame. Otherwise
    // the step spreads the rise over the time: 2 ms at 48000 is 96 frames, so 1/96 each.
    return round_float(atk) == 0.0f ? 1.0f : 1.0f / (envelope_time(atk) * rate);
}

// Forgets every kept coefficient when the rate is not the one they were
// computed for.
void check_rate(EnvelopeMemo& memo, float rate) noexcept {
    const auto bits = std::bit_cast<std::uint32_t>(rate);
    if (bits == memo.rate_bits) return;
    // The single memos are looked up by parameter value alone, so none may outlive its rate.
    // Replacing the whole record also clears last.valid.
    memo = EnvelopeMemo{};
    memo.rate_bits = bits;
}

void fill(float* levels, std::size_t from, std::size_t to, float level) noexcept {
    // Callers that need only the final state pass a null pointer, and then nothing is written.
    if (levels) std::fill(levels + from, levels + to, level);
}

// Multiplies the level by `coef` frame by frame from `i`; once it falls below
// the floor it is 0 and the envelope moves to `next`. Returns the frame after
// the last one written.
std::size_t fall_to_zero(EnvelopeState& env, float* levels, std::size_t i, std::size_t frames, float coef,
                         decltype(EnvelopeState::stage) next) noexcept {
    float level = env.level;
    for (; i < frames; ++i) {
        level *= coef;
        // Multiplying alone would approach 0 without a definite end, so the floor ends the stage.
        // The frame that crosses it is written as 0 and counted, and the caller carries on with
        // the new stage from the next one.
        if (level < ENV_FLOOR) {
            level = 0.0f;
            env.stage = next;
            if (levels) levels[i] = level;
            ++i;
            break;
        }
        if (levels) levels[i] = level;
    }
    env.level = level;
    return i;
}

using Inputs = std::array<std::uint32_t, 7>;

// Must run after all the fields it copies are set. Hold is not among them, which is why an idle
// amplitude envelope always takes the long way.
void keep_as_last(const EnvelopeState& env, EnvelopeMemo& memo, const Inputs& inputs) noexcept {
    memo.last = EnvelopeMemo::Last{inputs, env.attack_step, env.decay_coef, env.release_coef, env.sustain, env.adsr, true};
}

using envelope_detail::bits;
using envelope_detail::same_as_last;

}  // namespace

float envelope_time(float v) noexcept { return param_time(clamp_nan(v, 0.0f, 127.0f)); }

void envelope_detail::set_amp_coefficients(EnvelopeState& env, EnvelopeMemo& memo, float atk, float hold,
                                           float dec, float sus, float rel, float mode, float rate) noexcept {
    // Taken before any clamping, because same_as_last compares the raw arguments. With clamped
    // bits, a repeated 130 would never match its stored 127.
    const Inputs inputs{bits(atk), bits(hold), bits(dec), bits(sus), bits(rel), bits(mode), bits(rate)};
    check_rate(memo, rate);
    atk = clamp_nan(atk, 0.0f, 127.0f);
    hold = clamp_nan(hold, 0.0f, 127.0f);
    env.attack_step = memo.attack.get(atk, [rate](float a) { return attack_step(a, rate); });
    env.decay_coef = memo.decay.get(dec, [rate](float d) { return fall_coef(envelope_time(d), rate); });
    env.release_coef = memo.release.get(rel, [rate](float r) { return fall_coef(envelope_time(r), rate); });
    env.sustain = clamp_nan(sus, 0.0f, 127.0f) / 127.0f;
    env.adsr = round_float(clamp_nan(mode, 0.0f, 1.0f)) == 1.0f ? 1 : 0;
    // Only an idle envelope loads its hold. A running one counts hold_left down, and reloading it
    // each block would keep a hold longer than a block from ending.
    if (env.stage == ENV_IDLE) {
        env.hold_forever = hold >= 127.0f ? 1 : 0;
        env.hold_left = memo.hold.get(hold, [rate](float h) { return h == 0.0f ? 0.0f : envelope_time(h) * rate; });
    }
    keep_as_last(env, memo, inputs);
}

void set_amp_envelope(EnvelopeState& env, float atk, float hold, float dec, float sus, float rel,
                      float mode, float rate) noexcept {
    // A fresh memo matches nothing, so every coefficient is computed anew.
    EnvelopeMemo memo;
    set_amp_envelope(env, memo, atk, hold, dec, sus, rel, mode, rate);
}

void advance_envelope(EnvelopeState& env, std::size_t frames, float* levels) noexcept {
    std::size_t i = 0;
    // Each pass handles one stage: it either uses up at least one frame or fills the rest and
    // returns. A stage that ends mid-block hands the remaining frames to the next pass.
    while (i < frames) {
        switch (env.stage) {
            case ENV_ATTACK:
                // One frame at a time: the attack rarely lasts long in frames
                // that matter, and the step may reach 1 at once.
                (void)amp_envelope_tick(env);
                if (levels) levels[i] = env.level;
                ++i;
                break;
            case ENV_HOLD:
                // Nothing changes in an endless hold, so the rest of the block is filled at once.
                if (!env.adsr && env.hold_forever) {
                    fill(levels, i, frames, env.level);
                    return;
                }
                (void)amp_envelope_tick(env);
                if (levels) levels[i] = env.level;
                ++i;
                break;
            case ENV_DECAY:
                if (env.adsr && std::bit_cast<std::uint32_t>(env.sustain) == 0 && env.level >= 0.0f) {
                    // Towards a sustain of exactly +0 from a level not below
                    // it, (level - 0) * coef + 0 is level * coef, bit for bit,
                    // and |level - 0| is level.
                    i = fall_to_zero(env, levels, i, frames, env.decay_coef, ENV_SUSTAIN);
                    break;
                }
                if (env.adsr) {
                    const float sus = env.sustain, coef = env.decay_coef;
                    float level = env.level;
                    for (; i < frames; ++i) {
                        level = (level - sus) * coef + sus;
                        // The level closes in on the sustain by ever smaller steps, so within
                        // ENV_FLOOR it is set to the exact value. The stage is tested only after
                        // the write, so this frame is stored too.
                        if (std::fabs(level - sus) < ENV_FLOOR) {
                            level = sus;
                            env.stage = ENV_SUSTAIN;
                        }
                        if (levels) levels[i] = level;
                        if (env.stage != ENV_DECAY) {
                            ++i;
                            break;
                        }
                    }
                    env.level = level;
                    break;
                }
                [[fallthrough]];
            case ENV_RELEASE:
                // Reached by release and by the decay of the attack-hold-decay mode. Both fall to
                // 0 and end idle; only the factor differs.
                i = fall_to_zero(env, levels, i, frames, env.stage == ENV_DECAY ? env.decay_coef : env.release_coef,
                                 ENV_IDLE);
                break;
            case ENV_SUSTAIN:
                // The level takes the sustain directly, so a changed sustain value is heard as a
                // step at the next block.
                env.level = env.sustain;
                fill(levels, i, frames, env.level);
                return;
            default:  // idle: the level stays
                fill(levels, i, frames, env.level);
                return;
        }
    }
}

void envelope_detail::run_filter_envelope_anew(EnvelopeState& env, EnvelopeMemo& memo, float& delay_left,
                                               bool& pending, float atk_value, float dec, float sus, float rel,
                                               float rate, std::size_t frames) noexcept {
    // Tested again because a pending start also leads here with unchanged inputs. The filter
    // envelope has five inputs; the two zeros fill up the seven places of the shared record.
    if (!same_as_last(env, memo, bits(atk_value), bits(dec), bits(sus), bits(rel), bits(rate), 0, 0)) {
        const Inputs inputs{bits(atk_value), bits(dec), bits(sus), bits(rel), bits(rate), 0, 0};
        check_rate(memo, rate);
        // Rounding before the lookup lets slightly modulated times such as 39.8 and 40.2 share one
        // coefficient. Sustain is not rounded.
        const float atk = round_float(clamp_nan(atk_value, 0.0f, 127.0f));
        env.attack_step = memo.attack.get(atk, [rate](float a) { return attack_step(a, rate); });
        env.decay_coef =
            memo.decay.get(round_float(dec), [rate](float d) { return fall_coef(envelope_time(d), rate); });
        env.release_coef =
            memo.release.get(round_float(rel), [rate](float r) { return fall_coef(envelope_time(r), rate); });
        env.sustain = clamp_nan(sus, 0.0f, 127.0f) / 127.0f;
        env.adsr = 1;
        keep_as_last(env, memo, inputs);
    }
    if (env.stage == ENV_IDLE) {
        env.hold_forever = 0;
        env.hold_left = 0.0f;
    }
    std::size_t i = 0;
    // The old envelope keeps moving while the delay runs. With a delay of 2, frames 0 and 1 count
    // down and frame 2 starts the attack and already takes its first step. A delay longer than the
    // block is carried into the next call through the references.
    for (; i < frames && pending; ++i) {
        if (delay_left > 0.0f) {
            delay_left -= 1.0f;
        } else {
            pending = false;
            // The level is not reset, so a retriggered attack rises from wherever the envelope
            // stands.
            env.stage = ENV_ATTACK;
            env.hold_forever = 0;
            env.hold_left = 0.0f;
        }
        // Always ADSR: the amplitude envelope's frame step in that mode.
        (void)amp_envelope_tick(env);
    }
    // An idle envelope keeps its level.
    if (env.stage != ENV_IDLE) advance_envelope(env, frames - i, nullptr);
}

}  // namespace quill
