// The small per-pattern records: quantize, page setup, keyboard setup and the
// Euclidean generator of a track.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "params/counts.hpp"

namespace quill {

// Quantize amounts: 0 = off, 127 = every trig exactly on its step.
struct Quant {
    std::array<std::uint8_t, TRACK_COUNT> trk{};  // per track, 0..127
    std::uint8_t ptn = 0;                         // the whole pattern, 0..127

    bool operator==(const Quant&) const = default;
};

inline constexpr std::uint8_t SPEED_1X = 4;  // index of 1X in TRACK_SPEEDS

// Page setup: lengths, speeds, CHANGE and RESET.
struct Setup {
    bool per_track = false;            // each track plays its own tlen and tspeed
    std::uint8_t speed = SPEED_1X;     // index into TRACK_SPEEDS, 0..6
    std::array<std::uint8_t, TRACK_COUNT> tlen = filled(16);     // 1..128
    std::array<std::uint8_t, TRACK_COUNT> tspeed = filled(SPEED_1X);  // 0..6
    std::uint16_t change = 0;          // 0 = OFF; at most 1024
    std::uint16_t reset = 16;          // 0 = INF; at most 1024

    bool operator==(const Setup&) const = default;

private:
    static constexpr std::array<std::uint8_t, TRACK_COUNT> filled(std::uint8_t v) {
        std::array<std::uint8_t, TRACK_COUNT> a{};
        a.fill(v);
        return a;
    }
};

// Keyboard setup.
struct KbSetup {
    std::uint8_t scale = 0;   // index into SCALES, 0..35
    std::int16_t root = 0;    // 0..11 = C..B
    bool fold = false;        // trig keys play the notes of the scale

    bool operator==(const KbSetup&) const = default;
};

// Combination of the two Euclidean generators.
enum class EuclidOp : std::uint8_t { Or = 0, Xor = 1, And = 2, Sub = 3 };

// The Euclidean trig generator of one track.
struct Euclid {
    bool on = false;
    std::uint8_t pl1 = 4;   // pulses of generator 1, at most 128
    std::uint8_t pl2 = 0;   // pulses of generator 2, at most 128
    std::int8_t ro1 = 0;    // rotation of generator 1; positive moves hits later
    std::int8_t ro2 = 0;    // rotation of generator 2
    std::int8_t tro = 0;    // rotation of the combined result
    std::uint8_t op = 0;    // EuclidOp; values above 3 combine as OR

    bool operator==(const Euclid&) const = default;

    // The generated hits of a track of n steps: max(n, 1) flags, flag i = step i + 1.
    // The `on` flag is not consulted.
    std::vector<bool> pattern(std::uint64_t n) const;
};

using EuclidArray = std::array<Euclid, TRACK_COUNT>;

}  // namespace quill
