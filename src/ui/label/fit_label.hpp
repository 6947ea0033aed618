// Painting a one-line label into a given width: the text shrinks once to fit,
// but never below 10 points, and what still does not fit is cut and ends in
// "…". The window layer supplies the measuring and painting.
// Thread: UI
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quill {

struct LabelSize {
    float width = 0.0f;
    float height = 0.0f;
};

struct LabelRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

struct LabelColour {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Where the anchor lies on the label: its left/top edge (Min), its middle
// (Center) or its right/bottom edge (Max).
enum class LabelAlign : std::uint8_t { Min, Center, Max };

// The text layout and painter of one font family.
class LabelPainter {
public:
    virtual ~LabelPainter() = default;
    // The size of `text` laid out on one line, without wrapping, at `points`.
    virtual LabelSize measure(std::string_view text, float points) = 0;
    // Paints `text` on one line with its top-left corner at (x, y).
    virtual void paint(float x, float y, std::string_view text, float points, LabelColour colour) = 0;
};

inline constexpr float MIN_LABEL_POINTS = 10.0f;

// The text and size a label is painted with, and its measured size.
struct FittedLabel {
    std::string text;
    float points = MIN_LABEL_POINTS;
    LabelSize size;
};

// The label's text and size fitted into `max_width`: at least 10 points (a
// size that is not a number counts as 10); when too wide, one shrink to
// points × max_width ÷ width (again at least 10); when still too wide, the
// longest prefix of whole code points plus "…" that fits, or "…" alone.
FittedLabel fit_label_text(LabelPainter& painter, std::string_view text, float points, float max_width);

// Fits the label, places it by the alignments around the anchor, paints it and
// returns its rectangle.
LabelRect fit_label(LabelPainter& painter, float anchor_x, float anchor_y, LabelAlign align_x, LabelAlign align_y,
                    std::string_view text, float points, float max_width, LabelColour colour);

}  // namespace quill
