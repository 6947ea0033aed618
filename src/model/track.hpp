// One track of a pattern: its sound (name, machine, values, level, slices) and its
// sequence (steps, mute).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/sample_ref.hpp"
#include "model/trig.hpp"
#include "params/machine.hpp"

namespace quill {

struct Track {
    std::string name;
    Machine machine = Machine::Oneshot;
    std::vector<std::int16_t> values;  // by parameter id; PARAM_COUNT after normalisation
    std::int16_t level = 100;          // LEVEL/DATA, 0..127
    bool muted = false;
    std::vector<Trig> steps;           // steps 1..128, STEP_COUNT after normalisation
    std::vector<Slice> slices;

    bool operator==(const Track&) const = default;

    // A track with this name and machine, the PARAM_DEFS defaults as values, level
    // 100, not muted, STEP_COUNT empty trigs and no slices.
    static Track create(std::string name, Machine machine);

    // Fills the values up to PARAM_COUNT with the defaults of the missing ids (a
    // longer list stays) and cuts or fills the steps to STEP_COUNT empty trigs.
    void fit_lists();

    // The trig of `step`; none past the steps.
    Trig* trig_at(std::uint64_t step) noexcept { return step < steps.size() ? &steps[step] : nullptr; }
    const Trig* trig_at(std::uint64_t step) const noexcept { return step < steps.size() ? &steps[step] : nullptr; }

    // Renumbers the LFO destinations of the values and locks from an older model
    // version; nothing for version 3 and up.
    void upgrade_params(std::uint32_t version);
};

// The values list of a new track: every PARAM_DEFS default.
std::vector<std::int16_t> default_values();

// Fills `values` up to PARAM_COUNT with the defaults of the missing ids.
void fill_default_values(std::vector<std::int16_t>& values);

// n tracks "T1", "T2", ... made by Track::create with the Oneshot machine.
std::vector<Track> default_tracks(std::size_t n);

}  // namespace quill
