/*
 * Joins the app to its desktop window. run_frame drives one frame: it lends the toolkit's Ui to
 * the ShellView, lets the app update with the translated input, takes the Ui back and presents the
 * result. The view's methods divide the window among the panels and carry out size and position
 * changes. The last two classes pass repaint requests and file dialogs on to the desktop.
 */
#include "ui/shell/window_shell.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ui/desktop/file_dialog.hpp"
#include "ui/panel/device_panel.hpp"
#include "ui/script/screenshot.hpp"
#include "ui/shell/dialogs.hpp"
#include "ui/shell/status_bar.hpp"
#include "ui/shell/toolbar.hpp"
#include "util/time_limits.hpp"

namespace quill::shell {

// The toolbar takes its height first, then the status panel, and the centre gets the rest. 1000 x
// 800 gives a bar of 70, a status panel from 748 (52 high) and 678 between them. At a height of
// 100 the status panel shrinks to 30 and the centre to nothing; no rectangle gets a negative size.
WindowLayout window_layout(Vec2 size) noexcept {
    const float w = std::max(size.x, 0.0f);
    const float h = std::max(size.y, 0.0f);
    const float bar = std::min(toolbar_height_for(w), h);
    const float status_top = std::max(h - STATUS_PANEL_HEIGHT, bar);
    return {Rect{{0, 0}, {w, bar}}, Rect{{0, bar}, {w, status_top}}, Rect{{0, status_top}, {w, h}}};
}

void ShellView::panels(App& app) {
    // The Ui is there only between the two set_ui calls of run_frame.
    if (!ui_) return;
    const WindowLayout layout = window_layout(ui_->input().screen_size);
    toolbar(app, *ui_, layout.toolbar);
    status_bar(app, *ui_, layout.status);
    panel::device_panel(app, *ui_, layout.central);
}

void ShellView::window_geometry(App& app) {
    const toolkit::WindowState s = window_.state();
    WindowFacts facts;
    facts.inner = s.inner;
    facts.outer = s.outer;
    facts.monitor = s.monitor_size;
    facts.minimised = s.minimised;
    facts.maximised = s.maximised;
    facts.fullscreen = s.fullscreen;
    facts.pixels_per_point = s.pixels_per_point;
    // geometry_ carries state from one call to the next. The step decides on a snapshot of the
    // window, and the commands it leaves unset are skipped below.
    const GeometryCommands c = geometry_step(geometry_, facts, app.panel_rect, app.toolbar_height, app.now());
    // Fullscreen and maximised are left before a size is set, so that the size is asked of an
    // ordinary window.
    if (c.leave_fullscreen) window_.leave_fullscreen();
    if (c.leave_maximised) window_.leave_maximised();
    if (c.inner_size) window_.set_inner_size(*c.inner_size);
    if (c.outer_position) window_.set_outer_position(*c.outer_position);
    if (c.repaint_after) window_.request_repaint_after(*c.repaint_after);
    if (c.extra_pixels) window_.set_extra_size(c.extra_pixels->first, c.extra_pixels->second);
    window_.set_aspect(static_cast<std::int32_t>(aspect_setting));
}

void ShellView::dialogs(App& app, const FrameInput& input) {
    if (!ui_) return;
    ToolkitDialogs surface(*ui_);
    dialog_step(app, surface, input.events);
}

void ShellView::zoom(int direction) {
    const toolkit::WindowState s = window_.state();
    if (s.fullscreen) window_.leave_fullscreen();
    if (s.maximised) window_.leave_maximised();
    // Steps from the inner size read before the window left fullscreen or maximised. The message
    // below gives the size asked for.
    const Vec2 size = zoom_size(s.inner.size(), direction, s.monitor_size);
    window_.set_inner_size(size);
    if (app_) app_->set_status_message(fmt::format("Window {:.0f} \u00d7 {:.0f}", size.x, size.y));
}

void ShellView::restore_default_size() {
    window_.leave_maximised();
    window_.set_inner_size(DEFAULT_INNER_SIZE);
}

FrameInput frame_input(const toolkit::InputFrame& input) {
    FrameInput out;
    const auto modifiers = [](const toolkit::Modifiers& m) {
        return ModifierStates{m.alt, m.ctrl, m.shift, m.mac_cmd, m.command};
    };
    out.events.reserve(input.keys.size());
    for (const toolkit::KeyEvent& k : input.keys) {
        if (k.logical.empty() && k.physical.empty()) continue;  // a key without a name
        KeyEvent e;
        // The logical name wins and the physical one stands in when it is empty, so key is never
        // empty here.
        e.key = std::string(k.logical.empty() ? k.physical : k.logical);
        if (!k.physical.empty()) e.physical = std::string(k.physical);
        e.pressed = k.pressed;
        e.repeat = k.repeat;
        e.modifiers = modifiers(k.modifiers);
        out.events.push_back(std::move(e));
    }
    out.modifiers = modifiers(input.modifiers);
    out.focused = input.focused;
    return out;
}

void run_frame(toolkit::Window& window, App& app, ShellView& view, toolkit::RgbaImage* shot) {
    toolkit::Ui& ui = window.begin_frame();
    view.set_ui(&ui);
    app.update(frame_input(ui.input()));
    // Read after the update, so a change made during it counts in this same frame.
    window.set_mouse_focus(WINDOW_MOUSE_FOCUS);
    // Taken back before the frame ends, so that the view keeps no pointer to a finished frame's
    // Ui.
    view.set_ui(nullptr);
    window.end_frame();
    if (shot) *shot = window.read_frame();
    if (std::optional<ScreenshotRequest> request = view.take_screenshot()) {
        // The image already read for shot is used again, which saves a second read of the frame.
        const toolkit::RgbaImage image = shot ? *shot : window.read_frame();
        save_screenshot(*request, image.view());
    }
    window.present();
}

void WindowRepaint::request_repaint() {
    // Other threads do not touch the window; they go through the waker.
    if (std::this_thread::get_id() == ui_thread_) window_.request_repaint();
    else waker_->wake();
}

void WindowRepaint::request_repaint_after(std::chrono::milliseconds delay) {
    window_.request_repaint_after(static_cast<double>(delay.count()) / 1000.0);
}

void DesktopFileDialogs::show(const FileDialogRequest& request) {
    desktop::FileDialogRequest r;
    r.title = request.title;
    for (const FileFilter& f : request.filters) r.filters.push_back({f.name, f.extensions});
    r.save = request.kind == FileDialogRequest::Kind::Save;
    r.multiple = request.kind == FileDialogRequest::Kind::OpenMany;
    // With an empty file name the join yields the folder itself, ending in a separator.
    if (request.folder) r.initial = *request.folder / request.file_name;
    else r.initial = request.file_name;
    // One dialog at a time: an earlier one is closed and its answer is never polled.
    if (shown_) shown_->close(DIALOG_CLOSE_GRACE);
    shown_.emplace(r);
}

std::optional<FileDialogAnswer> DesktopFileDialogs::poll() {
    if (!shown_) return std::nullopt;
    std::optional<desktop::FileDialogResult> result = shown_->poll();
    if (!result) return std::nullopt;
    // An answer is handed out once; later polls find no dialog. A result neither failed nor chosen
    // gives an answer with neither error nor paths set here.
    shown_.reset();
    FileDialogAnswer answer;
    if (result->outcome == desktop::FileDialogResult::Outcome::Failed) answer.error = std::move(result->error);
    else if (result->outcome == desktop::FileDialogResult::Outcome::Chosen) answer.paths = std::move(result->paths);
    return answer;
}

void DesktopFileDialogs::close() {
    if (shown_) shown_->close(DIALOG_CLOSE_GRACE);
    shown_.reset();
}

}  // namespace quill::shell
