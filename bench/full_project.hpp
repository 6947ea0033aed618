// The full project of the copy benchmarks: 128 stored patterns whose every
// track has trigs with locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/project.hpp"

namespace quill::bench_fixture {

inline void fill_tracks(std::vector<Track>& tracks, int seed) {
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        for (std::size_t s = 0; s < STEP_COUNT; s += 2) {
            Trig& trig = tracks[t].steps[s];
            trig.on = true;
            trig.micro = static_cast<std::int8_t>((s + t) % 7);
            // 1 to 6 locks, so some lists spill past the inline storage.
            const int n = 1 + static_cast<int>((s / 2 + t + static_cast<std::size_t>(seed)) % 6);
            for (int k = 0; k < n; ++k)
                trig.set_lock(static_cast<std::uint8_t>(k * 7), static_cast<std::int16_t>(seed + k));
        }
    }
}

inline Project make_full_project() {
    Project p = Project::create();
    fill_tracks(p.tracks, 0);
    for (std::size_t i = 0; i < p.patterns.size(); ++i) fill_tracks(p.patterns.edit(i).tracks, static_cast<int>(i));
    return p;
}

}  // namespace quill::bench_fixture
