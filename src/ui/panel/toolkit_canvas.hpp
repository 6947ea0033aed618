// The device screen's canvas and the label painter over the window toolkit:
// the two doors through which the screen painter and fit_label draw into a
// frame. Both live for one frame (they hold the frame's Ui).
// Thread: UI
#pragma once

#include <optional>
#include <string_view>

#include "oled/oled_canvas.hpp"
#include "ui/label/fit_label.hpp"
#include "ui/toolkit/ui.hpp"

namespace quill::panel {

// OledCanvas on the toolkit: one to one onto the painter and the textures.
class ToolkitOledCanvas final : public OledCanvas {
public:
    ToolkitOledCanvas(toolkit::Ui& ui, toolkit::Painter& painter) : ui_(ui), painter_(painter) {}

    float pixels_per_point() const override { return painter_.pixels_per_point(); }
    std::uint32_t max_texture_side() const override;
    void fill_round_rect(const OledRect& r, std::uint8_t radius, Rgba8 colour) override;
    std::optional<TextureHandle> create_texture(std::string_view name, const OledImage& image) override;
    void replace_texture(TextureHandle texture, const OledImage& image) override;
    void image(TextureHandle texture, const OledRect& r, float u0, float v0, float u1, float v1, Rgba8 tint) override;

private:
    toolkit::Ui& ui_;
    toolkit::Painter& painter_;
};

// LabelPainter on a toolkit painter, in one font family.
class ToolkitLabelPainter final : public LabelPainter {
public:
    explicit ToolkitLabelPainter(toolkit::Painter& painter,
                                 toolkit::FontFamily family = toolkit::FontFamily::Proportional)
        : painter_(painter), family_(family) {}

    LabelSize measure(std::string_view text, float points) override;
    void paint(float x, float y, std::string_view text, float points, LabelColour colour) override;

private:
    toolkit::Painter& painter_;
    toolkit::FontFamily family_;
};

// fit_label on a toolkit painter (proportional family): the label fitted into
// `max_width`, placed by the alignments around the anchor, painted.
LabelRect paint_label(toolkit::Painter& painter, toolkit::Vec2 anchor, LabelAlign x, LabelAlign y,
                      std::string_view text, float points, float max_width, toolkit::Color colour);

// Whether the pointer has rested on widget `id` for `delay` seconds: the time
// the hover began is kept in the widget's memory, forgotten when it ends. Asks
// for the frame in which the delay will have passed.
bool hover_delay_passed(toolkit::Ui& ui, toolkit::Id id, bool hovering, double delay);

// An opaque toolkit colour as a label colour, and back.
constexpr LabelColour label_colour(toolkit::Color c) noexcept {
    const toolkit::StraightColor s = c.to_straight();
    return {s.r, s.g, s.b, s.a};
}
constexpr toolkit::Color toolkit_colour(LabelColour c) noexcept {
    return toolkit::Color::unmultiplied(c.r, c.g, c.b, c.a);
}

}  // namespace quill::panel
