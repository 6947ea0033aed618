// The App in the real window under the test display: the panel's colours where
// panel_rect says they lie, and the mouse on the panel's keys and knobs through
// SDL's event queue. QUILL_WINDOW_PNG_DIR names a folder for the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "png/png.hpp"
#include "support/app_rig.hpp"
#include "support/display.hpp"
#include "ui/panel/panel_layout.hpp"
#include "ui/shell/window_shell.hpp"
#include "ui/toolkit/window_rules.hpp"
#include "ui/toolkit_sdl/testing/inject.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using toolkit::PointerButton;
using toolkit::RgbaImage;
using toolkit::Vec2;
using Kind = PanelInput::Kind;

class AppWindow : public test_support::WindowTest {
protected:
    toolkit::WindowOptions options() const override {
        toolkit::WindowOptions o = WindowTest::options();
        o.inner_size = {1060, 900};
        o.min_inner_size = {800, 740};
        return o;
    }
    void SetUp() override {
        WindowTest::SetUp();
        if (!window_) return;
        rig_ = std::make_unique<AppRig>();
        view_ = std::make_shared<shell::ShellView>(window());
        view_->set_app(&rig_->app());
        rig_->app().view = view_;
        rig_->app().set_project(Project::create());
        step();
    }
    void TearDown() override {
        rig_.reset();
        WindowTest::TearDown();
    }

    App& app() { return rig_->app(); }

    // One frame of the App in the window; the drawn picture.
    RgbaImage step(const char* picture = nullptr) {
        RgbaImage shot;
        window().request_repaint();
        window().wait_for_frame();
        shell::run_frame(window(), app(), *view_, &shot);
        if (const char* dir = std::getenv("QUILL_WINDOW_PNG_DIR"); dir && picture)
            (void)png::write_png(std::filesystem::path(dir) / (std::string(picture) + ".png"), shot.view());
        return shot;
    }

    // The window point of a point of panel space, by this frame's panel_rect.
    Vec2 at(float x, float y) {
        const UiRect r = app().panel_rect.value();
        const panel::PanelFrame f = panel::panel_frame(toolkit::Rect::from_min_size({r.x, r.y}, {r.width, r.height}));
        return f.at(x, y);
    }

