// One composed device screen per Screen value, on the test rig's App. The
// main screen is measured on SRC page 2 of a track holding a ten-minute stereo
// sample (the sample view reads the most), the TEMPO screen as it opens.
// Screens whose composer draws nothing yet measure the frame alone. TRIM is
// measured on a 66-second stereo take and the library list on 2048 rows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "support/app_rig.hpp"
#include "ui/screens/compose.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::RigOptions;

SharedSample sample_of(std::size_t seconds) {
    const std::size_t frames = 48000 * seconds;
    auto s = std::make_shared<SampleData>();
    s->left.resize(frames);
    s->right.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const float v = std::sin(static_cast<float>(i % 4800) * 0.0013f) *
                        (1.0f - static_cast<float>(i) / static_cast<float>(frames));
        s->left[i] = v;
        s->right[i] = -0.5f * v;
    }
    return s;
}

AppRig& rig() {
    static const std::unique_ptr<AppRig> r = [] {
        auto a = std::make_unique<AppRig>(RigOptions{});
        App& app = a->app();
        app.blink_time = 0.0;
        Track& t = app.project.tracks[0];
        t.machine = Machine::Oneshot;
        t.values[6] = 1;
        app.sample_buffers = {sample_of(600), sample_of(60), sample_of(10)};
        return a;
    }();
    return *r;
}

void BM_ComposeScreen(benchmark::State& state) {
    App& app = rig().app();
    const auto screen = static_cast<Screen>(state.range(0));
    app.screen = screen;
    app.page = screen == Screen::Main ? Page::Src : Page::Trig;
    app.subpage = screen == Screen::Main ? 1 : 0;
    for (auto _ : state) {
        const OledBuffer buf = compose_oled(app, screen_clock(app));
        benchmark::DoNotOptimize(buf);
    }
    state.SetLabel(screen == Screen::Main ? "SRC page 2, 10-minute sample" : "");
}
BENCHMARK(BM_ComposeScreen)->DenseRange(0, 24)->Unit(benchmark::kMicrosecond);

// The sample view alone costs by the sample's length (slot 1: ten minutes,
// 2: one minute, 3: ten seconds): a long sample's strided reads miss the caches.
void BM_ComposeSamplePage(benchmark::State& state) {
    App& app = rig().app();
    app.screen = Screen::Main;
    app.page = Page::Src;
    app.subpage = 1;
    app.project.tracks[0].values[6] = static_cast<std::int16_t>(state.range(0));
    for (auto _ : state) {
        const OledBuffer buf = compose_oled(app, screen_clock(app));
        benchmark::DoNotOptimize(buf);
    }
    app.project.tracks[0].values[6] = 1;
}
BENCHMARK(BM_ComposeSamplePage)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);

