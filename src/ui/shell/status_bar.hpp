// The strip below the panel: key-learning prompts, the sampler's state and the
// status message, two lines at most, centred under the device screen.
// Thread: UI
#pragma once

#include <optional>
#include <string>

#include "ui/app/app.hpp"
#include "ui/toolkit/ui.hpp"

namespace quill::shell {

inline constexpr float STATUS_BAR_HEIGHT = 44.0f;
inline constexpr float STATUS_MARGIN_X = 12.0f;
inline constexpr float STATUS_MARGIN_Y = 4.0f;
// The whole bottom panel: the bar and its margins above and below.
inline constexpr float STATUS_PANEL_HEIGHT = STATUS_BAR_HEIGHT + 2 * STATUS_MARGIN_Y;
inline constexpr toolkit::Color STATUS_FILL = toolkit::Color::rgb(42, 42, 46);

// A status message shows this long, and this long beside a learning hint.
inline constexpr std::chrono::seconds MESSAGE_SECONDS{6};
inline constexpr std::chrono::seconds HINT_MESSAGE_SECONDS{4};

struct StatusLine {
    std::string text;
    toolkit::Color colour;
    friend bool operator==(const StatusLine&, const StatusLine&) = default;
};

// What the bar shows now: the first rule of the table that applies. No first
// line: the bar is empty.
struct StatusLines {
    std::optional<StatusLine> first;   // 16 points
    std::optional<std::string> second; // 13.5 points, grey
};
StatusLines status_lines(const App& app, SteadyTime now);

// The left edge of a line `width` wide centred on `centre`, moved back inside
// [left, right]; the left edge wins when the line is wider than that.
float status_line_left(float width, float centre, float left, float right) noexcept;

// Paints the bottom panel into `panel` (its fill, margins and the bar).
void status_bar(App& app, toolkit::Ui& ui, const toolkit::Rect& panel);

}  // namespace quill::shell
