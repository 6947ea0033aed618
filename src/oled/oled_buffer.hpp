// The device screen's picture: 128 x 64 pixels, one byte a pixel, row after row.
// A byte 1 is a lit pixel; 0 (and any other value) shows dark.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quill {

inline constexpr int OLED_WIDTH = 128;
inline constexpr int OLED_HEIGHT = 64;
inline constexpr std::size_t OLED_BYTES = 8192;  // OLED_WIDTH * OLED_HEIGHT

struct OledBuffer {
    // Pixel (x, y) is bytes[y * 128 + x]. A new buffer is all dark.
    std::array<std::uint8_t, OLED_BYTES> bytes{};

    std::uint8_t& operator[](std::size_t i) noexcept { return bytes[i]; }
    std::uint8_t operator[](std::size_t i) const noexcept { return bytes[i]; }

    // The byte at (x, y), or 0 outside the screen.
    constexpr std::uint8_t at(int x, int y) const noexcept {
        if (x < 0 || x >= OLED_WIDTH || y < 0 || y >= OLED_HEIGHT) return 0;
        return bytes[static_cast<std::size_t>(y) * OLED_WIDTH + static_cast<std::size_t>(x)];
    }

    friend bool operator==(const OledBuffer&, const OledBuffer&) = default;
};

}  // namespace quill
