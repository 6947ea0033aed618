// Shows the screen's picture in the panel: a texture rebuilt only when the
// picture or its size changed, drawn centred in the screen's window, over a
// dark rounded glass.
#pragma once

#include <cstdint>
#include <optional>

#include "oled/oled_buffer.hpp"
#include "oled/oled_canvas.hpp"
#include "oled/oled_image.hpp"

namespace quill {

// What the painter keeps from frame to frame (one per window).
struct OledTextureCache {
    std::optional<TextureHandle> texture;  // absent until the first paint
    std::optional<OledBuffer> pixels;      // the picture last turned into the texture
    std::uint32_t width = 0;               // the texture width of that upload
};

// Draws the glass behind the screen: OLED_DARK, opaque, around the image rect of
// the placement that oled_placement gives for rect on this canvas. scale is the
// panel's screen scale (it sets the corner radius).
void draw_oled_glass(OledCanvas& canvas, const OledRect& rect, float scale);

namespace OledPainter {

// Draws the picture into rect (points): rebuilds and uploads the texture "oled"
// when the cache has none, holds no picture, or its picture or width differs;
// then draws the cached texture over the image rect with a white tint. When the
// canvas cannot make the texture nothing is drawn and the next call tries
// again. lit and dark are 24-bit colours, red in the low byte.
void paint(const OledBuffer& buf, OledCanvas& canvas, OledTextureCache& cache, const OledRect& rect,
           std::uint32_t lit = OLED_LIT, std::uint32_t dark = OLED_DARK);

}  // namespace OledPainter

}  // namespace quill
