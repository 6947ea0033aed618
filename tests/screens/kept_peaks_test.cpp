// The waveform pictures keep the column peaks they read (per sample on the main
// screen, per view in the slice editor and TRIM). Whatever was drawn before, a
// frame equals the one composed by a thread that has kept nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

#include "screens/screen_fixture.hpp"

namespace quill {
namespace {

// Loud and quiet stretches, so that every picture differs by sample and view.
std::shared_ptr<SampleData> wave(std::size_t n, float shape) {
    auto s = std::make_shared<SampleData>();
    for (std::size_t i = 0; i < n; ++i) {
        const float x = static_cast<float>(i);
        const float v = std::sin(x * 0.37f * shape) * std::fabs(std::sin(x * 0.00021f * shape));
        s->left.push_back(v);
        s->right.push_back(i % 7777 == 0 ? 0.9f : 0.3f * v);
    }
    return s;
}

class KeptPeaks : public test_support::ScreenTest {
protected:
    // The frame composed on a thread of its own, with nothing kept.
    OledBuffer fresh() {
        OledBuffer out;
        std::thread([&] { out = compose_oled(app(), screen_clock(app())); }).join();
        return out;
    }
    void expect_fresh(const char* what) {
        const OledBuffer buf = compose();
        EXPECT_EQ(test_support::ascii_dump(buf), test_support::ascii_dump(fresh())) << what;
        test_support::dump_png_if_asked(buf, std::string("kept_peaks ") + what);
    }
};

TEST_F(KeptPeaks, MainScreenShowsTheSampleNowInTheSlot) {
    app().page = Page::Src;
    app().subpage = 1;
    track().machine = Machine::Werp;
    track().values[pid::SAMP] = 1;
    SampleData a = *wave(90001, 1.0f), b = *wave(90001, 3.0f);
    app().sample_buffers = {SharedSample(new SampleData(std::move(a)))};
    const OledBuffer first = compose();
    // The sample freed and another made: it may take the same address (it
    // does with the usual allocator, not under the address sanitizer).
    app().sample_buffers = {};
    app().sample_buffers = {SharedSample(new SampleData(std::move(b)))};
    expect_fresh("another sample in the slot");
    EXPECT_NE(test_support::ascii_dump(compose()), test_support::ascii_dump(first));
    for (const std::size_t n : {2u, 3u, 107u, 109u, 600u}) {
        app().sample_buffers = {SharedSample(wave(n, 1.0f))};
        expect_fresh("a short sample");
    }
}

TEST_F(KeptPeaks, SliceEditorScrolledAndZoomed) {
    app().screen = Screen::SliceEdit;
    track().machine = Machine::Slice;
    track().values[pid::SAMP] = 1;
    track().slices = {{1000, 90000, 1000}, {90000, 200000, 90000}};
    app().sample_rate = 48000;
    const std::size_t n = 400001;
    app().sample_buffers = {SharedSample(wave(n, 1.0f))};
    SliceView& v = app().slice_view;
    v.centre = n / 2.0;
    expect_fresh("the first view");
    for (const std::int32_t zoom : {2, 3, 1, 9}) {
        v.change_zoom(zoom - v.zoom, n, 100000.0);
        v.zoom = zoom;
        expect_fresh("zoomed");
        for (const std::int32_t d : {1, 1, -3, 5}) {
            v.scroll(d, n);
            expect_fresh("scrolled");
        }
    }
    v.amp_zoom = 2;
    expect_fresh("amplitude zoom");
    app().sample_buffers = {SharedSample(wave(n, 2.0f))};
    expect_fresh("another sample");
}

TEST_F(KeptPeaks, TrimAfterNewTakesAndMoves) {
    app().screen = Screen::Trim;
    const auto a = wave(200000, 1.0f), b = wave(200000, 2.5f);
    SamplerView first = convert_channels(a->left, a->right, RecordChannels::StereoLR, 48000);
    app().sampler_view = first;
    expect_fresh("a new take");
    app().sampler_view->change_zoom(2);
    app().sampler_view->scroll(3);
    expect_fresh("zoomed and scrolled");
    // A take made without its block peaks, and one given another take's.
    SamplerView second = convert_channels(b->left, b->right, RecordChannels::MonoL, 48000);
    second.peaks = nullptr;
    app().sampler_view = second;
    expect_fresh("a take without its peaks");
    second.peaks = first.peaks;
    second.zoom = 1;
    app().sampler_view = second;
    expect_fresh("a take with another take's peaks");
    app().sampler_view->take = std::make_shared<SampleData>(SampleData{{0.5f}, {0.5f}, "RECORDING"});
    expect_fresh("a one-frame take");
}

}  // namespace
}  // namespace quill
