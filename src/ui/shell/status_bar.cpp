/*
 * Chooses the one or two lines of the status bar and paints them. status_lines decides the text
 * from App and the given time without drawing, and status_bar measures the lines, places them
 * around an anchor and draws them. Ongoing states such as key learning and sampling come before a
 * plain message, which disappears once it is old enough.
 */
#include "ui/shell/status_bar.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "sample/recorder_setup.hpp"
#include "ui/keymap_model/keymap_text.hpp"

namespace quill::shell {

namespace {

using toolkit::Color;

constexpr Color PROMPT = Color::rgb(240, 230, 70);
constexpr Color MESSAGE = Color::rgb(235, 235, 235);
constexpr Color SECOND_LINE = Color::rgb(170, 170, 170);
constexpr float FIRST_SIZE = 16.0f;
constexpr float SECOND_SIZE = 13.5f;

// A knob is learned in two steps, and `up` tells which: false asks for the decrease key first,
// true for the increase key.
std::string learning_prompt(const Action& target) {
    if (target.kind == Action::Kind::Press) return "Press a key for " + panel_key_label(target.key);
    if (target.up) return fmt::format("Knob {}  2/2: press the key for +  (increase)", knob_label(target.knob));
    return fmt::format("Knob {}  1/2: press the key for \u2212  (decrease)", knob_label(target.knob));
}

}  // namespace

StatusLines status_lines(const App& app, SteadyTime now) {
    // A status time later than `now` counts as age zero, so the message is treated as fresh and no
    // negative age arises.
    const auto age = app.status_time > now ? SteadyTime::duration::zero() : now - app.status_time;
    const bool message = app.status_message.has_value();
    StatusLines out;
    // The first state that holds wins. While a key is being learned, a fresh message shares the
    // second line with the hint, so that a refused key can be reported without hiding the prompt.
    if (app.map_target) {
        out.first = StatusLine{learning_prompt(*app.map_target), PROMPT};
        const std::string hint = "Esc = cancel    Del = clear";
        out.second = message && age < HINT_MESSAGE_SECONDS ? *app.status_message + "      " + hint : hint;
    } else if (app.map_mode) {
        out.first = StatusLine{"MAP KEYS: click a control", PROMPT};
        out.second = "Click Map keys again to stop";
    } else if (app.audio && app.audio->shared && load(app.audio->shared->recording) != 0) {
        // 96000 frames at 48000 give 2.0 s. The rate is raised to at least 1, so a rate of 0 does
        // not divide by zero.
        const double seconds = static_cast<double>(load(app.audio->shared->recorded_frames)) /
                               static_cast<double>(std::max<std::uint32_t>(app.sample_rate, 1));
        out.first = StatusLine{
            fmt::format("SAMPLING {}: {:.1f} s", record_source_label(app.recorder.source), seconds), PROMPT};
        out.second = "YES on the RECORDER screen = stop";
    } else if (app.recorder.armed) {
        const char* start = app.recorder.start_mode != 0 ? "the recording starts at the THRES level"
                                                         : "PLAY starts the recording";
        out.first = StatusLine{fmt::format("ARMED ({}): {}", record_source_label(app.recorder.source), start), PROMPT};
        out.second = "SAMPLING + NO = cancel";
    } else if (message && age < MESSAGE_SECONDS) {
        out.first = StatusLine{*app.status_message, MESSAGE};
    }
    return out;
}

// The left edge is checked last, so a line too wide for the space starts at `left` and runs over
// on the right. With width 200, centre 450 and right 500, x goes from 350 to 300.
float status_line_left(float width, float centre, float left, float right) noexcept {
    float x = centre - width * 0.5f;
    if (x + width > right) x = right - width;
    if (x < left) x = left;
    return x;
}

void status_bar(App& app, toolkit::Ui& ui, const toolkit::Rect& panel) {
    toolkit::Painter& p = ui.painter();
    toolkit::ClipScope clip(p, panel);
    // The background is filled before the early return, so the bar is painted even with nothing to
    // say.
    p.rect_filled(panel, 0, STATUS_FILL);
    const StatusLines lines = status_lines(app, app.now());
    if (!lines.first) return;

    const float left = panel.min.x + STATUS_MARGIN_X;
    const float right = panel.max.x - STATUS_MARGIN_X;
    const float top = panel.min.y + STATUS_MARGIN_Y;
    const float centre = app.status_anchor_x.value_or((left + right) * 0.5f);
    const toolkit::Vec2 first = p.text_size(lines.first->text, FIRST_SIZE);
    // A missing second line measures zero, which centres a single line in the height of the bar.
    const toolkit::Vec2 second = lines.second ? p.text_size(*lines.second, SECOND_SIZE) : toolkit::Vec2{};
    float y = top + (STATUS_BAR_HEIGHT - first.y - second.y) * 0.5f;
    p.text({status_line_left(first.x, centre, left, right), y}, lines.first->text, FIRST_SIZE, lines.first->colour);
    if (!lines.second) return;
    y += first.y;
    p.text({status_line_left(second.x, centre, left, right), y}, *lines.second, SECOND_SIZE, SECOND_LINE);
}

}  // namespace quill::shell
