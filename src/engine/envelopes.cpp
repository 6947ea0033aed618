#include "engine/envelopes.hpp"

#include "dsp/freq_law.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

constexpr float FALL = -6.9f;  // a fall to 1/1000 over the time

float fall_coef(float seconds, float rate) noexcept { return std::exp(FALL / (seconds * rate)); }

float attack_step(float atk, float rate) noexcept {
    return std::round(atk) == 0.0f ? 1.0f : 1.0f / (envelope_time(atk) * rate);
}

}  // namespace

float envelope_time(float v) noexcept { return param_time(clamp_nan(v, 0.0f, 127.0f)); }

void set_amp_envelope(EnvelopeState& env, float atk, float hold, float dec, float sus, float rel,
                      float mode, float rate) noexcept {
    atk = clamp_nan(atk, 0.0f, 127.0f);
    hold = clamp_nan(hold, 0.0f, 127.0f);
    env.attack_step = attack_step(atk, rate);
    env.decay_coef = fall_coef(envelope_time(dec), rate);
    env.release_coef = fall_coef(envelope_time(rel), rate);
    env.sustain = clamp_nan(sus, 0.0f, 127.0f) / 127.0f;
    env.adsr = std::round(clamp_nan(mode, 0.0f, 1.0f)) == 1.0f ? 1 : 0;
    if (env.stage == ENV_IDLE) {
        env.hold_forever = hold >= 127.0f ? 1 : 0;
        env.hold_left = hold == 0.0f ? 0.0f : envelope_time(hold) * rate;
    }
}

void run_filter_envelope(EnvelopeState& env, float& delay_left, bool& pending,
                         const FilterEnvValues& v, float rate, std::size_t frames) noexcept {
    const float atk = std::round(clamp_nan(v.atk, 0.0f, 127.0f));
    env.attack_step = attack_step(atk, rate);
    env.decay_coef = fall_coef(envelope_time(std::round(v.dec)), rate);
    env.release_coef = fall_coef(envelope_time(std::round(v.rel)), rate);
    env.sustain = clamp_nan(v.sus, 0.0f, 127.0f) / 127.0f;
    env.adsr = 1;
    if (env.stage == ENV_IDLE) {
        env.hold_forever = 0;
        env.hold_left = 0.0f;
    }
    for (std::size_t i = 0; i < frames; ++i) {
        if (pending) {
            if (delay_left > 0.0f) {
                delay_left -= 1.0f;
            } else {
                pending = false;
                env.stage = ENV_ATTACK;
                env.hold_forever = 0;
                env.hold_left = 0.0f;
            }
        }
        // Always ADSR: the amplitude envelope's frame step in that mode.
        (void)amp_envelope_tick(env);
    }
}

}  // namespace quill
