// One paste of a whole pattern with its undo record (two copies of the
// project, which share its stored patterns) on a full project: 128 stored
// patterns whose every track has trigs with locks; and the repeat that undoes
// it (one comparison, one copy).
#include <benchmark/benchmark.h>

#include "full_project.hpp"
#include "ui/app/clipboard.hpp"

namespace quill {
namespace {

using bench_fixture::make_full_project;

// The paste, then the repeat that undoes it, so every iteration starts alike.
void BM_PatternPasteWithUndo(benchmark::State& state) {
    Project p = make_full_project();
    Clipboard board;
    board.set(clip::copy_pattern(p, 5));
    ClipTarget target;
    target.scope = ClipScope::Pattern;
    for (auto _ : state) {
        const ClipResult done = board.clear_or_paste(p, "paste-3", true, target);
        const ClipResult undone = board.clear_or_paste(p, "paste-3", true, target);
        benchmark::DoNotOptimize(done);
        benchmark::DoNotOptimize(undone);
    }
}
BENCHMARK(BM_PatternPasteWithUndo)->Unit(benchmark::kMillisecond);

// The paste alone: the operation and its two project copies.
void BM_TrigPaste(benchmark::State& state) {
    Project p = make_full_project();
    Clipboard board;
    board.set(clip::copy_trigs(p, 0, {1, 3}));
    ClipTarget target;
    target.scope = ClipScope::Trigs;
    target.steps = {9};
    for (auto _ : state) {
        board.undo.reset();
        const ClipResult done = board.clear_or_paste(p, "paste-0", true, target);
        benchmark::DoNotOptimize(done);
    }
}
BENCHMARK(BM_TrigPaste)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quill
