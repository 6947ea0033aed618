// Fitting a label into a width: one shrink down to 10 points, then a cut with "…".
#include <gtest/gtest.h>

#include <cmath>

#include "ui/label/fit_label.hpp"

namespace quill {
namespace {

// Every code point is as wide as half the size, the height is the size; what
// is painted is recorded.
class FakeLabelPainter : public LabelPainter {
public:
    LabelSize measure(std::string_view text, float points) override {
        std::size_t code_points = 0;
        for (unsigned char c : text) code_points += (c & 0xC0) != 0x80;
        return {static_cast<float>(code_points) * points / 2.0f, points};
    }
    void paint(float x, float y, std::string_view text, float points, LabelColour) override {
        painted = {x, y, std::string(text), points};
    }
    struct Painted {
        float x, y;
        std::string text;
        float points;
    } painted{};
};

TEST(FitLabel, ShrinksOnceThenCuts) {
    FakeLabelPainter p;
    struct Case {
        const char* text;
        float points;
        float max_width;
        const char* want_text;
        float want_points;
    };
    const Case cases[] = {
        {"ABCDEFGH", 12.5f, 100.0f, "ABCDEFGH", 12.5f},          // fits as it is
        {"ABCDEFGH", 5.0f, 100.0f, "ABCDEFGH", 10.0f},           // raised to the floor
        {"ABCDEFGH", NAN, 100.0f, "ABCDEFGH", 10.0f},
        {"ABCDEFGH", 20.0f, 60.0f, "ABCDEFGH", 15.0f},           // 80 wide: shrunk to fit
        {"ABCDEFGH", 12.5f, 25.0f, "ABCD\u2026", 10.0f},         // half of 50: cut at 10 points
        {"ABCDEFGH", 12.5f, 24.9f, "ABC\u2026", 10.0f},
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 10.0f, 20.0f, "\u00e9\u00e9\u00e9\u2026", 10.0f},  // by code points
        {"AB", 10.0f, 4.0f, "\u2026", 10.0f},                    // nothing fits
        {"ABCDEFGH", 12.5f, NAN, "\u2026", 10.0f},
        {"", 12.5f, 0.0f, "", 12.5f},
    };
    for (const Case& c : cases) {
        const FittedLabel got = fit_label_text(p, c.text, c.points, c.max_width);
        EXPECT_EQ(got.text, c.want_text) << c.text << " in " << c.max_width;
        EXPECT_FLOAT_EQ(got.points, c.want_points) << c.text << " in " << c.max_width;
    }
}

TEST(FitLabel, PlacesByAlignment) {
    FakeLabelPainter p;
    const LabelColour white{255, 255, 255, 255};
    // "ABCD" at 10 points is 20 × 10.
    const LabelRect centred = fit_label(p, 100, 50, LabelAlign::Center, LabelAlign::Center, "ABCD", 10, 40, white);
    EXPECT_FLOAT_EQ(centred.left, 90);
    EXPECT_FLOAT_EQ(centred.top, 45);
    EXPECT_FLOAT_EQ(centred.right, 110);
    EXPECT_FLOAT_EQ(centred.bottom, 55);
    EXPECT_EQ(p.painted.text, "ABCD");
    EXPECT_FLOAT_EQ(p.painted.x, 90);
    const LabelRect right = fit_label(p, 100, 50, LabelAlign::Max, LabelAlign::Min, "ABCDEFGH", 12.5f, 25, white);
    EXPECT_FLOAT_EQ(right.left, 75);
    EXPECT_FLOAT_EQ(right.top, 50);
    EXPECT_FLOAT_EQ(right.right, 100);
    EXPECT_EQ(p.painted.text, "ABCD\u2026");
    EXPECT_FLOAT_EQ(p.painted.points, 10);
}

}  // namespace
}  // namespace quill
