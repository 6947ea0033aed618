// Building blocks of the library's recipes: a seeded noise source, a sine
// phase, a band-limited sawtooth, filter stages and envelope shapes. All of
// them are plain, deterministic arithmetic: the same recipe always gives the
// same samples.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "dsp/filter_state.hpp"
#include "factory_library/library_sound.hpp"
#include "treska/oscillator/blep_saw.hpp"

namespace quill::synth {

inline constexpr double TWO_PI = 2.0 * std::numbers::pi;

// White noise in [-1, 1) from a 32-bit xorshift; every recipe seeds its own.
class Noise {
public:
    explicit Noise(std::uint32_t seed) noexcept : state_(seed == 0 ? 0x9e3779b9u : seed) {}
    float next() noexcept {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(static_cast<std::int32_t>(state_)) * (1.0f / 2147483648.0f);
    }

private:
    std::uint32_t state_;
};

// A phase in cycles, advanced by a frequency in Hz; kept in [0, 1).
struct Phase {
    double cycles = 0.0;
    double advance(double hz) noexcept {
        const double now = cycles;
        cycles += hz / double(LIBRARY_RATE);
        cycles -= std::floor(cycles);
        return now;
    }
    // sin(2 pi phase) of the phase before this step.
    double sine(double hz) noexcept { return std::sin(TWO_PI * advance(hz)); }
};

// A band-limited sawtooth from -1 to 1 at a frequency in Hz.
struct Saw {
    treska::BlepSaw blep{};
    float next(double hz) noexcept {
        return 2.0f * blep.step(static_cast<float>(hz / double(LIBRARY_RATE))) - 1.0f;
    }
};

// A square wave from -1 to 1 (not band-limited: used only for metallic noise).
struct Square {
    Phase phase{};
    float next(double hz) noexcept { return phase.advance(hz) < 0.5 ? 1.0f : -1.0f; }
};

enum class Pass { Low, High, Band };

// A state-variable filter stage in one of three responses. `q` is the
// resonance (0.707 flat); the band-pass has unit gain at its centre.
inline void tune_filter(SvfStage& s, Pass pass, double hz, double q) noexcept {
    s.set(static_cast<float>(hz), static_cast<float>(1.0 / q), pass == Pass::High,
          static_cast<float>(LIBRARY_RATE));
    if (pass == Pass::Band) {
        s.lp = 0.0f;
        s.hp = 0.0f;
        s.bp = 1.0f;
    }
}

inline SvfStage make_filter(Pass pass, double hz, double q = std::numbers::sqrt2 / 2.0) noexcept {
    SvfStage s{};
    tune_filter(s, pass, hz, q);
    return s;
}

// exp(-t / tau): a decay that falls by 60 dB in about 6.9 tau.
inline double decay(double t, double tau) noexcept { return std::exp(-t / tau); }

// A decay that starts at `start` seconds (silent before it) with a linear rise
// over `rise` seconds, for strikes that come after the first.
inline double strike(double t, double start, double rise, double tau) noexcept {
    if (t < start) return 0.0;
    const double u = t - start;
    return (u < rise ? u / rise : 1.0) * std::exp(-u / tau);
}

// A raised-cosine step from 0 at `from` to 1 at `from + length` seconds.
inline double smooth_rise(double t, double from, double length) noexcept {
    if (t <= from) return 0.0;
    if (t >= from + length) return 1.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * (t - from) / length);
}

// The equal-tempered frequency of a MIDI note (A4 = note 69 = 440 Hz).
inline double note_hz(double note) noexcept { return 440.0 * std::exp2((note - 69.0) / 12.0); }

}  // namespace quill::synth
