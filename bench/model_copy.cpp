// Copy and equality comparison of a full project: 128 stored patterns whose
// every track has trigs with locks. A copy shares the stored patterns (a
// comparison of shared patterns does not look into them); the late
// difference copies the one pattern it writes and compares it.
#include <benchmark/benchmark.h>

#include "full_project.hpp"
#include "model/project.hpp"

namespace quill {
namespace {

const Project& full_project() {
    static const Project p = bench_fixture::make_full_project();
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
    c.patterns.edit(c.patterns.size() - 1).tracks.back().steps.back().micro = 99;
    for (auto _ : state) {
        bool eq = (c == p);
        benchmark::DoNotOptimize(eq);
    }
}
BENCHMARK(BM_ProjectEqualLateDifference)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quill
