// The window kept at the panel's proportion: the inner size snapped after the
// user stops resizing, maximising and full screen undone, Ctrl with Minus or
// Plus zooming, and the extra size outside the panel told to the window's
// procedure, which keeps the aspect while an edge is dragged.
// Thread: UI (pure functions; the frame view carries their commands out)
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "ui/app/app.hpp"
#include "ui/toolkit/geometry.hpp"

namespace quill::shell {

using toolkit::Rect;
using toolkit::Vec2;

// Width over height of the content: the central panel plus the toolbar.
inline constexpr float WINDOW_ASPECT = 1.1286682f;
inline constexpr Vec2 DEFAULT_INNER_SIZE{1060, 900};
inline constexpr Vec2 MIN_INNER_SIZE{800, 740};

// What the window tells of itself in a frame (points).
struct WindowFacts {
    std::optional<Rect> inner;
    std::optional<Rect> outer;
    std::optional<Vec2> monitor;
    bool minimised = false;
    bool maximised = false;
    bool fullscreen = false;
    float pixels_per_point = 1.0f;
};

// Idle, or pending with the inner size seen since `since`.
struct GeometryState {
    std::optional<std::pair<Vec2, SteadyTime>> pending;
    std::optional<Vec2> last_good_size;
};

// The commands a step gives, in the order they are carried out.
struct GeometryCommands {
    bool leave_fullscreen = false;
    bool leave_maximised = false;
    std::optional<Vec2> inner_size;
    std::optional<Vec2> outer_position;
    std::optional<double> repaint_after;  // seconds
    // The extra width and height beyond the panel, physical pixels.
    std::optional<std::pair<std::int32_t, std::int32_t>> extra_pixels;
};

// The frame decoration's height: outer less inner, 32 when unknown.
float decoration_height(const WindowFacts& w) noexcept;

// The wanted size limited to the monitor at the content's aspect; the wanted
// size itself without a monitor.
Vec2 fit_window_size(Vec2 wanted, Vec2 extra, std::optional<Vec2> monitor, float decoration) noexcept;

// One frame's geometry step.
GeometryCommands geometry_step(GeometryState& state, const WindowFacts& window, std::optional<UiRect> panel_rect,
                               float toolbar_height, SteadyTime now);

// The inner size after one zoom step: times 1.1 (+1) or 1 / 1.1 (-1), at least
// 800 x 740 and, when known, at most the monitor.
Vec2 zoom_size(Vec2 inner, int direction, std::optional<Vec2> monitor) noexcept;

}  // namespace quill::shell
