// The pure half of the screen painter: where the screen's image goes in the
// window, and the colour texture made from a 128 x 64 picture, each lit pixel a
// bright square dot with a thin darker seam on near-black glass.
#pragma once

#include <cstdint>

#include "oled/oled_buffer.hpp"
#include "oled/oled_canvas.hpp"

namespace quill {

// Colours as 24-bit values, red in the low byte: OLED_LIT is (225, 235, 240),
// OLED_DARK (8, 8, 11).
inline constexpr std::uint32_t OLED_LIT = 0xF0EBE1;
inline constexpr std::uint32_t OLED_DARK = 0x0B0808;

constexpr Rgba8 rgb24(std::uint32_t c) noexcept {
    return {static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
            static_cast<std::uint8_t>((c >> 16) & 0xFF), 255};
}

// The smallest texture: one texel per screen pixel.
inline constexpr std::uint32_t OLED_MIN_SIDE = 128;
// build_oled_image never makes a wider texture than this, whatever it is asked.
inline constexpr std::uint32_t OLED_MAX_SIDE = 32768;

// Size and place of the screen's texture for a window rect.
struct OledPlacement {
    std::uint32_t n = OLED_MIN_SIDE;       // texture width in physical pixels: even, >= 128
    std::uint32_t h = OLED_MIN_SIDE / 2;   // texture height, n / 2
    OledRect image;                        // where it is drawn, in points, centred on the rect
};

// n is the whole physical width that fits the rect at the screen's 2 : 1 shape
// (min(width, 2 x height) x pixels_per_point), made even, at least 128 and at
// most max_side (itself taken as at least 128). A NaN, negative or zero value
// gives 128; a huge one saturates. The image rect lies on whole physical
// pixels. A pixels_per_point that is not a positive finite number places the
// image as if it were 1.
OledPlacement oled_placement(const OledRect& rect, float pixels_per_point, std::uint32_t max_side) noexcept;

// The dark glass behind the image: the image rect grown by one and a half
// screen pixels on every side, with a corner radius of round(2 x scale) points
// limited to 0..255 (NaN gives 0).
struct OledGlass {
    OledRect rect;
    std::uint8_t radius = 0;
};
OledGlass oled_glass(const OledPlacement& placement, float scale) noexcept;

// How one texture column (or row) overlaps the screen cells: the first cell it
// touches and the next one, each with its overlap of the whole cell and of the
// cell's dot (the cell shrunk by half a seam on each side). A missing cell has
// index -1 and overlaps 0.
struct CellOverlap {
    std::int32_t cell = -1;
    float cell_overlap = 0;
    float dot_overlap = 0;
};
struct PixelCoverage {
    CellOverlap first;
    CellOverlap next;
};

// Coverage of texel [texel, texel + 1) for cells of size p (texels) with seam g.
PixelCoverage pixel_coverage(std::uint32_t texel, float p, float g, std::int32_t cells) noexcept;

// The n x n/2 RGBA texture of the picture. n is taken even and within
// OLED_MIN_SIDE .. OLED_MAX_SIDE.
OledImage build_oled_image(const OledBuffer& buf, std::uint32_t n, std::uint32_t lit = OLED_LIT,
                           std::uint32_t dark = OLED_DARK);

}  // namespace quill
