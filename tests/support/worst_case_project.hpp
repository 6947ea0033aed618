// The largest project the program can hold, for the tests and benchmarks of the
// files and the session: all 128 stored patterns and the working pattern with
// every trig of every track on, each with `locks_per_trig` locks, micro timing
// and a preset, two slices per track, and a full preset pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/preset.hpp"
#include "model/project.hpp"

namespace quill::test_support {

inline void fill_worst_case_tracks(std::vector<Track>& tracks, int seed, int locks_per_trig) {
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        tracks[t].name = "TRACK " + std::to_string(t + 1);
        tracks[t].slices = {{0, 48000, 24000}, {48000, 96000, 48000}};
        for (std::size_t s = 0; s < STEP_COUNT; ++s) {
            Trig& trig = tracks[t].steps[s];
            trig.on = true;
            trig.micro = static_cast<std::int8_t>(static_cast<int>((s + t) % 47) - 23);
            trig.preset = static_cast<std::uint8_t>(s % 128);
            for (int k = 0; k < locks_per_trig; ++k)
                trig.set_lock(static_cast<std::uint8_t>(k * 23 + 4), static_cast<std::int16_t>(-32768 + seed * 7 + k));
        }
    }
}

// `locks_per_trig` locks on every trig: 8 is the worst case, 1 a lighter full
// project.
inline Project worst_case_project(int locks_per_trig) {
    Project p = Project::create();
    fill_worst_case_tracks(p.tracks, 0, locks_per_trig);
    for (std::size_t i = 0; i < p.patterns.size(); ++i) {
        fill_worst_case_tracks(p.patterns.edit(i).tracks, static_cast<int>(i), locks_per_trig);
        p.patterns.edit(i).name = "PATTERN " + std::to_string(i);
        p.patterns.edit(i).bpm = 120.5f + static_cast<float>(i);
    }
    for (std::size_t i = 0; i < p.pool.size(); ++i)
        p.pool[i] = Preset::from_track(p, i % TRACK_COUNT, "PRESET " + std::to_string(i));
    p.normalize();
    return p;
}

}  // namespace quill::test_support
