// One composed device screen per Screen value, on the test rig's App. The
// main screen is measured on SRC page 2 of a track holding a ten-minute stereo
// sample (the sample view reads the most), the TEMPO screen as it opens.
// Screens whose composer draws nothing yet measure the frame alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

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

}  // namespace
}  // namespace quill
