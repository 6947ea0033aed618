// The samples browser on the App's test rig, over real files: listing a
// folder of 5,000 WAV files (goal: under 50 ms), a frame of the SAMPLES
// screen showing that listing (goal: under 1 ms; App::update alone, the
// screen's drawing is bench_compose_oled's, and a second figure adds the
// listing done after a received sample dump), and one AUTO-PREVIEW step onto
// a one-minute stereo file, decoded beside the interface.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/folders.hpp"
#include "support/app_rig.hpp"
#include "ui/screens/compose.hpp"
#include "wav/wav_writer.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using test_support::AppRig;
using test_support::RigOptions;

constexpr int FILE_COUNT = 5000;

AppRig& rig() {
    // Dropped at exit, with its data folder.
    static const std::unique_ptr<AppRig> r = [] {
        RigOptions o;
        o.cli.empty = true;
        o.storage = false;  // no session saves among the frames
        auto made = std::make_unique<AppRig>(o);
        const fs::path many = drive_root() / "Many";
        const std::vector<float> one_frame{0.0f};
        for (int i = 0; i < FILE_COUNT; ++i) {
            // Names in no particular order, some differing only in case.
            const std::string name = (i % 3 == 0 ? "Take " : "take ") + std::to_string((i * 7919) % 100000) + ".wav";
            (void)write_wav(many / name, one_frame, std::nullopt, WAV_RATE);
        }
        const std::vector<float> minute(60 * 48000, 0.25f);
        (void)write_wav(drive_root() / "Long" / "minute.wav", minute, minute, WAV_RATE);
        fs::create_directories(drive_root() / "Long" / "A folder");
        made->frame();
        made->take_commands();
        return made;
    }();
    return *r;
}

void open_folder(App& app, std::string name) {
    app.open_samples();
    app.samples_browser.view = SamplesView::Drive;
    app.samples_browser.folder = {std::move(name)};
    app.samples_browser.refresh();
}

void BM_ListFolderOf5000Files(benchmark::State& state) {
    App& app = rig().app();
    open_folder(app, "Many");
    for (auto _ : state) {
        app.samples_browser.refresh();
        benchmark::DoNotOptimize(app.samples_browser.rows.data());
    }
    state.counters["rows"] = static_cast<double>(app.samples_browser.rows.size());
}
BENCHMARK(BM_ListFolderOf5000Files)->Unit(benchmark::kMillisecond);

void BM_FrameShowingTheListing(benchmark::State& state) {
    AppRig& r = rig();
    open_folder(r.app(), "Many");
    r.app().samples_browser.list_cursor = 2500;
    for (auto _ : state) {
        r.frame();
        const OledBuffer buf = compose_oled(r.app(), screen_clock(r.app()));
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(BM_FrameShowingTheListing)->Unit(benchmark::kMicrosecond);

// The frame after a received dump was saved: it lists the folder again.
void BM_FrameWithRefresh(benchmark::State& state) {
    AppRig& r = rig();
    open_folder(r.app(), "Many");
    for (auto _ : state) {
        r.frame();
        r.app().samples_browser.refresh();
    }
}
BENCHMARK(BM_FrameWithRefresh)->Unit(benchmark::kMillisecond);

// Onto the one-minute file with AUTO-PREVIEW on: the user-interface thread's
// part, the step that asks for the preview and the frame step that takes the
// decoded sample over and pushes it; the decoding beside it is not timed.
void BM_AutoPreviewStepOntoAMinuteOfStereo(benchmark::State& state) {
    AppRig& r = rig();
    App& app = r.app();
    open_folder(app, "Long");  // rows: the folder, then minute
    app.samples_browser.auto_preview = true;
    for (auto _ : state) {
        app.samples_browser.list_cursor = 0;
        app.samples_move_cursor(1);
        state.PauseTiming();
        while (!app.preview_jobs.idle()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        state.ResumeTiming();
        app.take_decoded_preview();
        state.PauseTiming();
        if (r.take_commands().empty()) state.SkipWithError("no preview");
        state.ResumeTiming();
    }
}
// A fixed count: the untimed decoding would otherwise set the number of runs.
BENCHMARK(BM_AutoPreviewStepOntoAMinuteOfStereo)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same file decoded on the calling thread, as the preview step did it
// before the decoding moved beside the interface (loads still do).
void BM_DecodeAMinuteOfStereoOnTheCallingThread(benchmark::State& state) {
    App& app = rig().app();
    const std::string path = (drive_root() / "Long" / "minute.wav").string();
    for (auto _ : state) benchmark::DoNotOptimize(app.sample_for_path(path));
}
BENCHMARK(BM_DecodeAMinuteOfStereoOnTheCallingThread)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace quill
