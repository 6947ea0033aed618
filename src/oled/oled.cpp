#include "oled/oled.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "oled/clip.hpp"

namespace quill::Oled {

using oled_detail::fill;
using oled_detail::put;

void set_pixel(OledBuffer& buf, int x, int y, std::uint8_t c) noexcept { put(buf, x, y, c); }

void fill_rect(OledBuffer& buf, int x, int y, int w, int h, std::uint8_t c) noexcept {
    fill(buf, x, y, w, h, c);
}

void fill_round_rect(OledBuffer& buf, int x, int y, int w, int h, std::uint8_t c) noexcept {
    const std::int64_t X = x, Y = y, W = w, H = h;
    if (W >= 3) fill(buf, X + 1, Y, W - 2, H, c);
    if (H >= 3 && W >= 1) {
        fill(buf, X, Y + 1, 1, H - 2, c);
        fill(buf, X + W - 1, Y + 1, 1, H - 2, c);
    }
}

void rect(OledBuffer& buf, int x, int y, int w, int h, std::uint8_t c) noexcept {
    const std::int64_t X = x, Y = y, W = w, H = h;
    if (W >= 3 && H >= 1) {
        fill(buf, X + 1, Y, W - 2, 1, c);
        fill(buf, X + 1, Y + H - 1, W - 2, 1, c);
    }
    if (H >= 3 && W >= 1) {
        fill(buf, X, Y + 1, 1, H - 2, c);
        fill(buf, X + W - 1, Y + 1, 1, H - 2, c);
    }
}

void vline(OledBuffer& buf, int x, int y, int h, std::uint8_t c) noexcept { fill(buf, x, y, 1, h, c); }

void dotted_vline(OledBuffer& buf, int x, int y, int h) noexcept { oled_detail::dotted_column(buf, x, y, h); }

void dotted_rect(OledBuffer& buf, int x, int y, int w, int h) noexcept {
    const std::int64_t X = x, Y = y, W = w, H = h;
    // The rows and columns are only drawn when they have inner pixels, as the
    // outline's (k < w - 2) and (k < h - 2) rules say.
    oled_detail::dotted_row(buf, X + 1, Y, W - 2);
    oled_detail::dotted_row(buf, X + 1, Y + H - 1, W - 2);
    oled_detail::dotted_column(buf, X, Y + 1, H - 2);
    oled_detail::dotted_column(buf, X + W - 1, Y + 1, H - 2);
}

void circle(OledBuffer& buf, int cx, int cy, int r, std::uint8_t c) noexcept {
    if (r < 0) return;
    const std::int64_t X = cx, Y = cy, R = r;
    // A circle whose box misses the screen writes nothing.
    if (X + R < 0 || X - R >= OLED_WIDTH || Y + R < 0 || Y - R >= OLED_HEIGHT) return;
    // Once the growing offset x passes this, every one of the eight points is
    // off the screen for good (each point has x or -x in one of its coordinates).
    const std::int64_t reach = std::max(std::llabs(X), std::llabs(Y)) + OLED_WIDTH;
    std::int64_t x = 0, y = R, d = 1 - R;
    while (y >= x) {
        put(buf, X + y, Y + x, c);
        put(buf, X + x, Y + y, c);
        put(buf, X - x, Y + y, c);
        put(buf, X - y, Y + x, c);
        put(buf, X - y, Y - x, c);
        put(buf, X - x, Y - y, c);
        put(buf, X + x, Y - y, c);
        put(buf, X + y, Y - x, c);
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            d += 2 * (x - y) + 5;
            --y;
        }
        ++x;
        if (x > reach) break;
    }
}

namespace {

// Draws a small picture given as rows of '#' (written) and '.' (untouched).
template <std::size_t N>
void stamp(OledBuffer& buf, std::int64_t x, std::int64_t y, const std::array<const char*, N>& rows,
           std::uint8_t c) noexcept {
    for (std::size_t j = 0; j < N; ++j)
        for (std::int64_t i = 0; rows[j][i] != '\0'; ++i)
            if (rows[j][i] == '#') put(buf, x + i, y + static_cast<std::int64_t>(j), c);
}

constexpr std::array<const char*, 5> FOLDER{"###....", "#######", "#######", "#######", "#######"};
constexpr std::array<const char*, 5> LOCK{".#.", "#.#", "###", "###", "###"};
constexpr std::array<const char*, 5> ROW_MARKER{"...#....", "####.#.#", "####..#.", "####.#.#", "...#...."};

}  // namespace

void folder_icon(OledBuffer& buf, int x, int y, std::uint8_t c) noexcept {
    stamp(buf, x, std::int64_t{y} + 1, FOLDER, c);
}

void lock_icon(OledBuffer& buf, int x, int y, std::uint8_t c) noexcept {
    stamp(buf, x, std::int64_t{y} + 1, LOCK, c);
}

void row_marker(OledBuffer& buf, int y, std::uint8_t c) noexcept { stamp(buf, 117, y, ROW_MARKER, c); }

}  // namespace quill::Oled
