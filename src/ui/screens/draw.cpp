/*
 * Breaks lines, point lists and boxes into pixel writes on an OledBuffer through the put, fill and
 * toggle of oled_detail. draw_polyline is built on draw_line; the others write on their own.
 */
#include "ui/screens/draw.hpp"

#include <cmath>
#include <cstdlib>

#include "oled/clip.hpp"
#include "util/num.hpp"

namespace quill {

std::int32_t nearest(double z) noexcept { return round_sat<std::int32_t>(z); }

void draw_line(OledBuffer& buf, int x0, int y0, int x1, int y1, std::uint8_t c) noexcept {
    std::int64_t x = x0, y = y0;
    // Widened to 64 bits first, since the difference of two ints can overflow. dy is kept
    // negative, so err starts as dx + dy.
    const std::int64_t dx = std::llabs(std::int64_t{x1} - x0);
    const std::int64_t dy = -std::llabs(std::int64_t{y1} - y0);
    const std::int64_t sx = x0 < x1 ? 1 : -1;
    const std::int64_t sy = y0 < y1 ? 1 : -1;
    std::int64_t err = dx + dy;
    for (;;) {
        oled_detail::put(buf, x, y, c);
        if (x == x1 && y == y1) break;
        // Taken once, before err changes, so one step may move both ways. From (0, 0) to (3, 1)
        // the pixels are (0, 0), (1, 0), (2, 1), (3, 1).
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void draw_polyline(OledBuffer& buf, std::span<const ScreenPoint> points, int dx, int dy, std::uint8_t c) noexcept {
    // Fewer than two points draw nothing.
    for (std::size_t i = 1; i < points.size(); ++i)
        draw_line(buf, points[i - 1].x + dx, points[i - 1].y + dy, points[i].x + dx, points[i].y + dy, c);
}

void draw_points(OledBuffer& buf, std::span<const ScreenPoint> points, int dx, int dy, std::uint8_t c) noexcept {
    for (const ScreenPoint p : points) oled_detail::put(buf, std::int64_t{p.x} + dx, std::int64_t{p.y} + dy, c);
}

void draw_spans(OledBuffer& buf, std::span<const ScreenSpan> spans, int dx, int dy, std::uint8_t c) noexcept {
    // Both corners belong to the box, hence the + 1.
    for (const ScreenSpan& s : spans)
        oled_detail::fill(buf, std::int64_t{s.x0} + dx, std::int64_t{s.y0} + dy, std::int64_t{s.x1} - s.x0 + 1,
                          std::int64_t{s.y1} - s.y0 + 1, c);
}

void invert_box(OledBuffer& buf, int x0, int y0, int x1, int y1) noexcept {
    // The bounds are clipped here, so toggle only gets pixels on the screen.
    for (int y = std::max(y0, 0); y <= std::min(y1, OLED_HEIGHT - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, OLED_WIDTH - 1); ++x) oled_detail::toggle(buf, x, y);
}

}  // namespace quill
