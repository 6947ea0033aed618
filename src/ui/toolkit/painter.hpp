// Drawing into the window: shapes, text and images, in points. Every shape is
// clipped to the current clip rectangle. Colours are premultiplied (color.hpp).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ui/toolkit/color.hpp"
#include "ui/toolkit/geometry.hpp"

namespace quill::toolkit {

// Font families. A family is a list of fonts, the first that has a glyph wins:
// fonts loaded by the program head their family, the toolkit's defaults follow.
enum class FontFamily : std::uint8_t { Proportional = 0, Monospace = 1, Oled = 2 };
inline constexpr int FONT_FAMILY_COUNT = 3;

// A texture of the window, made by Ui::create_texture. 0 is no texture.
struct TextureId {
    std::uint64_t value = 0;
    explicit operator bool() const noexcept { return value != 0; }
    friend bool operator==(TextureId, TextureId) noexcept = default;
};

// One stroke of a stack (see Painter::stroke_stack): rect_stroke's values.
struct RectStroke {
    Rect rect;
    std::uint8_t radius = 0;
    float width = 0.0f;
    Color colour;
};

class Painter {
public:
    virtual ~Painter() = default;

    // Rectangles with a whole corner radius (see corner_radius). A stroke is
    // centred on the outline.
    virtual void rect_filled(const Rect& r, std::uint8_t radius, Color c) = 0;
    virtual void rect_stroke(const Rect& r, std::uint8_t radius, float width, Color c) = 0;
    virtual void circle_filled(Vec2 center, float radius, Color c) = 0;
    virtual void circle_stroke(Vec2 center, float radius, float width, Color c) = 0;
    virtual void line(Vec2 a, Vec2 b, float width, Color c) = 0;
    // An open (or closed) line through the points; fewer than 2 points draw nothing.
    virtual void polyline(std::span<const Vec2> points, float width, Color c, bool closed = false) = 0;
    // A filled convex polygon; fewer than 3 points draw nothing.
    virtual void convex_filled(std::span<const Vec2> points, Color c) = 0;
    // Translucent strokes drawn over each other, as rect_stroke draws them in
    // turn (a glow). A painter may blend the stack as one kept picture of it
    // where that gives every pixel what the strokes give.
    virtual void stroke_stack(std::span<const RectStroke> strokes) {
        for (const RectStroke& s : strokes) rect_stroke(s.rect, s.radius, s.width, s.colour);
    }

    // One line of text with its top-left corner at `pos`, `size` points high.
    // Texts, here and in Ui's widgets, are UTF-8: a byte that starts no
    // well-formed sequence shows as one replacement mark, the rest as it is.
    virtual void text(Vec2 pos, std::string_view text, float size, Color c,
                      FontFamily family = FontFamily::Proportional) = 0;
    // The size of that line of text (width, height) without drawing it.
    virtual Vec2 text_size(std::string_view text, float size, FontFamily family = FontFamily::Proportional) const = 0;

    // The texture stretched over `r`, texture coordinates uv0..uv1, each texel
    // multiplied by `tint` (opaque white shows the image as it is).
    virtual void image(TextureId texture, const Rect& r, Vec2 uv0 = {0, 0}, Vec2 uv1 = {1, 1},
                       Color tint = Color::rgb(255, 255, 255)) = 0;

    // Narrow the clip rectangle to its intersection with `r` until the matching pop.
    virtual void push_clip(const Rect& r) = 0;
    virtual void pop_clip() = 0;
    virtual Rect clip_rect() const = 0;

    // Physical pixels per point.
    virtual float pixels_per_point() const = 0;
};

// Keeps a clip rectangle for the life of the scope.
class ClipScope {
public:
    ClipScope(Painter& p, const Rect& r) : p_(p) { p_.push_clip(r); }
    ~ClipScope() { p_.pop_clip(); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    Painter& p_;
};

}  // namespace quill::toolkit
