// One frame's knob queries: the page's knob map and the pointer of all ten
// knobs, as the panel and the main screen ask them, with two trigs held in
// GRID RECORDING so that the locks are looked up.
#include <benchmark/benchmark.h>

#include <memory>

#include "support/app_rig.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::RigOptions;

void BM_FrameKnobQueries(benchmark::State& state) {
    RigOptions o;
    o.cli.empty = true;
    AppRig rig(o);
    App& app = rig.app();
    app.grid_recording = true;
    app.page = static_cast<Page>(state.range(0));
    for (const std::uint8_t k : {2, 9}) {
        Trig& trig = app.project.tracks[0].steps[k];
        trig.on = true;
        for (std::uint8_t id = 0; id < 100; id += 7) trig.set_lock(id, 3);
        app.held_keys[panel_key(PanelKind::Trig, k)] = 1;
    }
    for (auto _ : state) {
        const KnobMap knobs = app.page_knob_values();
        benchmark::DoNotOptimize(knobs);
        for (std::uint8_t k = 0; k < KNOB_COUNT; ++k) {
            const std::optional<float> f = app.knob_fraction(k);
            benchmark::DoNotOptimize(f);
        }
    }
}
BENCHMARK(BM_FrameKnobQueries)->DenseRange(0, 5)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace quill
