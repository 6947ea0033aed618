// Opening the window on a display server that hangs up new connections for a
// while (as one does while it resets after its last client left, or when it
// is too busy to take them): the window asks again and opens.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/display.hpp"
#include "support/fake_display.hpp"

namespace quill::toolkit {
namespace {

namespace fs = std::filesystem;
using test_support::display_socket;
using test_support::FakeDisplay;

// The number of the display DISPLAY names (":5" or ":5.0"), when it is local.
std::optional<int> local_display_number() {
    const char* display = std::getenv("DISPLAY");
    if (!display || display[0] != ':') return std::nullopt;
    return std::atoi(display + 1);
}

TEST(DisplayRetry, AServerThatHangsUpNewConnectionsForAWhileStillOpensTheWindow) {
    const std::optional<int> real = local_display_number();
    if (!real || !fs::exists(display_socket(*real))) {
        if (test_support::display_required()) FAIL() << "no local display";
        GTEST_SKIP() << "no local display";
    }
    FakeDisplay display(*real, 3);
    ASSERT_TRUE(display.ready());
    const std::string old = std::getenv("DISPLAY");
    ::setenv("DISPLAY", display.name().c_str(), 1);
    auto window = open_sdl_window(WindowOptions{});
    ::setenv("DISPLAY", old.c_str(), 1);
    ASSERT_TRUE(window) << window.error();
    EXPECT_EQ(display.hung_up(), 3);
    window->reset();
}

// A display named but never answering: "no display" once DISPLAY_WAIT is over.
TEST(DisplayRetry, ADisplayThatNeverAnswersIsGivenUp) {
    if (!local_display_number()) GTEST_SKIP() << "no local display";
    FakeDisplay display(0, 1 << 30);
    ASSERT_TRUE(display.ready());
    const std::string old = std::getenv("DISPLAY");
    ::setenv("DISPLAY", display.name().c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    auto window = open_sdl_window(WindowOptions{});
    const auto took = std::chrono::steady_clock::now() - start;
    ::setenv("DISPLAY", old.c_str(), 1);
    ASSERT_FALSE(window);
    EXPECT_NE(window.error().find("no display"), std::string::npos) << window.error();
    EXPECT_GE(took, DISPLAY_WAIT / 2) << "asked again for a while";
    EXPECT_GT(display.hung_up(), 3);
}

// A display that takes the connection and never answers holds the X library,
// which waits without a limit of its own: once the window has not opened
// within its limit (shortened here), and the display has not answered a
// question of the window's own either, the process says so and ends.
TEST(DisplayRetry, ADisplayThatTakesTheConnectionButNeverAnswersEndsTheProcessWithAMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FakeDisplay display(-1, 0);
    ASSERT_TRUE(display.ready());
    EXPECT_EXIT(
        {
            ::setenv("DISPLAY", display.name().c_str(), 1);
            ::setenv(WINDOW_OPEN_LIMIT_VARIABLE, "1500", 1);
            (void)open_sdl_window(WindowOptions{});
        },
        ::testing::ExitedWithCode(1),
        "^Error: the display :4[0-9][0-9] does not answer \\(the window did not open within 1\\.5 s\\)\n$");
}

}  // namespace
}  // namespace quill::toolkit
