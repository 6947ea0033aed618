// The command-line script and the screenshot of a scripted run, once per frame
// after everything else of the frame:
//
//   start         while the start-up opens the main output (not late yet)
//                 the script and the screenshot wait (output_starting)
//   script        every frame with items or a wait left repaints at once; a
//                 wait lowers its count and ends the frame's share; else items
//                 are carried out until the script is empty or a Wait is taken
//   message       cleared after the taking in a screenshot run (not with
//                 --keep-message)
//   screenshot    once the script is done: 12 quiet frames, the capture asked
//                 of the window, then the window closed when the picture is
//                 written, or after SCREENSHOT_TIMEOUT_FRAMES without it
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <type_traits>

#include "ui/app/app.hpp"
#include "ui/script/script.hpp"
#include "ui/script/screenshot.hpp"

namespace quill {

namespace {

PanelKind panel_kind(CliKeyKind kind) noexcept {
    // Both enumerations list the panel's keys in the same order.
    return static_cast<PanelKind>(static_cast<std::uint8_t>(kind));
}

std::uint8_t script_knob(char letter) noexcept {
    return letter == 'L' ? LEVEL_KNOB : static_cast<std::uint8_t>(letter - 'A');
}

// Carries out one item; false when it was a Wait (the taking stops).
bool carry_out(App& app, const DoAction& action) {
    return std::visit(
        [&app](const auto& item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, do_action::PressKey>) {
                app.key_down(panel_kind(item.key.kind), item.key.index);
            } else if constexpr (std::is_same_v<T, do_action::ReleaseKey>) {
                app.release_key(panel_kind(item.key.kind), item.key.index);
            } else if constexpr (std::is_same_v<T, do_action::TapKey>) {
                app.key_down(panel_kind(item.key.kind), item.key.index);
                app.release_key(panel_kind(item.key.kind), item.key.index);
            } else if constexpr (std::is_same_v<T, do_action::TurnKnob>) {
                // The magnitude in 64 bits: -2147483648 has no 32-bit negation.
                const std::int64_t steps = item.steps;
                const std::uint64_t count = static_cast<std::uint64_t>(steps < 0 ? -steps : steps);
                const std::int32_t direction = steps < 0 ? -1 : 1;
                const std::uint8_t knob = script_knob(item.knob);
                for (std::uint64_t i = 0; i < count; ++i) app.turn_knob(knob, direction);
            } else {
                app.script_wait = item.frames;
                return false;
            }
            return true;
        },
        action);
}

void request_screenshot(App& app, ScreenshotState& shot) {
    shot.requested = true;
    shot.request_frame = shot.frames;
    const std::filesystem::path folder = screenshot_folder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // a failure shows as a FAILED line
    ScreenshotRequest request;
    request.time_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(app.clock ? app.clock->wall_ms() : 0, 0));
    request.png_path = folder / screenshot_file_name(request.time_ms, shot.name);
    request.log_path = folder / "shots.log";
    request.args = shot.args;
    request.pending = shot.pending;
    request.repaint = app.ui_context;
    shot.pending->store(1);
    if (app.window) app.window->screenshot(std::move(request));
}

void sequence_screenshot(App& app, ScreenshotState& shot) {
    ++shot.frames;
    if (app.ui_context) app.ui_context->request_repaint();
    if (!shot.requested) {
        if (shot.frames >= SCREENSHOT_QUIET_FRAMES) request_screenshot(app, shot);
        return;
    }
    if (shot.closed) return;
    if (shot.pending->load() == 0) {
        shot.closed = true;
        if (app.window) app.window->close();
    } else if (shot.frames > shot.request_frame + SCREENSHOT_TIMEOUT_FRAMES) {
        std::fputs("screenshot timed out\n", stderr);
        shot.closed = true;
        if (app.window) app.window->close();
    }
}

}  // namespace

void App::run_script() {
    if ((!script.empty() || script_wait > 0) && ui_context) ui_context->request_repaint();
    // The script and the screenshot act as if the main output had opened
    // before the first frame, as long as the start-up's opening is not late,
    // and as if a stream opening had finished in its own frame.
    if (audio_opening_pending() && (!script.empty() || script_wait > 0 || screenshot_state)) {
        if (ui_context) ui_context->request_repaint();
        return;
    }
    if (script_wait > 0) {
        --script_wait;
    } else {
        while (!script.empty()) {
            const DoAction action = script.front();
            script.pop_front();
            if (!carry_out(*this, action)) break;
        }
        if (screenshot_state && !keep_message) status_message.reset();
    }
    if (screenshot_state && script.empty() && script_wait == 0) sequence_screenshot(*this, *screenshot_state);
}

}  // namespace quill
