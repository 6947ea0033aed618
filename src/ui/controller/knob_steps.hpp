// How a knob turn steps a value: the FUNC acceleration, scale-aware note
// steps, the guarded LFO destination steps and the clamps of the knob routes.
// Pure functions of their arguments, shared by the routes and their tests.
#pragma once

#include <algorithm>
#include <cstdint>

#include "params/lfo_dests.hpp"
#include "params/scales.hpp"
#include "util/num.hpp"

namespace quill::knob_steps {

inline constexpr std::int32_t FUNC_FACTOR = 8;
inline constexpr std::int32_t MAX_NOTE = 127;
// Rows of LFO_DESTS from which on the destinations are MIDI ones.
inline constexpr std::int32_t FIRST_MIDI_DEST = 49;

// The detents times 8 while FUNC is held, saturated to 32 bits.
constexpr std::int32_t effective(std::int32_t s, bool func) noexcept {
    const std::int64_t e = func ? std::int64_t{s} * FUNC_FACTOR : std::int64_t{s};
    return narrow_clamp<std::int32_t>(e);
}

// v + steps within lo..hi (widened: no overflow for any steps).
constexpr std::int64_t add_clamped(std::int64_t v, std::int64_t steps, std::int64_t lo, std::int64_t hi) noexcept {
    return std::clamp(v + steps, lo, std::max(lo, hi));
}

constexpr std::int32_t sign(std::int64_t s) noexcept { return s > 0 ? 1 : (s < 0 ? -1 : 0); }

// |s| as a 64-bit count (no overflow for any 32-bit s).
constexpr std::int64_t magnitude(std::int32_t s) noexcept { return s < 0 ? -std::int64_t{s} : std::int64_t{s}; }

// Whether note n lies on the scale (its distance from the root, modulo 12).
constexpr bool on_scale(std::int32_t n, unsigned scale, std::int32_t root) noexcept {
    const Scale& sc = SCALES[scale < SCALE_COUNT ? scale : SCALE_COUNT - 1];
    const std::int32_t degree = euclid_mod(n - root, 12);
    for (std::size_t i = 0; i < sc.count && i < sc.intervals.size(); ++i)
        if (sc.intervals[i] == degree) return true;
    return false;
}

// |s| moves of a note along the scale; a move that finds no note on the
// scale within 0..127 leaves the note where it is (and so do the rest).
constexpr std::int32_t scale_step(std::int32_t v, std::int32_t s, unsigned scale, std::int32_t root) noexcept {
    const std::int32_t dir = sign(s);
    const std::int64_t moves = std::min<std::int64_t>(magnitude(s), MAX_NOTE + 1);
    for (std::int64_t m = 0; m < moves; ++m) {
        std::int32_t n = v + dir;
        while (n >= 0 && n <= MAX_NOTE && !on_scale(n, scale, root)) n += dir;
        if (n < 0 || n > MAX_NOTE) break;
        v = n;
    }
    return v;
}

// Whether LFO `lfo` (0-2) of a track may take row r of LFO_DESTS: none;
// a field of an earlier LFO (on a MIDI track only LFO 2 may take LFO 1's);
// the sound destinations on sample and synthesis tracks; the MIDI ones on
// MIDI tracks.
constexpr bool lfo_dest_valid(std::int32_t r, int lfo, bool midi_track) noexcept {
    if (r == 0) return true;
    if (r < 0 || static_cast<std::size_t>(r) >= LFO_DEST_COUNT) return false;
    const LfoDest& d = LFO_DESTS[static_cast<std::size_t>(r)];
    if (d.kind == LfoDestKind::LfoField) return midi_track ? (lfo == 1 && d.a == 0) : d.a < lfo;
    return midi_track == (r >= FIRST_MIDI_DEST);
}

// |steps| moves of an LFO destination, each to the next valid row in the
// direction of the steps; the first move that finds none ends the turn.
constexpr std::int32_t lfo_dest_step(std::int32_t v, std::int32_t steps, int lfo, bool midi_track,
                                     std::int32_t max) noexcept {
    const std::int32_t dir = sign(steps);
    const std::int64_t moves = magnitude(steps);
    v = std::clamp(v, 0, std::max(max, 0));  // a loaded value past the table
    for (std::int64_t m = 0; m < moves; ++m) {
        std::int32_t n = v + dir;
        while (n >= 0 && n <= max && !lfo_dest_valid(n, lfo, midi_track)) n += dir;
        if (n < 0 || n > max) break;
        v = n;
    }
    return v;
}

}  // namespace quill::knob_steps
