#include "ui/label/fit_label.hpp"

#include <vector>

namespace quill {
namespace {

constexpr std::string_view ELLIPSIS = "\u2026";

// At least the floor; a size that is not a number is the floor.
float floored(float points) { return points > MIN_LABEL_POINTS ? points : MIN_LABEL_POINTS; }

bool fits(const LabelSize& size, float max_width) { return size.width <= max_width; }

// Byte offsets at which the 1st, 2nd ... code point after the first ends
// (continuation bytes of UTF-8 never start a code point).
std::vector<std::size_t> code_point_ends(std::string_view text) {
    std::vector<std::size_t> ends;
    for (std::size_t i = 1; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
    return ends;
}

float start_of(float anchor, LabelAlign align, float extent) {
    switch (align) {
        case LabelAlign::Min: return anchor;
        case LabelAlign::Center: return anchor - extent / 2.0f;
        case LabelAlign::Max: return anchor - extent;
    }
    return anchor;
}

}  // namespace

FittedLabel fit_label_text(LabelPainter& painter, std::string_view text, float points, float max_width) {
    FittedLabel out{std::string(text), floored(points), {}};
    out.size = painter.measure(text, out.points);
    if (fits(out.size, max_width)) return out;

    if (out.size.width > 0.0f) out.points = floored(out.points * max_width / out.size.width);
    out.size = painter.measure(text, out.points);
    if (fits(out.size, max_width)) return out;

    // The prefixes of n code points, n from one less than all down to 1: the
    // ends of code points 1 .. count-1 are the entries of `ends`.
    const std::vector<std::size_t> ends = code_point_ends(text);
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
        std::string cut = std::string(text.substr(0, *it)) + std::string(ELLIPSIS);
        const LabelSize size = painter.measure(cut, out.points);
        if (fits(size, max_width)) {
            out.text = std::move(cut);
            out.size = size;
            return out;
        }
    }
    out.text = std::string(ELLIPSIS);
    out.size = painter.measure(out.text, out.points);
    return out;
}

LabelRect fit_label(LabelPainter& painter, float anchor_x, float anchor_y, LabelAlign align_x, LabelAlign align_y,
                    std::string_view text, float points, float max_width, LabelColour colour) {
    const FittedLabel label = fit_label_text(painter, text, points, max_width);
    const float x = start_of(anchor_x, align_x, label.size.width);
    const float y = start_of(anchor_y, align_y, label.size.height);
    painter.paint(x, y, label.text, label.points, colour);
    return LabelRect{x, y, x + label.size.width, y + label.size.height};
}

}  // namespace quill
