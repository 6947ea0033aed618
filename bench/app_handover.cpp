// A dirty frame's hand-over of the working pattern to the engine, for the
// worst case: every trig of every track of all 128 patterns is on, with locks.
// The App runs on the test rig with the engine replaced by its command ring.
#include <benchmark/benchmark.h>

#include <memory>

#include "support/app_rig.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::RigOptions;

void fill_every_trig(std::vector<Track>& tracks) {
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        for (std::size_t s = 0; s < STEP_COUNT; ++s) {
            Trig& trig = tracks[t].steps[s];
            trig.on = true;
            trig.micro = static_cast<std::int8_t>(s % 7);
            const int n = 1 + static_cast<int>((s + t) % 6);
            for (int k = 0; k < n; ++k) trig.set_lock(static_cast<std::uint8_t>(k * 7), static_cast<std::int16_t>(k));
        }
    }
}

AppRig& full_rig() {
    // Dropped at exit, with its data folder.
    static const std::unique_ptr<AppRig> rig = [] {
        RigOptions o;
        o.cli.empty = true;
        o.storage = false;  // no session saves among the frames
        auto r = std::make_unique<AppRig>(o);
        Project& p = r->app().project;
        fill_every_trig(p.tracks);
        for (std::size_t i = 0; i < p.patterns.size(); ++i) fill_every_trig(p.patterns.edit(i).tracks);
        r->frame();
        r->take_commands();
        return r;
    }();
    return *rig;
}

// Build, push and (as the engine would give it back) free one snapshot.
void BM_DirtyFrameHandOver(benchmark::State& state) {
    AppRig& rig = full_rig();
    for (auto _ : state) {
        rig.app().dirty = true;
        rig.app().hand_over_pattern();
        auto commands = rig.take_commands();
        benchmark::DoNotOptimize(commands);
    }
}
BENCHMARK(BM_DirtyFrameHandOver)->Unit(benchmark::kMicrosecond);

// A whole dirty frame with nothing else to do.
void BM_DirtyFrameUpdate(benchmark::State& state) {
    AppRig& rig = full_rig();
    for (auto _ : state) {
        rig.app().dirty = true;
        rig.frame();
        auto commands = rig.take_commands();
        benchmark::DoNotOptimize(commands);
    }
}
BENCHMARK(BM_DirtyFrameUpdate)->Unit(benchmark::kMicrosecond);

// The snapshot of another pattern, as a cue builds it.
void BM_SnapshotOfAnotherPattern(benchmark::State& state) {
    AppRig& rig = full_rig();
    const std::uint64_t other = rig.app().project.current + 1;
    for (auto _ : state) {
        PlaySnapshot s = rig.app().pattern_snapshot(other, false, 0);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_SnapshotOfAnotherPattern)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quill
