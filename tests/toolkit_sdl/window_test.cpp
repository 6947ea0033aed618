// The window's queries and commands, its aspect hints and its memory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

#include <unistd.h>

#include "support/display.hpp"
#include "ui/toolkit_sdl/testing/inject.hpp"

namespace quill::toolkit {
namespace {

class WindowState_ : public test_support::WindowTest {
protected:
    // Frames until the window system reports `size` (it answers asynchronously).
    bool settles_at(Vec2 size) {
        for (int i = 0; i < 100; ++i) {
            frame();
            if (window().state().inner.size() == size) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(WindowState_, SizeCommandsKeepTheMinimumSize) {
    const WindowState s = window().state();
    EXPECT_EQ(s.inner.size(), (Vec2{400, 300}));
    EXPECT_FALSE(s.minimised);
    EXPECT_FALSE(s.maximised);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.pixels_per_point, 1.0f);
    ASSERT_TRUE(s.monitor_size);
    EXPECT_GT(s.monitor_size->x, 400.0f);
    window().set_inner_size({640, 480});
    EXPECT_TRUE(settles_at({640, 480}));
    frame([](Ui& ui) { EXPECT_EQ(ui.input().screen_size, (Vec2{640, 480})); });
    EXPECT_EQ(frame().width, 640);
    window().set_inner_size({20, 10});  // the fixture's minimum is 100 x 100
    EXPECT_TRUE(settles_at({100, 100}));
    window().set_inner_size({std::numeric_limits<float>::quiet_NaN(), -5});
    EXPECT_TRUE(settles_at({100, 100}));
    window().leave_maximised();  // not maximised: nothing to do
    window().leave_fullscreen();
    EXPECT_TRUE(settles_at({100, 100}));
}

TEST_F(WindowState_, AspectHintsFollowTheAspectAndTheExtraSize) {
    EXPECT_EQ(testing::window_aspect_hints(window()), std::nullopt);
    window().set_extra_size(0, 70);
    EXPECT_EQ(testing::window_aspect_hints(window()), std::nullopt) << "no aspect set yet";
    window().set_aspect(11287);
    EXPECT_EQ(testing::window_aspect_hints(window()), (AspectHints{11287, 10000, 0, 70}));
    window().set_extra_size(12, 118);
    EXPECT_EQ(testing::window_aspect_hints(window()), (AspectHints{11287, 10000, 12, 118}));
    window().set_extra_size(-1, 118);
    EXPECT_EQ(testing::window_aspect_hints(window()), std::nullopt);
    window().set_extra_size(0, 70);
    EXPECT_EQ(testing::window_aspect_hints(window()), (AspectHints{11287, 10000, 0, 70}));
    window().set_aspect(0);
    EXPECT_EQ(testing::window_aspect_hints(window()), std::nullopt);
}

TEST_F(WindowState_, WidgetMemoryLastsUntilForgotten) {
    const Id tip = child_id(make_id("ctl", "Func"), "hover");
    frame([&](Ui& ui) {
        EXPECT_EQ(ui.memory(tip), std::nullopt);
        ui.set_memory(tip, ui.input().time);
    });
    double time = 0;
    frame([&](Ui& ui) {
        ASSERT_TRUE(ui.memory(tip));
        EXPECT_LE(*ui.memory(tip), ui.input().time);
        EXPECT_GT(ui.input().dt, 0.0f);
        time = ui.input().time;
        ui.forget(tip);
    });
    frame([&](Ui& ui) {
        EXPECT_EQ(ui.memory(tip), std::nullopt);
        EXPECT_GE(ui.input().time, time);
    });
}

// A program's window as another process sees it (the program-level tests
// look at the program so): found by the process it belongs to, never by its
// title alone, which every program of the kind on the display shares.
TEST_F(WindowState_, IsFoundFromOutsideByItsProcessNotByItsTitle) {
    ASSERT_EQ(WindowOptions{}.title, options().title) << "the window has the program's title";
    const auto x = testing::ProgramWindows::connect();
    ASSERT_TRUE(x);
    frame();
    EXPECT_TRUE(x->find(::getpid()));
    // A process with no window (the test's parent): this window is not its.
    EXPECT_FALSE(x->find(::getppid()));
}

}  // namespace
}  // namespace quill::toolkit

namespace quill::toolkit {
namespace {

// Without a display the window does not open, and says why (SDL would fall
// back to a driver that shows nothing).
TEST(WindowOpening, WithoutADisplayItFailsWithAReason) {
    const auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto display = saved("DISPLAY");
    const auto wayland = saved("WAYLAND_DISPLAY");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const auto w = open_sdl_window(WindowOptions{});
    if (display) ::setenv("DISPLAY", display->c_str(), 1);
    if (wayland) ::setenv("WAYLAND_DISPLAY", wayland->c_str(), 1);
    ASSERT_FALSE(w);
    EXPECT_NE(w.error().find("no display"), std::string::npos) << w.error();
}

}  // namespace
}  // namespace quill::toolkit
