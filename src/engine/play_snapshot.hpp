// The engine's own copy of one pattern: everything the sequencer and the
// voices need, with samples resolved to shared decoded buffers, Euclid
// generators and preset trigs applied and song-row overrides folded in.
// Built on the user-interface thread; owned by the engine until retired.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/sample_data.hpp"
#include "params/counts.hpp"
#include "params/machine.hpp"

namespace quill {

// One parameter lock of a step.
struct StepLock {
    std::uint8_t id = 0;
    std::int16_t value = 0;
    friend bool operator==(const StepLock&, const StepLock&) = default;
};

// One step of an EngineTrack: a trig's fields with the same meaning.
struct EngineStep {
    std::vector<StepLock> locks;
    std::optional<std::uint8_t> preset;
    bool on = false;
    bool lock_trig = false;
    std::int8_t micro = 0;  // 1/24 of a step
};

struct EngineTrack {
    std::vector<EngineStep> steps;  // STEP_COUNT after normalisation
    std::array<std::int16_t, PARAM_COUNT> values{};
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
    std::array<std::int16_t, FX_COUNT> fx{};
    float bpm = 120.0f;
    std::uint32_t queue_id = 0;
    // Page setup.
    std::array<std::uint8_t, TRACK_COUNT> tlen{};
    std::array<std::uint8_t, TRACK_COUNT> tspeed{};
    std::uint16_t change = 0;
    std::uint16_t reset = 16;
    std::uint8_t speed = 4;
    bool per_track = false;
    std::int16_t metro_vol = 80;
    std::int16_t swing = 50;
    std::int16_t master = 100;
    bool metro_on = false;
    // Quantize amounts.
    std::array<std::uint8_t, TRACK_COUNT> quant_trk{};
    std::uint8_t quant_ptn = 0;
};

// The tempo range the engine plays; a NaN tempo plays at the lowest.
inline constexpr float MIN_BPM = 1.0f;
inline constexpr float MAX_BPM = 1000.0f;

}  // namespace quill
