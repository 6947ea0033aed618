// The library's listing over a full +Rivur: every preset and kit file read and
// parsed at each refresh, and a frame while the 2,048-row list shows. The
// files are made here, in the test rig's data folder: the demo kit's track
// sounds with two tags each, as indented JSON, as the program writes them.
#include <benchmark/benchmark.h>

#include <memory>

#include "model/project.hpp"
#include "model/folders.hpp"
#include "model/library_files.hpp"
#include "model/library_slots.hpp"
#include "oled/text.hpp"
#include "support/app_rig.hpp"
#include "ui/library/library.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::RigOptions;

std::unique_ptr<AppRig> library_rig(std::uint64_t presets, std::uint64_t kits) {
    RigOptions o;
    o.cli.empty = true;
    auto rig = std::make_unique<AppRig>(o);
    const Project demo = Project::demo();
    const std::vector<Preset> sounds = Kit::from_project(demo, "DEMO").track_presets();
    for (std::uint64_t s = 0; s < presets; ++s) {
        Preset p = sounds[s % sounds.size()];
        p.name = "SOUND " + std::to_string(s);
        p.tags = {std::string(PRESET_TAGS[s % 16]), std::string(PRESET_TAGS[(s + 5) % 16])};
        (void)save_preset(presets_dir(), s, p);
    }
    for (std::uint64_t s = 0; s < kits; ++s) (void)save_kit(kits_dir(), s, Kit::from_project(demo, "KIT " + std::to_string(s)));
    return rig;
}

// The bytes of the files a refresh reads.
double folder_bytes(const std::filesystem::path& folder) {
    double total = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) total += static_cast<double>(e.file_size());
    return total;
}

void BM_RefreshPresets(benchmark::State& state) {
    const auto rig = library_rig(static_cast<std::uint64_t>(state.range(0)), 0);
    rig->app().open_library(LibraryKind::Presets, LibraryMode::Manage, false);
    for (auto _ : state) {
        rig->app().refresh_library();
        benchmark::DoNotOptimize(rig->app().library.rows.data());
    }
    state.counters["rows"] = static_cast<double>(rig->app().library.rows.size());
    state.counters["bytes"] = folder_bytes(presets_dir());
}
BENCHMARK(BM_RefreshPresets)->Arg(1000)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_RefreshKits(benchmark::State& state) {
    const auto rig = library_rig(0, 1024);
    rig->app().open_library(LibraryKind::Kits, LibraryMode::Manage, false);
    for (auto _ : state) {
        rig->app().refresh_library();
        benchmark::DoNotOptimize(rig->app().library.rows.data());
    }
    state.counters["rows"] = static_cast<double>(rig->app().library.rows.size());
    state.counters["bytes"] = folder_bytes(kits_dir());
}
BENCHMARK(BM_RefreshKits)->Unit(benchmark::kMillisecond);

// Until the library screen's composer exists, the frame is the App's update
// followed by what the list draws: the seven visible rows' labels, names and
// tags over an OledBuffer.
void BM_FrameWithFullList(benchmark::State& state) {
    const auto rig = library_rig(2048, 0);
    App& app = rig->app();
    app.open_library(LibraryKind::Presets, LibraryMode::Manage, false);
    app.library.show_all_slots = true;
    app.refresh_library();
    app.library.cursor = 1000;
    rig->frame();
    (void)rig->take_commands();
    OledBuffer screen{};
    for (auto _ : state) {
        rig->frame();
        const LibraryState& lib = app.library;
        const std::size_t count = lib.rows.size();
        const std::size_t first = std::min(lib.cursor > 3 ? lib.cursor - 3 : 0, count > 7 ? count - 7 : 0);
        screen.bytes.fill(0);
        for (std::size_t j = 0; j < 7 && first + j < count; ++j) {
            const LibraryRow& row = lib.rows[first + j];
            const int y = static_cast<int>(7 * j + 11);
            Oled::text(screen, 6, y, FONT_SMALL, library_row_label(lib.kind, row.slot), 1);
            Oled::text(screen, 35, y, FONT_SMALL, row.name ? *row.name : "----", 1);
            Oled::text(screen, 127 - text_width(FONT_SMALL, row.tags_text), y, FONT_SMALL, row.tags_text, 1);
        }
        benchmark::DoNotOptimize(screen.bytes.data());
    }
    state.counters["rows"] = static_cast<double>(app.library.rows.size());
}
BENCHMARK(BM_FrameWithFullList)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quill
