// Tests of the real window need a display. Without one they skip, unless the test
// run promised one (QUILL_REQUIRE_DISPLAY, set by scripts/test.sh): then a window
// that does not open is a failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "support/run_program.hpp"
#include "support/temp_dir.hpp"
#include "ui/toolkit_sdl/sdl_window.hpp"

namespace quill::test_support {

inline bool display_required() {
    const char* v = std::getenv("QUILL_REQUIRE_DISPLAY");
    return v && *v && std::string(v) != "0";
}

// A fixture for runs of the program on the display, each test with a fresh
// folder: without a display the test skips (or fails when one was promised).
class ProgramOnDisplayTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            if (display_required()) FAIL() << "DISPLAY is not set";
            GTEST_SKIP() << "no display";
        }
    }
};

// A fixture whose window opens in SetUp with options(); tests use window().
class WindowTest : public ::testing::Test {
protected:
    virtual toolkit::WindowOptions options() const {
        toolkit::WindowOptions o;
        o.inner_size = {400, 300};
        o.min_inner_size = {100, 100};
        o.min_frame_interval = 0.0;
        // In the display's corner, away from its pointer (which Xvfb keeps in the
        // middle of the screen), so that only the test's own events move the pointer.
        o.position = toolkit::Vec2{0, 0};
        return o;
    }

    void SetUp() override {
        // As long as a program the tests start gets, unless the run sets a limit.
        ::setenv(WINDOW_OPEN_LIMIT_VARIABLE, window_open_limit_ms().c_str(), 0);
        auto w = toolkit::open_sdl_window(options());
        if (!w) {
            if (display_required()) FAIL() << "the window did not open: " << w.error();
            GTEST_SKIP() << "no display: " << w.error();
        }
        window_ = std::move(*w);
        // The first frame, as a running program has drawn before any input: the
        // toolkit places the pointer over what the previous frame drew.
        frame();
    }
    void TearDown() override { window_.reset(); }

    toolkit::Window& window() { return *window_; }

    // One frame: `draw` paints it; returns the drawn picture.
    template <typename F>
    toolkit::RgbaImage frame(F&& draw) {
        window_->request_repaint();
        window_->wait_for_frame();
        toolkit::Ui& ui = window_->begin_frame();
        draw(ui);
        window_->end_frame();
        auto shot = window_->read_frame();
        window_->present();
        return shot;
    }
    toolkit::RgbaImage frame() {
        return frame([](toolkit::Ui&) {});
    }

    std::unique_ptr<toolkit::Window> window_;
};

}  // namespace quill::test_support
