// The SETTINGS menu's costs on the user-interface thread.
//
// BM_ManageListFrame: one frame with the MANAGE list of 128 named slots open:
// App::update, the menu's rows (App::build_settings_menu) and their drawing
// with the SETTINGS list layout. Goal: well under 1 ms.
//
// BM_SlotListReread: the 128 slot summaries read afresh, as after every slot
// operation, with 128 slot files of a realistic project (the demo song) or of
// the largest project the program holds (hard links to one file, so that the
// disk holds it once).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "model/project_files.hpp"
#include "model/project_slots.hpp"
#include "oled/oled_buffer.hpp"
#include "series/demo_song.hpp"
#include "support/app_rig.hpp"
#include "support/worst_case_project.hpp"
#include "ui/menu/list_widgets.hpp"
#include "ui/settings_menu/settings_menu.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using test_support::AppRig;

constexpr int WORST_LOCKS_PER_TRIG = 8;

// A rig whose projects folder holds one file per slot, all with the bytes of
// `project` (hard links to the first).
std::unique_ptr<AppRig> rig_with_slots(const Project& project) {
    auto rig = std::make_unique<AppRig>();
    Project named = project;
    named.name = "a long project name";
    if (!save_project_file(project_slot_path(0), named)) return rig;
    for (std::size_t s = 1; s < PROJECT_SLOT_COUNT; ++s) {
        std::error_code ec;
        fs::create_hard_link(project_slot_path(0), project_slot_path(s), ec);
        if (ec) (void)save_project_file(project_slot_path(s), named);
    }
    return rig;
}

void BM_ManageListFrame(benchmark::State& state) {
    const auto rig = rig_with_slots(Project::create());
    App& app = rig->app();
    app.open_settings();
    app.enter_settings_menu(MenuPos{2, SLOT_LIST_MANAGE, 0, 0});
    rig->frame();
    OledBuffer screen;
    int turn = 1;
    for (auto _ : state) {
        app.settings_knob(turn);  // the cursor walks the list and back
        if (app.settings_menu.path.back().cursor == 0 || app.settings_menu.path.back().cursor == 127) turn = -turn;
        rig->frame();
        const SettingsPage page = app.build_settings_menu(app.settings_menu.path.back());
        screen = OledBuffer{};
        Oled::settings_list(screen, page.title, page.rows, static_cast<int>(app.settings_menu.path.back().cursor));
        benchmark::DoNotOptimize(screen);
        rig->take_commands();
    }
}
BENCHMARK(BM_ManageListFrame)->Unit(benchmark::kMicrosecond);

void BM_SlotListReread(benchmark::State& state) {
    const bool worst = state.range(0) != 0;
    const auto rig = rig_with_slots(worst ? test_support::worst_case_project(WORST_LOCKS_PER_TRIG) : build_demo_song(4));
    for (auto _ : state) {
        std::vector<SlotSummary> slots = read_slot_list();
        if (!slots[127].name) state.SkipWithError("a slot did not read");
        benchmark::DoNotOptimize(slots);
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(project_slot_path(0)));
    state.SetLabel(worst ? "worst case" : "demo song");
}
BENCHMARK(BM_SlotListReread)->Arg(0)->Iterations(10)->Unit(benchmark::kMillisecond);
// About four minutes a read on a fast machine: once.
BENCHMARK(BM_SlotListReread)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quill
