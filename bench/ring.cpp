// Single-threaded push/pop throughput of the lock-free ring.
#include "engine/spsc_ring.hpp"
#include "engine/stereo_frame.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

using namespace quill;

// One push followed by one pop: the steady state of a ring kept nearly empty.
void BM_PushPopOne(benchmark::State& state) {
    auto [tx, rx] = SpscRing<std::uint64_t>::create(256);
    std::uint64_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tx.push(i++));
        benchmark::DoNotOptimize(rx.pop());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PushPopOne);

// Fill the whole ring, then drain it: a block's worth of frames at a time.
void BM_FillDrainFrames(benchmark::State& state) {
    const auto cap = static_cast<std::uint64_t>(state.range(0));
    auto [tx, rx] = new_stereo(cap);
    const StereoFrame frame{0.5f, -0.5f};
    for (auto _ : state) {
        for (std::uint64_t i = 0; i < cap; ++i) benchmark::DoNotOptimize(tx.push(frame));
        for (std::uint64_t i = 0; i < cap; ++i) benchmark::DoNotOptimize(rx.pop());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillDrainFrames)->Arg(24)->Arg(4096);

// Owned elements, as commands and retired objects travel (no allocation inside
// the loop: the same box goes round).
void BM_PushPopOwned(benchmark::State& state) {
    auto [tx, rx] = SpscRing<std::unique_ptr<int>>::create(256);
    auto box = std::make_unique<int>(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tx.push(std::move(box)));
        box = std::move(*rx.pop());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PushPopOwned);

}  // namespace