    static ::testing::AssertionResult near(const RgbaImage& shot, Vec2 p, std::array<int, 3> rgb, int tolerance = 2) {
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
            return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the picture";
        const auto px = shot.pixel(x, y);
        for (int k = 0; k < 3; ++k)
            if (std::abs(px[static_cast<std::size_t>(k)] - rgb[static_cast<std::size_t>(k)]) > tolerance)
                return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is (" << int{px[0]} << ", "
                                                     << int{px[1]} << ", " << int{px[2]} << "), not (" << rgb[0] << ", "
                                                     << rgb[1] << ", " << rgb[2] << ")";
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<AppRig> rig_;
    std::shared_ptr<shell::ShellView> view_;
};

TEST_F(AppWindow, ThePanelsColoursLieWherePanelRectSays) {
    app().project.length = 16;
    RgbaImage shot = step("panel");
    ASSERT_EQ(shot.width, 1060);
    ASSERT_EQ(shot.height, 900);
    const UiRect r = app().panel_rect.value();
    EXPECT_EQ(r.width, 1060);
    EXPECT_TRUE(near(shot, at(150, 560), {42, 42, 46}));                // the case
    EXPECT_TRUE(near(shot, {153, 20}, {24, 24, 27}));                    // the toolbar between two cells
    EXPECT_TRUE(near(shot, at(470, 300), {6, 6, 7}));                    // the bezel
    EXPECT_TRUE(near(shot, at(530, 545), {29, 29, 32}));                 // the face of NO
    EXPECT_TRUE(near(shot, at(60, 430), {236, 190, 40}));                // FUNC
    EXPECT_TRUE(near(shot, at(865 + 2.5f, 445 + 2.5f), {255, 70, 75}));  // page LED 1: the track's page
    EXPECT_TRUE(near(shot, at(893 + 2.5f, 445 + 2.5f), {110, 45, 25}));  // page LED 2: no such page

    rig_->press(PanelKind::Func);
    shot = step("func_held");
    EXPECT_TRUE(near(shot, at(60, 430), {247, 211, 70}));
    rig_->release(PanelKind::Func);

    app().project.length = 12;
    shot = step("twelve_steps");
    const toolkit::Rect key13 = panel::trig_key_rect(12);
    EXPECT_TRUE(near(shot, at(key13.min.x + 8, key13.max.y - 8), {12, 12, 13}));  // past the track: shaded
    const toolkit::Rect key12 = panel::trig_key_rect(11);
    EXPECT_TRUE(near(shot, at(key12.min.x + 8, key12.max.y - 8), {29, 29, 32}));

    // The aspect the window system keeps while the window is sized: the panel's,
    // less the status bar below it.
    EXPECT_EQ(toolkit::testing::window_aspect_hints(window()), toolkit::aspect_size_hints(11287, 0, 52));
}

TEST_F(AppWindow, TheMouseHoldsKeysAndTurnsKnobs) {
    const Vec2 key5 = at(panel::trig_key_rect(4).center().x, panel::trig_key_rect(4).center().y);
    const int x = static_cast<int>(key5.x), y = static_cast<int>(key5.y);
    ASSERT_TRUE(toolkit::testing::inject_pointer_motion(window(), x, y));
    step();
    rig_->clear_inputs();
    ASSERT_TRUE(toolkit::testing::inject_pointer_button(window(), x, y, PointerButton::Primary, true));
    step("trig_5_held");
    ASSERT_EQ(rig_->inputs().size(), 1u);
    EXPECT_TRUE(rig_->inputs()[0].is(Kind::Press, PanelKind::Trig, 4));
    step();
    ASSERT_TRUE(toolkit::testing::inject_pointer_button(window(), x + 30, y, PointerButton::Primary, false));
    step();  // released off the key: it is let go all the same
    ASSERT_EQ(rig_->inputs().size(), 2u);
    EXPECT_TRUE(rig_->inputs()[1].is(Kind::Release, PanelKind::Trig, 4));

    // PC key "5" holds it too: the mouse's release leaves it held.
    ASSERT_TRUE(toolkit::testing::inject_focus(window(), true));
    ASSERT_TRUE(toolkit::testing::inject_key(window(), {"5", "", true, false, {}}));
    step();
    ASSERT_TRUE(toolkit::testing::inject_pointer_motion(window(), x, y));
    ASSERT_TRUE(toolkit::testing::inject_pointer_button(window(), x, y, PointerButton::Primary, true));
    step();
    ASSERT_TRUE(toolkit::testing::inject_pointer_button(window(), x, y, PointerButton::Primary, false));
    step();
    EXPECT_TRUE(app().is_key_down(PanelKind::Trig, 4));
    EXPECT_EQ(rig_->inputs().size(), 3u);  // one press only, no release
    ASSERT_TRUE(toolkit::testing::inject_key(window(), {"5", "", false, false, {}}));
    step();
    ASSERT_EQ(rig_->inputs().size(), 4u);
    EXPECT_TRUE(rig_->inputs()[3].is(Kind::Release, PanelKind::Trig, 4));

    // Knob A dragged 12 points up at this window's scale (0.948): two steps.
    const Vec2 knob = at(550, 147);
    const int kx = static_cast<int>(knob.x), ky = static_cast<int>(knob.y);
    rig_->clear_inputs();
    ASSERT_TRUE(toolkit::testing::inject_pointer_motion(window(), kx, ky));
    step();
    ASSERT_TRUE(toolkit::testing::inject_pointer_button(window(), kx, ky, PointerButton::Primary, true));
    step();
    ASSERT_TRUE(toolkit::testing::inject_pointer_motion(window(), kx, ky - 12, 1));
    step();
    ASSERT_TRUE(toolkit::testing::inject_pointer_button(window(), kx, ky - 12, PointerButton::Primary, false));
    step();
    ASSERT_EQ(rig_->inputs().size(), 1u);
    EXPECT_TRUE(rig_->inputs()[0].turned(0, 2));
    EXPECT_TRUE(app().knob_remainders.find(0) == app().knob_remainders.end());  // dropped with the release
}

TEST_F(AppWindow, ToolbarCellsAndDialogsAnswerTheMouse) {
    // Help, at (716, 6) thousandths of the width.
    const Vec2 help{(716 + 68) * 1.06f, (6 + 13) * 1.06f};
    const auto click = [&](Vec2 p) {
        ASSERT_TRUE(toolkit::testing::inject_pointer_motion(window(), static_cast<int>(p.x), static_cast<int>(p.y)));
        step();
        ASSERT_TRUE(toolkit::testing::inject_pointer_button(window(), static_cast<int>(p.x), static_cast<int>(p.y),
                                                          PointerButton::Primary, true));
        step();
        ASSERT_TRUE(toolkit::testing::inject_pointer_button(window(), static_cast<int>(p.x), static_cast<int>(p.y),
                                                          PointerButton::Primary, false));
        step();
    };
    // No opener on PATH: the click answers with the reason.
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (rig_->data_dir() / "no-programs").c_str(), 1);
    click(help);
    ::setenv("PATH", old_path.c_str(), 1);
    EXPECT_TRUE(rig_->status().starts_with("Cannot open")) << rig_->status();

    // Factory reset asks first; a click outside the dialog changes nothing.
    click({(432 + 68) * 1.06f, (38 + 13) * 1.06f});
    EXPECT_TRUE(app().factory_reset_dialog);
    step("factory_reset_dialog");
    click({20, 400});
    EXPECT_FALSE(app().factory_reset_dialog);
    EXPECT_EQ(rig_->status(), "Nothing changed");
}

// The toolbar's audio text, cut to its cell, shows whole while the pointer is
// on it (also with tooltips off); a text that fits shows nothing more.
TEST_F(AppWindow, ACutAudioTextShowsWholeUnderThePointer) {
    app().audio.reset();
    // No new opening changes the text meanwhile.
    app().outage.trying(SoundOutage::Part::Output, app().clock_now() + std::chrono::hours(1));
    const bool tooltips = TOOLTIPS_ON;
    TOOLTIPS_ON = false;
    const Vec2 cell{(574 + 68) * 1.06f, (38 + 13) * 1.06f};
    const Vec2 away{153, 20};  // the toolbar between two cells
    // The pictures of the toolbar's second row and what lies below it.
    const auto below_cell = [&](Vec2 pointer) {
        EXPECT_TRUE(toolkit::testing::inject_pointer_motion(window(), static_cast<int>(pointer.x),
                                                            static_cast<int>(pointer.y)));
        step();
        const RgbaImage shot = step();
        std::vector<std::uint8_t> area;
        for (int y = 40; y < 200; ++y)
            for (int x = 400; x < 1060; ++x) {
                const auto px = shot.pixel(x, y);
                area.insert(area.end(), px.begin(), px.begin() + 3);
            }
        return area;
    };
    app().audio_error = "off";
    EXPECT_EQ(below_cell(cell), below_cell(away));
    app().audio_error = "no audio output device";  // cut at this size
    EXPECT_NE(below_cell(cell), below_cell(away));
    TOOLTIPS_ON = tooltips;
}

// Save as… with a dialog program that never answers: the dialog runs beside
// the window, whose frames go on; SIGTERM (a logout) is a close request, and
// the close ends the dialog and saves the session.
TEST_F(AppWindow, ADialogThatNeverAnswersLeavesTheFramesGoingAndSigtermEndsIt) {
    namespace fs = std::filesystem;
    const fs::path bin = rig_->data_dir() / "bin";
    const fs::path pid_file = rig_->data_dir() / "dialog.pid";
    fs::create_directories(bin);
    std::ofstream(bin / "zenity") << "#!/bin/sh\necho $$ > '" << pid_file.string() << "'\nexec sleep 1000\n";
    fs::permissions(bin / "zenity", fs::perms::owner_all);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
    app().dialogs = std::make_shared<shell::DesktopFileDialogs>();

    const Vec2 save_as{(574 + 68) * 1.06f, (6 + 13) * 1.06f};
    ASSERT_TRUE(toolkit::testing::inject_pointer_motion(window(), static_cast<int>(save_as.x), static_cast<int>(save_as.y)));
    step();
    ASSERT_TRUE(toolkit::testing::inject_pointer_button(window(), static_cast<int>(save_as.x),
                                                      static_cast<int>(save_as.y), PointerButton::Primary, true));
    step();
    ASSERT_TRUE(toolkit::testing::inject_pointer_button(window(), static_cast<int>(save_as.x),
                                                      static_cast<int>(save_as.y), PointerButton::Primary, false));
    step();
    ::setenv("PATH", old_path.c_str(), 1);
    ASSERT_TRUE(app().file_dialog_shown());

    std::string pid_text;
    for (int i = 0; i < 1000 && pid_text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (fs::exists(pid_file)) pid_text = test_support::read_whole_file(pid_file);
    }
    ASSERT_FALSE(pid_text.empty()) << "the dialog program did not start";
    const pid_t dialog = static_cast<pid_t>(std::stol(pid_text));
    int frames = 0;
    for (; frames < 30; ++frames) step();
    EXPECT_EQ(frames, 30);
    EXPECT_TRUE(app().file_dialog_shown());
    EXPECT_EQ(::kill(dialog, 0), 0);

    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(::raise(SIGTERM), 0);  // SDL makes it a close request
    for (int i = 0; i < 100 && !window().close_requested(); ++i) {
        window().request_repaint();
        window().wait_for_frame();
    }
    ASSERT_TRUE(window().close_requested());
    rig_->close();  // what the window run does once its loop ends
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    RecordProperty("close_seconds", std::to_string(seconds));
    EXPECT_EQ(::kill(dialog, 0), -1);  // ended and reaped
    EXPECT_FALSE(app().file_dialog_shown());
    EXPECT_TRUE(rig_->storage().get("session"));
}

// On this 1920 x 1200 display the window opened at 1060 x 900 is snapped to
// the panel's proportion, 1060 x 991, in the middle of a frame: what the X
// server shows afterwards is the picture the window drew, toolbar included
// (the window's own pictures are read from its buffers and cannot tell).
TEST_F(AppWindow, TheSnappedWindowShowsWhatItDrew) {
    const auto size_of = [&] { return window().state().inner.size(); };
    for (int i = 0; i < 40 && size_of() != Vec2{1060, 991}; ++i) {
        rig_->clock().advance_seconds(0.3);  // the snap waits until the size has stayed a while
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(size_of(), (Vec2{1060, 991}));
    RgbaImage drawn;
    std::optional<RgbaImage> shown;
    for (int i = 0; i < 40 && !(shown && shown->width == drawn.width && shown->height == drawn.height); ++i) {
        drawn = step("snapped");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        shown = toolkit::testing::shown_pixels(window());
    }
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->width, 1060);
    ASSERT_EQ(shown->height, 991);
    ASSERT_EQ(drawn.width, 1060);
    ASSERT_EQ(drawn.height, 991);
    EXPECT_TRUE(near(drawn, {153, 20}, {24, 24, 27}));  // the toolbar between two cells
    EXPECT_TRUE(near(*shown, {153, 20}, {24, 24, 27}));
    int differing = 0;
    for (std::size_t i = 0; i < drawn.rgba.size(); ++i) differing += drawn.rgba[i] != shown->rgba[i];
    EXPECT_EQ(differing, 0);
    if (const char* dir = std::getenv("QUILL_WINDOW_PNG_DIR"))
        (void)png::write_png(std::filesystem::path(dir) / "snapped_shown.png", shown->view());
}

// The keys' glows, blended from kept pictures of their rings once drawn
// before, give the pixels the rings give, at every size of the window: with
// FUNC held every trig key glows.
TEST_F(AppWindow, KeptGlowsDrawWhatTheirRingsDraw) {
    for (const Vec2 size : {Vec2{1060, 900}, Vec2{900, 764}, Vec2{1200, 1018}, Vec2{1400, 1188}}) {
        SCOPED_TRACE(::testing::Message() << size.x << " x " << size.y);
        window().set_inner_size(size);
        step();
        rig_->press(PanelKind::Func);
        toolkit::testing::use_stroke_pictures(window(), true);
        for (int i = 0; i < 12; ++i) step();  // a few pictures are made a frame
        const std::size_t kept_pictures = toolkit::testing::kept_stroke_pictures(window());
        const RgbaImage kept = step("glows_kept");
        toolkit::testing::use_stroke_pictures(window(), false);
        const RgbaImage rings = step("glows_drawn");
        rig_->release(PanelKind::Func);
        step();
        EXPECT_GE(kept_pictures, 16u);
        ASSERT_EQ(kept.width, rings.width);
        ASSERT_EQ(kept.height, rings.height);
        int worst = 0, differing = 0;
        for (std::size_t i = 0; i < kept.rgba.size(); i += 4) {
            int d = 0;
            for (std::size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(kept.rgba[i + c] - rings.rgba[i + c]));
            worst = std::max(worst, d);
            differing += d > 0;
        }
        EXPECT_LE(worst, 1);
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
}  // namespace quill
