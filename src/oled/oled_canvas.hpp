// The one door from the device screen to the window's toolkit. The screen's
// painter draws only through this interface; the window layer implements it
// over its GUI toolkit, and tests use a recording fake.
//
// Coordinates are points (the toolkit's logical units), colours 8-bit RGBA.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quill {

// A rectangle in points: top-left corner and size.
struct OledRect {
    float x = 0, y = 0, w = 0, h = 0;

    friend bool operator==(const OledRect&, const OledRect&) = default;
};

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// An RGBA image, 4 bytes a pixel, row after row, top row first.
struct OledImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// A texture made by the canvas; the value means something only to the canvas
// that made it.
struct TextureHandle {
    std::uint64_t id = 0;

    friend bool operator==(const TextureHandle&, const TextureHandle&) = default;
};

class OledCanvas {
public:
    virtual ~OledCanvas() = default;

    // Physical pixels per point of the surface being drawn.
    virtual float pixels_per_point() const = 0;

    // The largest width or height, in pixels, of a texture the toolkit can make.
    virtual std::uint32_t max_texture_side() const = 0;

    // A filled rectangle, no outline, all four corners rounded by radius points.
    virtual void fill_round_rect(const OledRect& r, std::uint8_t radius, Rgba8 colour) = 0;

    // Makes a texture called name from the image and returns its handle, or none
    // when the toolkit cannot make it. Every texture made here samples the
    // nearest texel for magnification and minification, clamps its texture
    // coordinates at the edges and has no mipmaps.
    virtual std::optional<TextureHandle> create_texture(std::string_view name, const OledImage& image) = 0;

    // Replaces the whole image of a texture this canvas made (the size may
    // change); the sampling options stay as above.
    virtual void replace_texture(TextureHandle texture, const OledImage& image) = 0;

    // Draws the texture over r, mapping texture coordinates (u0, v0) .. (u1, v1),
    // each texel multiplied by the tint.
    virtual void image(TextureHandle texture, const OledRect& r, float u0, float v0, float u1, float v1,
                       Rgba8 tint) = 0;
};

}  // namespace quill
