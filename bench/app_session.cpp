// App::save as the window's run loop calls it every 30 seconds on the
// user-interface thread, for the worst-case project (all 128 stored patterns
// and the working pattern full, tests/support/worst_case_project.hpp) and for
// the demo song: the session text into the buffer the App keeps, the two
// flags, and the storage file written whole through a temporary file. Goal:
// under 50 ms. (The session text alone, and reading it back, are in
// bench/session.cpp.)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>

#include "series/demo_song.hpp"
#include "support/app_rig.hpp"
#include "support/worst_case_project.hpp"
#include "ui/session_store/file_storage.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::RigOptions;

// The argument: locks on every trig, 8 the worst case, 1 a lighter full
// project, 0 the demo song. Each rig keeps its data folder until the exit.
AppRig& rig_with(int locks_per_trig) {
    static std::map<int, std::unique_ptr<AppRig>> rigs;
    auto& rig = rigs[locks_per_trig];
    if (!rig) {
        RigOptions o;
        o.cli.empty = true;
        o.storage_file = true;
        rig = std::make_unique<AppRig>(o);
        App& app = rig->app();
        app.project = locks_per_trig > 0 ? test_support::worst_case_project(locks_per_trig) : build_demo_song(1);
        app.project_path = "/home/user/.local/share/Quillbeat/drive/projects/001.quillbeat.json";
        app.track = 3;
        app.page = Page::Fx;
    }
    return *rig;
}

void BM_AppSave(benchmark::State& state) {
    AppRig& rig = rig_with(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (const Status saved = rig.app().save(rig.storage()); !saved) {
            state.SkipWithError(saved.error().c_str());
            return;  // a save that failed measures nothing
        }
    }
    const auto& file = dynamic_cast<FileStorage&>(rig.storage()).file();
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file.path()));
}
BENCHMARK(BM_AppSave)->Arg(8)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quill
