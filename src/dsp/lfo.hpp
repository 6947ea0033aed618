// One LFO of a track voice: its state and the arithmetic of one block.
//
// The phase counts cycles (0 <= phase < 1). A block advances it by the speed
// times the tempo-based rate; ONE and HLF stop after one or half a cycle.
// The random wave draws a new value at each sixteenth of the cycle and slews
// towards it; the fade runs once after a trig.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quill {

enum LfoWave : int { LFO_TRI = 0, LFO_SIN, LFO_SQR, LFO_SAW, LFO_EXP, LFO_RMP, LFO_RND };
enum LfoMode : int { LFO_FRE = 0, LFO_TRG, LFO_HLD, LFO_ONE, LFO_HLF };

// Seeds of the random generators of LFOs 1, 2 and 3.
inline constexpr std::uint32_t LFO_SEEDS[3] = {0x9e3779b9u, 0x3c6ef373u, 0xdaa66d2bu};

// The eight parameter values of one LFO for a block, each within its range.
struct LfoValues {
    float spd = 32.0f, mult = 0.0f, fade = 0.0f, dest = 0.0f, wave = 0.0f, sph = 0.0f,
          mode = 0.0f, dep = 0.0f;
};

struct LfoState {
    float phase = 0.0f;
    float travelled = 0.0f;
    float held = 0.0f;
    float fade = 0.0f;
    float smooth = 0.0f;
    float random = 0.0f;
    std::int32_t step = -1;  // no value drawn yet
    std::uint32_t seed = LFO_SEEDS[0];
    float value = 0.0f;  // output of the last block in which the LFO was heard
    bool done = false;
};

// What one block of an LFO computes from its values, the tempo and the rate
// alone (lfo_block_values).
struct LfoBlock {
    float inc = 0.0f;        // cycles per block
    float limit = 0.0f;      // cycles before ONE or HLF stop
    float slew = 1.0f;       // random-value slew coefficient
    float fade_step = 0.0f;  // fade progress per block
    bool fades = false;      // |FADE| >= 0.5
    bool fade_in = false;    // FADE < 0
    int mode = LFO_FRE;
    int wave = LFO_TRI;
};

// The block values of the last block, kept while values, tempo and rate stay
// the same.
struct LfoMemo {
    LfoValues values{};
    float tempo = 0.0f, rate = 0.0f;
    LfoBlock block{};
    bool valid = false;
};

// Thread: any (lock-free)
LfoBlock lfo_block_values(const LfoValues& v, float tempo, float rate) noexcept;

// The value of wave `wave` (0..6) at phase p; the random wave gives `smooth`.
// Thread: any (lock-free)
float lfo_wave(int wave, float p, float smooth) noexcept;

// One block: advances the phase, the random value and the fade and sets
// `value` (-1..1), which it also returns.
// Thread: audio
float lfo_step(LfoState& s, const LfoValues& v, float tempo, float rate) noexcept;

// One block of an LFO that nothing hears (no depth or no destination): the
// phase, the random value, the slew and the fade move exactly as in
// lfo_step, so that the LFO sounds the same once it is heard again; the wave
// is not formed and `value` keeps the output of the last block heard.
// Thread: audio
void lfo_advance(LfoState& s, const LfoValues& v, float tempo, float rate) noexcept;

// lfo_step and lfo_advance with the block values kept in `memo`.
// Thread: audio
float lfo_step(LfoState& s, LfoMemo& memo, const LfoValues& v, float tempo, float rate) noexcept;
void lfo_advance(LfoState& s, LfoMemo& memo, const LfoValues& v, float tempo, float rate) noexcept;

// The block values in `memo` for these values, tempo and rate, worked out
// again only when one of them changed.
// Thread: audio
const LfoBlock& lfo_block(LfoMemo& memo, const LfoValues& v, float tempo, float rate) noexcept;

// lfo_step and lfo_advance from block values already worked out
// (lfo_block_values or lfo_block).
// Thread: audio
float lfo_step(LfoState& s, const LfoBlock& b) noexcept;
void lfo_advance(LfoState& s, const LfoBlock& b) noexcept;

// A trig with LFO.T on: the fade restarts; TRG, ONE and HLF restart the phase
// at SPH/128, HLD samples the current wave.
// Thread: audio
void lfo_restart(LfoState& s, const LfoValues& v) noexcept;

}  // namespace quill

namespace quill {

// The three LFO states of a new voice, each with its own seed.
constexpr std::array<LfoState, 3> seeded_lfos() noexcept {
    std::array<LfoState, 3> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i].seed = LFO_SEEDS[i];
    return out;
}

}  // namespace quill
