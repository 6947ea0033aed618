#include "dsp/lfo.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "util/num.hpp"

namespace quill {

namespace {

constexpr float EXP_FLOOR = 0.0183156393f;  // exp(-4)
constexpr float EXP_SPAN = 0.981684387f;    // 1 - exp(-4)

int mode_of(const LfoValues& v) noexcept { return clamp_int(round_sat<int>(v.mode), 0, 4); }

std::uint32_t xorshift32(std::uint32_t x) noexcept {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

}  // namespace

float lfo_wave(int wave, float p, float smooth) noexcept {
    switch (wave) {
        case LFO_TRI:
            if (p < 0.25f) return 4.0f * p;
            if (p < 0.75f) return 2.0f - 4.0f * p;
            return 4.0f * p - 4.0f;
        case LFO_SIN: return std::sin(2.0f * std::numbers::pi_v<float> * p);
        case LFO_SQR: return p < 0.5f ? 1.0f : -1.0f;
        case LFO_SAW: return 1.0f - 2.0f * p;
        case LFO_EXP: return (std::exp(-4.0f * p) - EXP_FLOOR) / EXP_SPAN;
        case LFO_RMP: return p;
        default: return smooth;
    }
}

namespace {

// Everything of a block but the wave; returns the fade factor.
float advance(LfoState& s, const LfoValues& v, float tempo, float rate, int mode) noexcept {
    const int m = clamp_int(round_sat<int>(v.mult), 0, 23);
    const float base = m <= 11 ? tempo / 15.0f : 8.0f;
    const float multiplier = float(1 << (m <= 11 ? m : m - 12));
    const float block = 24.0f / rate;

    if (!s.done) {
        const float inc = v.spd * multiplier / 2048.0f * base * block;
        s.travelled += std::fabs(inc);
        const float limit = mode == LFO_ONE   ? 1.0f
                            : mode == LFO_HLF ? 0.5f
                                              : std::numeric_limits<float>::infinity();
        s.phase += inc;
        if (s.travelled >= limit) {
            s.done = true;
            s.phase -= std::copysign(s.travelled - limit, inc);
        }
        s.phase = wrap01(s.phase);
    }

    const auto sixteenth = sat_cast<std::int32_t>(std::floor(s.phase * 16.0f));
    if (sixteenth != s.step) {
        s.step = sixteenth;
        s.seed = xorshift32(s.seed);
        s.random = float(s.seed) * 0x1p-32f * 2.0f - 1.0f;
    }

    const float a = v.sph / 127.0f;
    const float slew = a <= 0.0f ? 1.0f : std::fmin(1.0f, block / (a * a * 0.5f + 0.002f));
    s.smooth += (s.random - s.smooth) * slew;

    float factor = 1.0f;
    const float fade_len = std::fabs(v.fade);
    if (fade_len >= 0.5f) {
        s.fade = std::fmin(1.0f, s.fade + base * block / fade_len);
        factor = v.fade < 0.0f ? s.fade : 1.0f - s.fade;
    }
    return factor;
}

}  // namespace

float lfo_step(LfoState& s, const LfoValues& v, float tempo, float rate) noexcept {
    const int mode = mode_of(v);
    const float factor = advance(s, v, tempo, rate, mode);
    const float wave = mode == LFO_HLD
                           ? s.held
                           : lfo_wave(clamp_int(round_sat<int>(v.wave), 0, 6), s.phase, s.smooth);
    s.value = factor * wave;
    return s.value;
}

void lfo_advance(LfoState& s, const LfoValues& v, float tempo, float rate) noexcept {
    (void)advance(s, v, tempo, rate, mode_of(v));
}

void lfo_restart(LfoState& s, const LfoValues& v) noexcept {
    s.fade = 0.0f;
    switch (mode_of(v)) {
        case LFO_TRG:
        case LFO_ONE:
        case LFO_HLF:
            s.phase = v.sph / 128.0f;
            s.travelled = 0.0f;
            s.done = false;
            break;
        case LFO_HLD:
            s.held = lfo_wave(clamp_int(round_sat<int>(v.wave), 0, 6), s.phase, s.smooth);
            break;
        default: break;
    }
}

}  // namespace quill
