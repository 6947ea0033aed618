/*
 * Carries drawing calls for the device screen and for labels over to the window toolkit,
 * converting rectangles, colours, images and texture ids on the way. The canvas and label painter
 * keep references to the toolkit's objects and no picture data of their own. The hover timer is
 * separate: it keeps its start time in the toolkit's memory, so it carries on from frame to frame.
 */
#include "ui/panel/toolkit_canvas.hpp"

#include <algorithm>

namespace quill::panel {

namespace {

toolkit::Rect rect_of(const OledRect& r) noexcept { return toolkit::Rect::from_min_size({r.x, r.y}, {r.w, r.h}); }

toolkit::Color colour_of(Rgba8 c) noexcept { return toolkit::Color::unmultiplied(c.r, c.g, c.b, c.a); }

// The sides are capped at 2^30 before the cast, since a larger unsigned value might not fit an
// int.
toolkit::ImageView view_of(const OledImage& image) noexcept {
    return {static_cast<int>(std::min<std::uint32_t>(image.width, 1u << 30)),
            static_cast<int>(std::min<std::uint32_t>(image.height, 1u << 30)), image.rgba};
}

}  // namespace

std::uint32_t ToolkitOledCanvas::max_texture_side() const {
    // A negative limit becomes 0 before the cast; otherwise -1 would turn into 4294967295.
    return static_cast<std::uint32_t>(std::max(ui_.max_texture_side(), 0));
}

void ToolkitOledCanvas::fill_round_rect(const OledRect& r, std::uint8_t radius, Rgba8 colour) {
    painter_.rect_filled(rect_of(r), radius, colour_of(colour));
}

std::optional<TextureHandle> ToolkitOledCanvas::create_texture(std::string_view name, const OledImage& image) {
    Result<toolkit::TextureId> made = ui_.create_texture(name, view_of(image));
    if (!made) return std::nullopt;
    return TextureHandle{made->value};
}

void ToolkitOledCanvas::replace_texture(TextureHandle texture, const OledImage& image) {
    // A texture that cannot take the image keeps its old picture for this frame.
    (void)ui_.update_texture(toolkit::TextureId{texture.id}, view_of(image));
}

void ToolkitOledCanvas::image(TextureHandle texture, const OledRect& r, float u0, float v0, float u1, float v1,
                              Rgba8 tint) {
    painter_.image(toolkit::TextureId{texture.id}, rect_of(r), {u0, v0}, {u1, v1}, colour_of(tint));
}

LabelSize ToolkitLabelPainter::measure(std::string_view text, float points) {
    const toolkit::Vec2 size = painter_.text_size(text, points, family_);
    return {size.x, size.y};
}

void ToolkitLabelPainter::paint(float x, float y, std::string_view text, float points, LabelColour colour) {
    painter_.text({x, y}, text, points, toolkit_colour(colour), family_);
}

LabelRect paint_label(toolkit::Painter& painter, toolkit::Vec2 anchor, LabelAlign x, LabelAlign y,
                      std::string_view text, float points, float max_width, toolkit::Color colour) {
    ToolkitLabelPainter labels(painter);
    return fit_label(labels, anchor.x, anchor.y, x, y, text, points, max_width, label_colour(colour));
}

// With a delay of 0.7 and a hover that starts at 10.0, the first frame stores 10.0 and asks for a
// repaint in 0.7 s. A frame at 10.4 asks for the remaining 0.3 s, and one at 11.0 returns true.
bool hover_delay_passed(toolkit::Ui& ui, toolkit::Id id, bool hovering, double delay) {
    if (!hovering) {
        // Dropping the start time makes the next hover count from zero instead of from the earlier
        // one.
        ui.forget(id);
        return false;
    }
    const double now = ui.input().time;
    if (!ui.memory(id)) ui.set_memory(id, now);
    const double waited = now - *ui.memory(id);
    if (waited >= delay) return true;
    ui.request_repaint_after(delay - waited);
    return false;
}

}  // namespace quill::panel
