// Whole screens against pictures kept in tests/data/screens (64 lines of '#'
// and '.'), each checked by eye against its layout before it was kept. With
// QUILL_UPDATE_GOLDENS set the pictures are written instead; with
// QUILL_OLED_PNG_DIR set every screen is also written as a PNG to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "screens/screen_fixture.hpp"

namespace quill {
namespace {

using test_support::ascii_dump;

const std::filesystem::path GOLDEN_DIR = std::filesystem::path(QUILL_TEST_DATA) / "screens";

::testing::AssertionResult matches_golden(const OledBuffer& buf, const std::string& name) {
    test_support::dump_png_if_asked(buf, name);
    const std::filesystem::path file = GOLDEN_DIR / (name + ".txt");
    const std::string now = ascii_dump(buf);
    if (const char* update = std::getenv("QUILL_UPDATE_GOLDENS"); update && *update) {
        std::filesystem::create_directories(GOLDEN_DIR);
        std::ofstream(file, std::ios::binary) << now;
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return ::testing::AssertionFailure() << "no picture " << file;
    std::stringstream kept;
    kept << in.rdbuf();
    if (kept.str() == now) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " differs; now:\n" << now;
}

// A decaying two-tone sound: a recognisable waveform for the sample view.
SharedSample tone(std::size_t n) {
    auto s = std::make_shared<SampleData>();
    s->left.resize(n);
    s->right.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        const double env = std::exp(-4.0 * t);
        s->left[i] = static_cast<float>(env * std::sin(2 * std::numbers::pi * 37.0 * t));
        s->right[i] = static_cast<float>(0.5 * env * std::sin(2 * std::numbers::pi * 91.0 * t));
    }
    return s;
}

class StartupScreens : public test_support::ScreenTest {
protected:
    StartupScreens() : ScreenTest(false) {}
};

TEST_F(StartupScreens, TrigPage) { EXPECT_TRUE(matches_golden(compose(), "main_trig")); }

TEST_F(StartupScreens, AmpPage) {
    app().page = Page::Amp;
    EXPECT_TRUE(matches_golden(compose(), "main_amp"));
}

TEST_F(StartupScreens, SamplePageOfASampleTrack) {
    app().page = Page::Src;
    app().subpage = 1;
    track().machine = Machine::Oneshot;
    track().values[pid::SAMP] = 1;
    track().values[pid::STRT] = 20;
    track().values[pid::SLEN] = 70;
    track().values[88] = 50;  // LOOP
    app().sample_buffers = {tone(48000)};
    EXPECT_TRUE(matches_golden(compose(), "main_src2"));
}

TEST_F(StartupScreens, Tempo) {
    app().screen = Screen::Tempo;
    EXPECT_TRUE(matches_golden(compose(), "tempo"));
}

TEST_F(StartupScreens, PageSetupPerTrack) {
    app().screen = Screen::Length;
    app().project.setup.per_track = true;
    app().track = 2;
    app().project.setup.tlen[2] = 48;
    app().project.setup.tspeed[2] = 5;
    app().project.setup.change = 64;
    EXPECT_TRUE(matches_golden(compose(), "page_setup_track"));
}

}  // namespace
}  // namespace quill
