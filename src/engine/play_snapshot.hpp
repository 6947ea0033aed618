// The engine's own copy of one pattern: everything the sequencer and the
// voices need, with samples resolved to shared decoded buffers, Euclid
// generators and preset trigs applied and song-row overrides folded in.
// Built on the user-interface thread; owned by the engine until retired.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/sample_source.hpp"
#include "model/pattern_setup.hpp"
#include "model/sample_ref.hpp"
#include "model/trig.hpp"
#include "params/counts.hpp"
#include "params/fx_defs.hpp"
#include "params/machine.hpp"
#include "params/param_defs.hpp"
#include "util/num.hpp"

namespace quill {

// One step of an EngineTrack: a trig's fields with the same meaning (its
// locks, preset, on and lock-trig flags and micro timing).
using EngineStep = Trig;

// The PARAM_DEFS default of every parameter.
constexpr std::array<std::int16_t, PARAM_COUNT> default_param_values() noexcept {
    std::array<std::int16_t, PARAM_COUNT> out{};
    for (std::size_t i = 0; i < PARAM_COUNT; ++i) out[i] = PARAM_DEFS[i].def;
    return out;
}

struct EngineTrack {
    std::vector<EngineStep> steps;  // STEP_COUNT after normalisation
    std::vector<Slice> slices;
    std::array<std::int16_t, PARAM_COUNT> values = default_param_values();
    SharedSample sample;  // the sample of the track's SAMP slot, if any
    std::int16_t level = 100;
    bool muted = false;
    Machine machine = Machine::Oneshot;
};

struct PlaySnapshot {
    std::array<EngineTrack, TRACK_COUNT> tracks{};
    std::vector<SharedSample> samples;  // slot n at index n - 1; empty = not loaded
    std::uint64_t row_len = 0;          // meaningful only with stop_at_end
    std::uint64_t row_count = 0;        // meaningful only with stop_at_end
    std::optional<bool> stop_at_end;    // present: a song row
    std::uint64_t pattern = 0;          // 0..127
    std::uint64_t steps_per_beat = 4;
    std::uint64_t steps_per_bar = 16;
    std::uint64_t length = 16;
    std::array<std::int16_t, FX_COUNT> fx = default_fx();
    float bpm = 120.0f;
    std::uint32_t queue_id = 0;
    Setup setup;  // page setup: lengths, speeds, CHANGE and RESET
    std::int16_t metro_vol = 80;
    std::int16_t swing = 50;
    std::int16_t master = 100;
    bool metro_on = false;
    Quant quant;
};

// The tempo range the engine plays; a NaN tempo plays at the lowest. An
// unbounded tempo would make a step, or a MIDI clock tick, last no time at all.
inline constexpr float MIN_BPM = 1.0f;
inline constexpr float MAX_BPM = 1000.0f;

constexpr float playable_tempo(float bpm) noexcept { return clamp_nan(bpm, MIN_BPM, MAX_BPM); }

}  // namespace quill