// The main screen on the TRIG page, the screen most often shown.
void BM_ComposeMainTrigPage(benchmark::State& state) {
    App& app = rig().app();
    app.screen = Screen::Main;
    app.page = Page::Trig;
    app.subpage = 0;
    for (auto _ : state) {
        const OledBuffer buf = compose_oled(app, screen_clock(app));
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(BM_ComposeMainTrigPage)->Unit(benchmark::kMicrosecond);

// TRIM on a 66-second stereo take at zoom 0. Argument 0: the same view every
// frame (the column peaks are kept); 1: the view moves every frame, as while
// scrolling or zooming (the columns are measured again from the take's block
// peaks); 2: a new take every frame, as the first frame after a recording
// (the whole take is read).
void BM_ComposeTrim(benchmark::State& state) {
    App& app = rig().app();
    app.screen = Screen::Trim;
    SamplerView v;
    v.take = sample_of(66);
    v.start = 48000;
    v.end = 48000 * 60;
    v.centre = 33.0 * 48000;
    v.stereo = true;
    app.sampler_view = v;
    const bool moving = state.range(0) == 1;
    const bool new_take = state.range(0) == 2;
    const SharedSample other = new_take ? sample_of(66) : nullptr;
    double nudge = 0.0;
    for (auto _ : state) {
        if (new_take) app.sampler_view->take = app.sampler_view->take == other ? v.take : other;
        if (moving) {
            nudge = nudge == 0.0 ? 1.0 : 0.0;
            app.sampler_view->centre = 33.0 * 48000 + nudge;
        }
        const OledBuffer buf = compose_oled(app, screen_clock(app));
        benchmark::DoNotOptimize(buf);
    }
    state.SetLabel(new_take ? "66 s stereo, new take" : moving ? "66 s stereo, view moving" : "66 s stereo, same view");
    app.sampler_view.reset();
}
BENCHMARK(BM_ComposeTrim)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The library list of all 2048 preset slots, the cursor in the middle, every
// row named, tagged and selected.
void BM_ComposeLibrary(benchmark::State& state) {
    App& app = rig().app();
    app.screen = Screen::Library;
    LibraryState& lib = app.library;
    lib.kind = LibraryKind::Presets;
    lib.mode = LibraryMode::Manage;
    lib.rows.clear();
    lib.selection.clear();
    for (std::uint64_t i = 0; i < 2048; ++i) {
        lib.rows.push_back(LibraryRow{"BASS", "PRESET NAME " + std::to_string(i), i, i % 3 == 0});
        lib.selection.push_back(i);
    }
    lib.cursor = 1024;
    lib.popup = state.range(0) != 0 ? LibraryPopup::Filter : LibraryPopup::List;
    for (auto _ : state) {
        const OledBuffer buf = compose_oled(app, screen_clock(app));
        benchmark::DoNotOptimize(buf);
    }
    state.SetLabel(state.range(0) != 0 ? "2048 rows, FILTER open" : "2048 rows");
    lib = LibraryState{};
}
BENCHMARK(BM_ComposeLibrary)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// PROJECT RAM with every one of the 1016 slots loaded (each row sizes its
// sample by probing it), and the slice editor over the ten-minute sample.
void BM_ComposeProjectRam(benchmark::State& state) {
    App& app = rig().app();
    const DecodedSamples kept = app.sample_buffers;
    const SharedSample one = sample_of(10);
    app.sample_buffers.assign(1016, one);
    app.project.samples.assign(1016, SampleRef{"a sample name", "/drive/a sample name.wav"});
    app.screen = Screen::Samples;
    app.samples_browser.view = SamplesView::Ram;
    app.samples_browser.ram_cursor = 500;
    for (auto _ : state) {
        const OledBuffer buf = compose_oled(app, screen_clock(app));
        benchmark::DoNotOptimize(buf);
    }
    app.sample_buffers = kept;
    app.samples_browser.view = SamplesView::Menu;
}
BENCHMARK(BM_ComposeProjectRam)->Unit(benchmark::kMicrosecond);

void BM_ComposeSliceEditor(benchmark::State& state) {
    App& app = rig().app();
    Track& t = app.project.tracks[0];
    const Track kept = t;
    t.machine = Machine::Slice;
    t.values[6] = 1;  // the ten-minute sample
    for (std::uint32_t i = 0; i < 64; ++i) t.slices.push_back({i * 450000, (i + 1) * 450000, i * 450000});
    app.screen = Screen::SliceEdit;
    app.slice_view.cursor = 20;
    app.slice_view.centre = 14400000;
    const bool scrolling = state.range(0) != 0;
    for (auto _ : state) {
        // scrolling moves the view every frame, so its peaks are read anew
        if (scrolling) app.slice_view.centre += 4 * 228572.0 * (app.slice_view.centre < 20000000 ? 1 : -30);
        const OledBuffer buf = compose_oled(app, screen_clock(app));
        benchmark::DoNotOptimize(buf);
    }
    state.SetLabel(scrolling ? "view moving every frame" : "view still");
    t = kept;
}
BENCHMARK(BM_ComposeSliceEditor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quill
