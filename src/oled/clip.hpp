// Clipped writes in 64-bit coordinates, for the primitives and the text: a shape
// placed far off the screen (or one whose far edge would overflow 32 bits) costs
// nothing and writes nothing.
#pragma once

#include <algorithm>
#include <cstdint>

#include "oled/oled_buffer.hpp"

namespace quill::oled_detail {

inline void put(OledBuffer& buf, std::int64_t x, std::int64_t y, std::uint8_t c) noexcept {
    if (x < 0 || x >= OLED_WIDTH || y < 0 || y >= OLED_HEIGHT) return;
    buf.bytes[static_cast<std::size_t>(y * OLED_WIDTH + x)] = c;
}

// Flips a lit pixel dark and a dark one lit.
inline void toggle(OledBuffer& buf, std::int64_t x, std::int64_t y) noexcept {
    if (x < 0 || x >= OLED_WIDTH || y < 0 || y >= OLED_HEIGHT) return;
    buf.bytes[static_cast<std::size_t>(y * OLED_WIDTH + x)] ^= 1;
}

// Every (x + i, y + j) for 0 <= i < w, 0 <= j < h, clipped to the screen.
inline void fill(OledBuffer& buf, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h,
                 std::uint8_t c) noexcept {
    if (w <= 0 || h <= 0) return;
    const std::int64_t x0 = std::max<std::int64_t>(x, 0);
    const std::int64_t x1 = std::min<std::int64_t>(x + w, OLED_WIDTH);  // exclusive
    const std::int64_t y0 = std::max<std::int64_t>(y, 0);
    const std::int64_t y1 = std::min<std::int64_t>(y + h, OLED_HEIGHT);
    if (x0 >= x1 || y0 >= y1) return;
    for (std::int64_t row = y0; row < y1; ++row) {
        auto* p = buf.bytes.data() + row * OLED_WIDTH;
        std::fill(p + x0, p + x1, c);
    }
}

// Every other pixel of a column: (x, y + j) for j = 0, 2, 4, ... while j < h.
inline void dotted_column(OledBuffer& buf, std::int64_t x, std::int64_t y, std::int64_t h) noexcept {
    if (h <= 0 || x < 0 || x >= OLED_WIDTH) return;
    std::int64_t j = 0;
    if (y < 0) j = (-y + 1) / 2 * 2;  // first even j with y + j >= 0
    for (; j < h && y + j < OLED_HEIGHT; j += 2) put(buf, x, y + j, 1);
}

// Every other pixel of a row: (x + i, y) for i = 0, 2, 4, ... while i < w.
inline void dotted_row(OledBuffer& buf, std::int64_t x, std::int64_t y, std::int64_t w) noexcept {
    if (w <= 0 || y < 0 || y >= OLED_HEIGHT) return;
    std::int64_t i = 0;
    if (x < 0) i = (-x + 1) / 2 * 2;
    for (; i < w && x + i < OLED_WIDTH; i += 2) put(buf, x + i, y, 1);
}

}  // namespace quill::oled_detail
