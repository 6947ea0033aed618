// The App in the real window: the frame view that lays out and draws the
// toolbar, the status bar, the device panel and the dialogs; the window
// commands (zoom, default size); repaint requests from any thread; the
// desktop's file dialogs; and one frame of the loop.
// Thread: UI unless stated
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "ui/app/app.hpp"
#include "ui/desktop/file_dialog.hpp"
#include "ui/shell/geometry.hpp"
#include "ui/toolkit/window.hpp"

namespace quill::shell {

// The three parts of the window for its size: toolbar on top (70 thousandths
// of the width high), status bar at the bottom, the central area between.
struct WindowLayout {
    Rect toolbar;
    Rect central;
    Rect status;
};
WindowLayout window_layout(Vec2 size) noexcept;

class ShellView final : public FrameView, public WindowCommands {
public:
    explicit ShellView(toolkit::Window& window) : window_(window) {}

    // The App whose status bar tells of a zoom.
    void set_app(App* app) noexcept { app_ = app; }
    // The frame's Ui, between Window::begin_frame and end_frame.
    void set_ui(toolkit::Ui* ui) noexcept { ui_ = ui; }

    void panels(App& app) override;
    void window_geometry(App& app) override;
    void dialogs(App& app, const FrameInput& input) override;

    void zoom(int direction) override;
    void restore_default_size() override;
    // The capture is taken when the frame has been drawn (run_frame).
    void screenshot(ScreenshotRequest request) override { shot_ = std::move(request); }
    void close() override { closing_ = true; }

    const GeometryState& geometry() const noexcept { return geometry_; }
    // The App asked to end the run.
    bool closing() const noexcept { return closing_; }
    // The capture asked for in this frame, taken out.
    std::optional<ScreenshotRequest> take_screenshot() { return std::exchange(shot_, std::nullopt); }

private:
    toolkit::Window& window_;
    toolkit::Ui* ui_ = nullptr;
    App* app_ = nullptr;
    GeometryState geometry_;
    std::optional<ScreenshotRequest> shot_;
    bool closing_ = false;
};

// The toolkit's input as the App takes it.
FrameInput frame_input(const toolkit::InputFrame& input);

// One frame: the App updated and drawn, presented. Call after
// Window::wait_for_frame. With `shot`, the drawn frame is read into it before
// it is presented. A screenshot the App asked for in the frame is read back
// and written then too.
void run_frame(toolkit::Window& window, App& app, ShellView& view, toolkit::RgbaImage* shot = nullptr);

// Repaint requests: on the user-interface thread straight to the window, from
// other threads (the MIDI input callback) through the window's waker.
class WindowRepaint final : public RepaintRequests {
public:
    explicit WindowRepaint(toolkit::Window& window)
        : window_(window), waker_(window.waker()), ui_thread_(std::this_thread::get_id()) {}

    // Thread: any
    void request_repaint() override;
    void request_repaint_after(std::chrono::milliseconds delay) override;

private:
    toolkit::Window& window_;
    std::shared_ptr<toolkit::RepaintWaker> waker_;
    std::thread::id ui_thread_;
};

// The desktop's open and save dialogs, each a program beside the window
// (desktop::FileDialogProcess) that the frame polls.
class DesktopFileDialogs final : public FileDialogs {
public:
    void show(const FileDialogRequest& request) override;
    std::optional<FileDialogAnswer> poll() override;
    void close() override;

private:
    std::optional<desktop::FileDialogProcess> shown_;
};

}  // namespace quill::shell
