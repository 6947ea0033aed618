// The STORAGE page's costs.
//
// BM_StorageFrame: one frame of the program with STORAGE shown (App::update,
// which starts a gathering of the disk figures at most once a second, and the
// composed screen), over 128 project files and a +Rivur of the factory
// library's size plus a user's folders. Goal: under 1 ms per frame.
//
// BM_StorageOpening: opening the page from SYSTEM, which gathers the figures
// on the user-interface thread so that the first frame shows them (the slot
// files' summaries known, as the reading at start-up leaves them).
//
// BM_StorageGathering: one gathering of the figures (slot summaries, presets,
// kits, the +Rivur's size, the preset banks), as the refreshes run it off the
// user-interface thread.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "model/folders.hpp"
#include "model/project_files.hpp"
#include "model/project_slots.hpp"
#include "series/demo_song.hpp"
#include "support/app_rig.hpp"
#include "ui/screens/compose.hpp"
#include "ui/settings_menu/settings_menu.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using test_support::AppRig;

constexpr int DRIVE_FOLDERS = 25;
constexpr int FILES_PER_FOLDER = 40;

std::unique_ptr<AppRig> storage_rig() {
    auto rig = std::make_unique<AppRig>();
    const Project demo = build_demo_song(4);
    if (save_project_file(project_slot_path(0), demo)) {
        for (std::size_t s = 1; s < PROJECT_SLOT_COUNT; ++s) {
            std::error_code ec;
            fs::create_hard_link(project_slot_path(0), project_slot_path(s), ec);
        }
    }
    const std::string bytes(4096, 'x');
    for (int f = 0; f < DRIVE_FOLDERS; ++f) {
        const fs::path folder = drive_root() / ("FOLDER " + std::to_string(f));
        fs::create_directories(folder);
        for (int i = 0; i < FILES_PER_FOLDER; ++i) std::ofstream(folder / ("S" + std::to_string(i) + ".wav")) << bytes;
    }
    App& app = rig->app();
    // The slot files read once, as the reading beside the interface at
    // start-up does: the opening then reads none of them.
    (void)project_slot_summaries();
    app.open_settings();
    app.enter_settings_menu(MenuPos{menu_id::STORAGE, 0, 0, 0});
    return rig;
}

void BM_StorageFrame(benchmark::State& state) {
    const auto rig = storage_rig();
    App& app = rig->app();
    for (auto _ : state) {
        rig->frame(1.0 / 60.0);
        const OledBuffer buf = compose_oled(app, screen_clock(app));
        benchmark::DoNotOptimize(buf);
    }
    state.SetLabel("128 project files, 1000 +Rivur files");
}
BENCHMARK(BM_StorageFrame)->Unit(benchmark::kMicrosecond);

void BM_StorageOpening(benchmark::State& state) {
    const auto rig = storage_rig();
    App& app = rig->app();
    for (auto _ : state) {
        app.open_settings();
        app.enter_settings_menu(MenuPos{menu_id::STORAGE, 0, 0, 0});
        if (!app.storage_cache.figures || app.storage_cache.figures->projects != PROJECT_SLOT_COUNT)
            state.SkipWithError("a project slot did not read");
    }
    state.SetLabel("128 project files, 1000 +Rivur files");
}
BENCHMARK(BM_StorageOpening)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_StorageGathering(benchmark::State& state) {
    const auto rig = storage_rig();
    for (auto _ : state) {
        StorageFigures f = gather_storage_figures();
        if (f.projects != PROJECT_SLOT_COUNT) state.SkipWithError("a project slot did not read");
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK(BM_StorageGathering)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quill
