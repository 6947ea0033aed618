// Drawing helpers the screen composers share: the nearest integer, the line
// rule, pixel lists, and short texts formatted without touching the heap.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "oled/oled_buffer.hpp"

namespace quill {

// The integer nearest to z, a half going away from zero; saturates at the
// 32-bit range, and NaN gives 0.
std::int32_t nearest(double z) noexcept;

// Writes every pixel of the integer line from (x0, y0) to (x1, y1), both ends
// included, by the error-term rule (both tests of a step use one 2 x err).
void draw_line(OledBuffer& buf, int x0, int y0, int x1, int y1, std::uint8_t c) noexcept;

// Lines through the points in order.
struct ScreenPoint {
    int x = 0;
    int y = 0;

    friend constexpr bool operator==(ScreenPoint, ScreenPoint) = default;
};
void draw_polyline(OledBuffer& buf, std::span<const ScreenPoint> points, int dx, int dy, std::uint8_t c) noexcept;

// Writes each point moved by (dx, dy).
void draw_points(OledBuffer& buf, std::span<const ScreenPoint> points, int dx, int dy, std::uint8_t c) noexcept;

// A box of pixels, its corners included: columns x0..x1, rows y0..y1.
struct ScreenSpan {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};
void draw_spans(OledBuffer& buf, std::span<const ScreenSpan> spans, int dx, int dy, std::uint8_t c) noexcept;

// Flips every pixel of columns x0..x1 and rows y0..y1 (lit to dark, dark to lit).
void invert_box(OledBuffer& buf, int x0, int y0, int x1, int y1) noexcept;

// A formatted text of up to 159 bytes kept in place, for the short texts a
// frame draws; a longer result is cut (whole characters are not guaranteed,
// and the text routines draw a cut character as the fallback glyph).
class ShortText {
public:
    template <class... Args>
    explicit ShortText(fmt::format_string<Args...> format, Args&&... args) {
        const auto r = fmt::format_to_n(bytes_, sizeof bytes_, format, std::forward<Args>(args)...);
        size_ = std::min(r.size, sizeof bytes_);
    }

    std::string_view view() const noexcept { return {bytes_, size_}; }
    operator std::string_view() const noexcept { return view(); }

private:
    char bytes_[160];
    std::size_t size_ = 0;
};

}  // namespace quill
