// The main output's data callback on 256-frame stereo float buffers while the
// engine plays sixteen sounding tracks: the mean and the worst time per buffer,
// against the buffer's duration (5.33 ms at 48 kHz). The counters give the
// mean, the 99th percentile and the worst in microseconds, and the worst as a
// share of the buffer's duration. The worst includes the thread being
// preempted, so it is meaningful only on an otherwise idle machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

#include "audio/audio_output.hpp"
#include "engine/audio_handle.hpp"
#include "engine/sounding_tracks.hpp"

namespace quill {
namespace {

constexpr std::size_t BUFFER_FRAMES = 256;
constexpr double BUFFER_MICROSECONDS = 1e6 * double(BUFFER_FRAMES) / 48000.0;

// range(0) = 1: the six sample machines in turn; 0: the synthesiser too.
void BM_OutputCallback16SoundingTracks(benchmark::State& state) {
    auto link = connect_engine(test::sounding_snapshot(state.range(0) == 1), 48000,
                               COMMAND_RING_CAPACITY, false);
    test::start_sounding_voices(*link.engine);
    EngineOutput output{std::move(link.engine), 2};
    std::vector<float> buffer(BUFFER_FRAMES * 2);

    std::vector<double> times;
    times.reserve(1 << 16);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine_output_callback(output, std::span<float>(buffer));
        const auto stop = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(buffer.data());
        times.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
    }
    std::sort(times.begin(), times.end());
    const double total = std::accumulate(times.begin(), times.end(), 0.0);
    const double worst = times.empty() ? 0.0 : times.back();
    const double p99 = times.empty() ? 0.0 : times[times.size() * 99 / 100];
    std::size_t sounding = 0;
    for (const auto& v : output.engine->voices) sounding += v->playing;
    state.counters["sounding"] = double(sounding);
    state.counters["mean_us"] = times.empty() ? 0.0 : total / double(times.size());
    state.counters["p99_us"] = p99;
    state.counters["worst_us"] = worst;
    state.counters["budget_us"] = BUFFER_MICROSECONDS;
    state.counters["worst_pct"] = 100.0 * worst / BUFFER_MICROSECONDS;
}
BENCHMARK(BM_OutputCallback16SoundingTracks)
    ->ArgName("samples_only")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quill
