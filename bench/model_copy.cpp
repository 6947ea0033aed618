// Deep copy and equality comparison of a full project: 128 stored patterns whose
// every track has trigs with locks.
#include <benchmark/benchmark.h>

#include "model/project.hpp"

namespace quill {
namespace {

void fill_tracks(std::vector<Track>& tracks, int seed) {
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

const Project& full_project() {
    static const Project p = [] {
        Project p = Project::create();
        fill_tracks(p.tracks, 0);
        for (std::size_t i = 0; i < p.patterns.size(); ++i) fill_tracks(p.patterns[i].tracks, static_cast<int>(i));
        return p;
    }();
    return p;
}

void BM_ProjectCopy(benchmark::State& state) {
    const Project& p = full_project();
    for (auto _ : state) {
        Project c = p;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_ProjectCopy)->Unit(benchmark::kMillisecond);

void BM_ProjectEqual(benchmark::State& state) {
    const Project& p = full_project();
    const Project c = p;
    for (auto _ : state) {
        bool eq = (c == p);
        benchmark::DoNotOptimize(eq);
    }
}
BENCHMARK(BM_ProjectEqual)->Unit(benchmark::kMillisecond);

// The user interface's "did the operation change anything" check after an edit of
// the last stored pattern: the comparison runs almost to the end.
void BM_ProjectEqualLateDifference(benchmark::State& state) {
    const Project& p = full_project();
    Project c = p;
    c.patterns.back().tracks.back().steps.back().micro = 99;
    for (auto _ : state) {
        bool eq = (c == p);
        benchmark::DoNotOptimize(eq);
    }
}
BENCHMARK(BM_ProjectEqualLateDifference)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quill
