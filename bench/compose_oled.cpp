// One composed device screen per Screen value, on the test rig's App. The
// main screen is measured on SRC page 2 of a track holding a ten-minute stereo
// sample (the sample view reads the most), the TEMPO screen as it opens. TRIM
// is measured on a 66-second stereo take and the library list on 2048 rows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "sample/picture_peaks.hpp"
#include "sample/sampler_view.hpp"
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
        t.values[pid::SAMP] = 1;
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
// Its peaks are kept per sample, so this is every frame after the first.
void BM_ComposeSamplePage(benchmark::State& state) {
    App& app = rig().app();
    app.screen = Screen::Main;
    app.page = Page::Src;
    app.subpage = 1;
    app.project.tracks[0].values[pid::SAMP] = static_cast<std::int16_t>(state.range(0));
    for (auto _ : state) {
        const OledBuffer buf = compose_oled(app, screen_clock(app));
        benchmark::DoNotOptimize(buf);
    }
    app.project.tracks[0].values[pid::SAMP] = 1;
}
BENCHMARK(BM_ComposeSamplePage)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);

// The first frame that shows a sample put into its slot without the App's
// loading, which reads the peaks when a sample is loaded: every frame the slot
// holds a sample not seen before (the ten-minute one under a new owner).
void BM_ComposeSamplePageFirstFrame(benchmark::State& state) {
    App& app = rig().app();
    app.screen = Screen::Main;
    app.page = Page::Src;
    app.subpage = 1;
    const SharedSample kept = app.sample_buffers[0];
    for (auto _ : state) {
        app.sample_buffers[0] = SharedSample(kept.get(), [kept](const SampleData*) {});
        const OledBuffer buf = compose_oled(app, screen_clock(app));
        benchmark::DoNotOptimize(buf);
    }
    app.sample_buffers[0] = kept;
}
BENCHMARK(BM_ComposeSamplePageFirstFrame)->Unit(benchmark::kMicrosecond);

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

// TRIM on a 66-second stereo take. Argument 0: the same view every frame, at
// zoom 0 (the column peaks are kept); 1: the view at zoom 2 scrolled by one
// detent every frame (the columns that came into view are measured); 2: the
// zoom changing between 2 and 3 every frame (every column measured from the
// take's block peaks); 3: a new take every frame, as the first frame after a
// recording, its block peaks made with it; 4: the same without them (the
// screen reads the whole take once).
void BM_ComposeTrim(benchmark::State& state) {
    App& app = rig().app();
    app.screen = Screen::Trim;
    SamplerView v;
    v.take = sample_of(66);
    v.peaks = take_peaks(v.take);
    v.start = 48000;
    v.end = 48000 * 60;
    v.centre = 33.0 * 48000;
    v.stereo = true;
    const int c = static_cast<int>(state.range(0));
    if (c == 1 || c == 2) v.zoom = 2;
    SamplerView other = v;
    if (c >= 3) {
        other.take = sample_of(66);
        other.peaks = c == 3 ? take_peaks(other.take) : nullptr;
        if (c == 4) v.peaks = nullptr;
    }
    app.sampler_view = v;
    std::int32_t detent = 1;
    for (auto _ : state) {
        SamplerView& view = *app.sampler_view;
        if (c == 1) {
            // back and forth over the middle of the take
            if (view.centre > 45.0 * 48000) detent = -1;
            if (view.centre < 20.0 * 48000) detent = 1;
            view.scroll(detent);
        } else if (c == 2) {
            view.zoom = view.zoom == 2 ? 3 : 2;
        } else if (c >= 3) {
            view = view.take == v.take ? other : v;
        }
        const OledBuffer buf = compose_oled(app, screen_clock(app));
        benchmark::DoNotOptimize(buf);
    }
    static constexpr const char* LABELS[] = {"66 s stereo, same view", "66 s stereo, zoom 2, scrolling",
                                             "66 s stereo, zoom changing", "66 s stereo, new take",
                                             "66 s stereo, new take without its peaks"};
    state.SetLabel(LABELS[c]);
    app.sampler_view.reset();
}
BENCHMARK(BM_ComposeTrim)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The one-off cost of the main screen's picture peaks of a ten-minute stereo
// sample, read when it is loaded.
void BM_PicturePeaks(benchmark::State& state) {
    const SampleData& s = *rig().app().sample_buffers[0];
    for (auto _ : state) {
        const PicturePeaks peaks = read_picture_peaks(s);
        benchmark::DoNotOptimize(peaks);
    }
    state.SetLabel("10-minute stereo sample");
}
BENCHMARK(BM_PicturePeaks)->Unit(benchmark::kMicrosecond);

// The one-off cost of the block peaks of a ten-minute stereo sample.
void BM_TakePeaks(benchmark::State& state) {
    const SharedSample& s = rig().app().sample_buffers[0];
    for (auto _ : state) {
        const auto peaks = take_peaks(s);
        benchmark::DoNotOptimize(peaks);
    }
    state.SetLabel("10-minute stereo sample");
}
BENCHMARK(BM_TakePeaks)->Unit(benchmark::kMillisecond);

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

// Argument 0: the view still; 1: at zoom 3 (an eighth of the sample), scrolled
// by one detent every frame, as a knob turn moves it; 2: the zoom changing
// between 3 and 4 every frame, so every column is read anew.
void BM_ComposeSliceEditor(benchmark::State& state) {
    App& app = rig().app();
    Track& t = app.project.tracks[0];
    const Track kept = t;
    t.machine = Machine::Slice;
    t.values[pid::SAMP] = 1;  // the ten-minute sample
    for (std::uint32_t i = 0; i < 64; ++i) t.slices.push_back({i * 450000, (i + 1) * 450000, i * 450000});
    app.screen = Screen::SliceEdit;
    app.slice_view = SliceView{};
    app.slice_view.cursor = 20;
    app.slice_view.centre = 14400000;
    const int c = static_cast<int>(state.range(0));
    if (c != 0) app.slice_view.zoom = 3;
    const std::uint64_t n = app.sample_buffers[0]->left.size();
    std::int32_t detent = 1;
    for (auto _ : state) {
        if (c == 1) {
            // back and forth over the middle of the sample
            if (app.slice_view.centre > 0.7 * static_cast<double>(n)) detent = -1;
            if (app.slice_view.centre < 0.3 * static_cast<double>(n)) detent = 1;
            app.slice_view.scroll(detent, n);
        } else if (c == 2) {
            app.slice_view.zoom = app.slice_view.zoom == 3 ? 4 : 3;
        }
        const OledBuffer buf = compose_oled(app, screen_clock(app));
        benchmark::DoNotOptimize(buf);
    }
    static constexpr const char* LABELS[] = {"view still", "zoom 3, scrolling", "zoom changing"};
    state.SetLabel(LABELS[c]);
    app.slice_view = SliceView{};
    t = kept;
}
BENCHMARK(BM_ComposeSliceEditor)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quill
