/*
 * Turns an LFO's parameter values into per-block constants, moves its state on by one block of 24
 * frames and forms the output. Constants come from lfo_block_values, directly or through a memo;
 * advance then moves phase, random value and fade, and output shapes the wave from the moved
 * state. The step and advance-only variants share that same advance, so an unheard LFO stays in
 * step with a heard one. A trig goes through lfo_restart, which prepares the state for the next
 * block.
 */
#include "dsp/lfo.hpp"

#include <bit>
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
        // Starts at 0, peaks at 1 for p = 0.25, crosses 0 at 0.5, reaches -1 at 0.75 and returns
        // to 0, so the cycle joins without a jump.
        case LFO_TRI:
            if (p < 0.25f) return 4.0f * p;
            if (p < 0.75f) return 2.0f - 4.0f * p;
            return 4.0f * p - 4.0f;
        case LFO_SIN: return std::sin(2.0f * std::numbers::pi_v<float> * p);
        case LFO_SQR: return p < 0.5f ? 1.0f : -1.0f;
        case LFO_SAW: return 1.0f - 2.0f * p;
        // Subtracting the floor and dividing by the span makes the decay run from 1 at p = 0 to 0
        // at p = 1; like RMP it never goes negative.
        case LFO_EXP: return (std::exp(-4.0f * p) - EXP_FLOOR) / EXP_SPAN;
        case LFO_RMP: return p;
        default: return smooth;
    }
}

LfoBlock lfo_block_values(const LfoValues& v, float tempo, float rate) noexcept {
    LfoBlock b;
    const int m = clamp_int(round_sat<int>(v.mult), 0, 23);
    // Multipliers 0 to 11 follow the tempo; 12 to 23 repeat the same powers of two at a fixed 8
    // per second, the value tempo 120 gives.
    const float base = m <= 11 ? tempo / 15.0f : 8.0f;
    const float multiplier = float(1 << (m <= 11 ? m : m - 12));
    const float block = 24.0f / rate;
    b.mode = mode_of(v);
    b.wave = clamp_int(round_sat<int>(v.wave), 0, 6);
    // With spd 32, mult 0, tempo 120 and rate 48000 this is 32 / 2048 * 8 * 0.0005 = 0.0000625
    // cycles, or eight seconds per cycle.
    b.inc = v.spd * multiplier / 2048.0f * base * block;
    b.limit = b.mode == LFO_ONE   ? 1.0f
              : b.mode == LFO_HLF ? 0.5f
                                  : std::numeric_limits<float>::infinity();
    const float a = v.sph / 127.0f;
    b.slew = a <= 0.0f ? 1.0f : std::fmin(1.0f, block / (a * a * 0.5f + 0.002f));
    const float fade_len = std::fabs(v.fade);
    b.fades = fade_len >= 0.5f;
    if (b.fades) b.fade_step = base * block / fade_len;
    b.fade_in = v.fade < 0.0f;
    return b;
}

namespace {

// Everything of a block but the wave; returns the fade factor.
float advance(LfoState& s, const LfoBlock& b) noexcept {
    if (!s.done) {
        s.travelled += std::fabs(b.inc);
        s.phase += b.inc;
        // Takes back the overshoot in the direction of travel, so the phase stops exactly at the
        // limit whatever the block step.
        if (s.travelled >= b.limit) {
            s.done = true;
            s.phase -= std::copysign(s.travelled - b.limit, b.inc);
        }
        s.phase = wrap01(s.phase);
    }

    // Within [0, 16) the floor is the truncation.
    const float sixteenths = s.phase * 16.0f;
    const auto sixteenth = sixteenths >= 0.0f && sixteenths < 16.0f
                               ? static_cast<std::int32_t>(sixteenths)
                               : sat_cast<std::int32_t>(std::floor(sixteenths));
    // The initial step of -1 forces a draw on the first block.
    if (sixteenth != s.step) {
        s.step = sixteenth;
        s.seed = xorshift32(s.seed);
        s.random = float(s.seed) * 0x1p-32f * 2.0f - 1.0f;
    }

    s.smooth += (s.random - s.smooth) * b.slew;

    float factor = 1.0f;
    if (b.fades) {
        s.fade = std::fmin(1.0f, s.fade + b.fade_step);
        factor = b.fade_in ? s.fade : 1.0f - s.fade;
    }
    return factor;
}

float output(LfoState& s, const LfoBlock& b, float factor) noexcept {
    const float wave = b.mode == LFO_HLD ? s.held : lfo_wave(b.wave, s.phase, s.smooth);
    s.value = factor * wave;
    return s.value;
}

}  // namespace

const LfoBlock& lfo_block(LfoMemo& memo, const LfoValues& v, float tempo, float rate) noexcept {
    const auto same = [](float a, float b) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    };
    const LfoValues& k = memo.values;
    if (!memo.valid || !same(k.spd, v.spd) || !same(k.mult, v.mult) || !same(k.fade, v.fade) ||
        !same(k.dest, v.dest) || !same(k.wave, v.wave) || !same(k.sph, v.sph) || !same(k.mode, v.mode) ||
        !same(k.dep, v.dep) || !same(memo.tempo, tempo) || !same(memo.rate, rate)) {
        memo.values = v;
        memo.tempo = tempo;
        memo.rate = rate;
        memo.block = lfo_block_values(v, tempo, rate);
        memo.valid = true;
    }
    return memo.block;
}

float lfo_step(LfoState& s, const LfoValues& v, float tempo, float rate) noexcept {
    const LfoBlock b = lfo_block_values(v, tempo, rate);
    // advance runs first as an argument, so output reads the phase already moved.
    return output(s, b, advance(s, b));
}

void lfo_advance(LfoState& s, const LfoValues& v, float tempo, float rate) noexcept {
    (void)advance(s, lfo_block_values(v, tempo, rate));
}

float lfo_step(LfoState& s, LfoMemo& memo, const LfoValues& v, float tempo, float rate) noexcept {
    const LfoBlock& b = lfo_block(memo, v, tempo, rate);
    return output(s, b, advance(s, b));
}

void lfo_advance(LfoState& s, LfoMemo& memo, const LfoValues& v, float tempo, float rate) noexcept {
    (void)advance(s, lfo_block(memo, v, tempo, rate));
}

float lfo_step(LfoState& s, const LfoBlock& b) noexcept { return output(s, b, advance(s, b)); }

void lfo_advance(LfoState& s, const LfoBlock& b) noexcept { (void)advance(s, b); }

void lfo_restart(LfoState& s, const LfoValues& v) noexcept {
    s.fade = 0.0f;
    switch (mode_of(v)) {
        case LFO_TRG:
        case LFO_ONE:
        case LFO_HLF:
            // Dividing by 128 keeps the start below a full cycle: 127 gives about 0.992.
            s.phase = v.sph / 128.0f;
            s.travelled = 0.0f;
            s.done = false;
            break;
        case LFO_HLD:
            // The phase runs on in HLD; only the sampled value is frozen until the next trig.
            s.held = lfo_wave(clamp_int(round_sat<int>(v.wave), 0, 6), s.phase, s.smooth);
            break;
        default: break;
    }
}

}  // namespace quill
