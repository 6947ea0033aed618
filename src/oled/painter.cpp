/*
 * Puts the device picture on the canvas through a cached texture and, separately, fills the dark
 * glass behind it. Both functions compute the placement from the rect and the canvas limits, so
 * glass and picture line up only when called with the same rect and canvas.
 */
#include "oled/painter.hpp"

namespace quill {

void draw_oled_glass(OledCanvas& canvas, const OledRect& rect, float scale) {
    const OledPlacement place = oled_placement(rect, canvas.pixels_per_point(), canvas.max_texture_side());
    const OledGlass glass = oled_glass(place, scale);
    canvas.fill_round_rect(glass.rect, glass.radius, rgb24(OLED_DARK));
}

namespace OledPainter {

void paint(const OledBuffer& buf, OledCanvas& canvas, OledTextureCache& cache, const OledRect& rect,
           std::uint32_t lit, std::uint32_t dark) {
    const OledPlacement place = oled_placement(rect, canvas.pixels_per_point(), canvas.max_texture_side());
    // The two absence tests come first, so the stored picture is dereferenced only when there is
    // one.
    const bool stale = !cache.texture || !cache.pixels || *cache.pixels != buf || cache.width != place.n;
    if (stale) {
        const OledImage image = build_oled_image(buf, place.n, lit, dark);
        if (cache.texture) {
            canvas.replace_texture(*cache.texture, image);
        } else {
            cache.texture = canvas.create_texture("oled", image);
            // Leaves the texture empty, which keeps the cache stale.
            if (!cache.texture) return;
        }
        cache.pixels = buf;
        cache.width = place.n;
    }
    canvas.image(*cache.texture, place.image, 0.0f, 0.0f, 1.0f, 1.0f, Rgba8{255, 255, 255, 255});
}

}  // namespace OledPainter

}  // namespace quill
