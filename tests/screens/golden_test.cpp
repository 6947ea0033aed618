// Whole screens against pictures kept in tests/data/screens (64 lines of '#'
// and '.'), each checked by eye against its layout before it was kept. With
// QUILL_UPDATE_GOLDENS set the pictures are written instead; with
// QUILL_OLED_PNG_DIR set every screen is also written as a PNG to look at.
#include <gtest/gtest.h>

#include "screens/golden.hpp"
#include "screens/screen_fixture.hpp"

namespace quill {
namespace {

using test_support::matches_golden;
using test_support::tone;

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
