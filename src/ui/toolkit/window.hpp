// The program's one window: its frame loop, its state, commands to the window
// system, and the two behaviours of the main-window procedure (mouse focus and
// the aspect kept while sizing, window_rules.hpp).
//
// A frame, on the user-interface thread:
//
//     window.wait_for_frame();          // sleeps until input, a due repaint or a wake
//     Ui& ui = window.begin_frame();    // the frame's input and widgets
//     ... draw with ui ...
//     window.end_frame();               // draws into the back buffer
//     auto shot = window.read_frame();  // optional: the drawn frame
//     window.present();
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/toolkit/color.hpp"
#include "ui/toolkit/geometry.hpp"
#include "ui/toolkit/image.hpp"
#include "ui/toolkit/painter.hpp"
#include "ui/toolkit/ui.hpp"

namespace quill::toolkit {

// A font file to put at the front of a family (fonts.hpp finds them).
struct FontFile {
    std::string name;
    std::filesystem::path path;
    FontFamily family = FontFamily::Proportional;
};

struct WindowOptions {
    std::string title = "Quillbeat";
    Vec2 inner_size{1060, 900};          // points
    Vec2 min_inner_size{800, 740};       // points
    std::optional<Vec2> position;        // outer top-left; none lets the window system choose
    std::optional<RgbaImage> icon;       // none: no icon
    // Fonts heading their families, in order (the last one given ends up first).
    // A font that cannot be read is skipped; the toolkit's defaults stay behind them.
    std::vector<FontFile> fonts;
    // Frames asked for "as soon as possible" come at most this often (seconds).
    double min_frame_interval = 1.0 / 60.0;
    Color clear_color = Color::rgb(0, 0, 0);
    // Called once the display has taken the connection, before the window is
    // made: what only a window that opens needs starts here, and runs beside
    // the rest of the opening. Not called when there is no display.
    std::function<void()> display_found;
};

// The window as the window system last reported it. Sizes in points.
struct WindowState {
    Rect inner;                     // the client area, in screen coordinates
    std::optional<Rect> outer;      // with the frame, when the window system tells its size
    std::optional<Vec2> monitor_size;  // of the monitor the window is on
    bool minimised = false;
    bool maximised = false;
    bool fullscreen = false;
    bool focused = false;           // has the keyboard
    float pixels_per_point = 1.0f;
};

// Wakes the frame loop from another thread (the MIDI input callback): the
// waiting wait_for_frame() returns and a frame follows. Safe to call from any
// thread, at any time, also after the window has closed (then it does nothing).
class RepaintWaker {
public:
    virtual ~RepaintWaker() = default;
    virtual void wake() noexcept = 0;
};

class Window {
public:
    virtual ~Window() = default;

    // --- Frame loop ----------------------------------------------------------
    // Returns when input has arrived, a requested repaint is due or a waker woke
    // the loop; frames asked for at once are spaced by min_frame_interval.
    virtual void wait_for_frame() = 0;
    virtual Ui& begin_frame() = 0;
    virtual void end_frame() = 0;
    // The frame end_frame drew, as RGBA (alpha 255), rows top to bottom, in
    // physical pixels. Call between end_frame and present.
    virtual RgbaImage read_frame() = 0;
    virtual void present() = 0;

    virtual void set_clear_color(Color c) = 0;
    // The close button was used, or the process got SIGINT, SIGTERM or SIGHUP.
    virtual bool close_requested() const = 0;
    // As Ui's, usable between frames too.
    virtual void request_repaint() = 0;
    virtual void request_repaint_after(double seconds) = 0;
    virtual std::shared_ptr<RepaintWaker> waker() = 0;

    // --- Queries and commands ------------------------------------------------
    virtual WindowState state() const = 0;
    virtual void raise_and_focus() = 0;
    virtual void set_inner_size(Vec2 size) = 0;
    virtual void set_outer_position(Vec2 top_left) = 0;
    virtual void leave_maximised() = 0;
    virtual void leave_fullscreen() = 0;

    // --- The main-window procedure's values ------------------------------
    // Mouse focus: when on, pointer motion over an unfocused window with no
    // button held raises it and gives it the keyboard.
    virtual void set_mouse_focus(bool on) = 0;
    // The part of the client area outside the panel, in physical pixels, and the
    // panel's aspect in ten-thousandths: the window system keeps that aspect
    // while the user sizes the window (X11 size hints).
    virtual void set_extra_size(std::int32_t width, std::int32_t height) = 0;
    virtual void set_aspect(std::int32_t ten_thousandths) = 0;
};

}  // namespace quill::toolkit
