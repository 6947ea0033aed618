// REC NOW's cost on the user-interface thread: the recording buffer of 66
// seconds per channel (pages from the system: the first second mapped here,
// the rest beside the interface) and its StartRecording command. The App runs
// on the test rig with the engine replaced by its command ring; the buffer is
// taken out of the ring (and freed) outside the timing.
#include <benchmark/benchmark.h>

#include <memory>

#include "support/app_rig.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::RigOptions;

void start_sampler(benchmark::State& state) {
    RigOptions o;
    o.cli.empty = true;
    o.storage = false;
    AppRig rig(o);
    App& app = rig.app();
    rig.frame();
    rig.take_commands();
    app.audio->sample_rate = static_cast<std::uint32_t>(state.range(0));
    app.recorder.length = RECORD_LENGTH_MAX;
    for (auto _ : state) {
        app.start_sampler(false);
        state.PauseTiming();
        rig.take_commands();
        state.ResumeTiming();
    }
    state.counters["MB"] = static_cast<double>(state.range(0)) * 66 * 2 * sizeof(float) / 1e6;
}

BENCHMARK(start_sampler)->Arg(48000)->Arg(192000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quill
