/*
 * Works out window sizes and positions that keep the content at WINDOW_ASPECT, and returns them as
 * commands without touching the window. geometry_step is called every frame with the same
 * GeometryState, which remembers the size being waited on and the last accepted one. The aspect
 * applies to panel plus toolbar only, so the extra around them is taken off before the calculation
 * and added back after it.
 */
#include "ui/shell/geometry.hpp"

#include <chrono>
#include <cmath>

#include "util/num.hpp"

namespace quill::shell {

namespace {

using namespace std::chrono_literals;

constexpr float MONITOR_SIDE_MARGIN = 16.0f;
constexpr float MONITOR_BOTTOM_MARGIN = 56.0f;
constexpr float TASKBAR_STRIP = 48.0f;
constexpr float RIGHT_PROPORTION = 0.005f;

// The largest content width that fits the monitor at the aspect.
float monitor_content_width(Vec2 monitor, Vec2 extra, float decoration) noexcept {
    // The smaller of two limits: the monitor's free width, and its free height turned into a
    // width. With 1920 x 1080, no extra and a decoration of 32, the height decides: (1080 - 32 -
    // 56) * 1.1286682 is about 1120, below 1904.
    return fmin_nan(monitor.x - MONITOR_SIDE_MARGIN - extra.x,
                    (monitor.y - decoration - MONITOR_BOTTOM_MARGIN - extra.y) * WINDOW_ASPECT);
}

}  // namespace

float decoration_height(const WindowFacts& w) noexcept {
    if (w.outer && w.inner) return w.outer->height() - w.inner->height();
    return 32.0f;
}

// With a monitor known, the height follows from the width, and wanted.y plays no part.
Vec2 fit_window_size(Vec2 wanted, Vec2 extra, std::optional<Vec2> monitor, float decoration) noexcept {
    if (!monitor) return wanted;
    const float width = fmin_nan(wanted.x - extra.x, monitor_content_width(*monitor, extra, decoration));
    return {extra.x + width, extra.y + width / WINDOW_ASPECT};
}

GeometryCommands geometry_step(GeometryState& state, const WindowFacts& window, std::optional<UiRect> panel_rect,
                               float toolbar_height, SteadyTime now) {
    GeometryCommands out;
    if (!window.inner || !panel_rect) return out;
    const Vec2 S = window.inner->size();
    const Vec2 C{panel_rect->width, panel_rect->height + toolbar_height};
    const Vec2 E = S - C;
    out.extra_pixels = std::pair{round_sat<std::int32_t>(E.x * window.pixels_per_point),
                                 round_sat<std::int32_t>(E.y * window.pixels_per_point)};
    const float decoration = decoration_height(window);
    if (window.minimised) return out;  // nothing to snap while it is an icon

    if (window.maximised || window.fullscreen) {
        if (!window.monitor) return out;
        const Vec2 M = *window.monitor;
        const float W = monitor_content_width(M, E, decoration);
        const Vec2 N{E.x + W, E.y + W / WINDOW_ASPECT};
        out.leave_fullscreen = window.fullscreen;
        out.leave_maximised = true;
        out.inner_size = N;
        out.outer_position = Vec2{fmax_nan((M.x - N.x) / 2.0f, 0.0f),
                                  fmax_nan((M.y - TASKBAR_STRIP - N.y - decoration) / 2.0f, 0.0f)};
        state.last_good_size = N;
        state.pending.reset();
        return out;
    }

    // Within half a percent counts as right, so rounding to whole pixels does not start another
    // snap.
    if (std::fabs((C.x / C.y) / WINDOW_ASPECT - 1.0f) < RIGHT_PROPORTION) {
        state.last_good_size = S;
        state.pending.reset();
        return out;
    }
    // Each new size restarts the wait, so nothing snaps during a drag. The repaint after 0.3 s
    // falls beyond the 250 ms limit, which brings a frame even without input.
    if (!state.pending || state.pending->first != S) {
        state.pending = std::pair{S, now};
        out.repaint_after = 0.3;
        return out;
    }
    if (now - state.pending->second < 250ms) {
        out.repaint_after = 0.1;
        return out;
    }
    // The side that changed more, relative to the last good size, is kept. Going from 1129 x 1000
    // to 1129 x 1100 without extra keeps the height and widens to about 1242.
    Vec2 wanted{S.x, C.x / WINDOW_ASPECT + E.y};
    if (const auto& L = state.last_good_size) {
        const float dh = std::fabs(S.y - L->y) / L->y;
        const float dw = std::fabs(S.x - L->x) / L->x;
        if (dh > dw) wanted = {C.y * WINDOW_ASPECT + E.x, S.y};
    }
    const Vec2 fitted = fit_window_size(wanted, E, window.monitor, decoration);
    out.inner_size = fitted;
    state.last_good_size = fitted;
    state.pending.reset();
    return out;
}

// The monitor limit comes last and wins over the minimum: on 1366 x 768, 1060 x 900 zooms in to
// 1166 x 990 and ends as 1166 x 768.
Vec2 zoom_size(Vec2 inner, int direction, std::optional<Vec2> monitor) noexcept {
    const float factor = direction > 0 ? 1.1f : 0.9090909f;
    Vec2 size{fmax_nan(inner.x * factor, MIN_INNER_SIZE.x), fmax_nan(inner.y * factor, MIN_INNER_SIZE.y)};
    if (monitor) size = {fmin_nan(size.x, monitor->x), fmin_nan(size.y, monitor->y)};
    return size;
}

}  // namespace quill::shell
