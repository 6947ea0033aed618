/*
 * Follows a 128 x 64 pixel buffer to the drawn picture: build_oled_image turns it into RGBA
 * texels, oled_placement picks the texture width n and a position on whole physical pixels, and
 * OledPainter uploads the texture and draws it, here on a canvas that records the calls. An
 * OledTextureCache passed to successive paints decides whether an upload is needed. Texel colours
 * follow a coverage rule: a lit cell gives 0.3 of its light over its whole area and 0.7 through a
 * dot inset by 0.06 of a cell on each side, which leaves a faint seam between neighbours.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "oled/oled.hpp"
#include "oled/oled_image.hpp"
#include "oled/painter.hpp"
#include "support/recording_canvas.hpp"

namespace quill {
namespace {

using test_support::RecordingCanvas;

// Texels lie row by row with four bytes each and no padding between rows. y is widened before the
// multiplication so that the index is computed as std::size_t. Alpha is left out of the result.
std::array<int, 3> texel(const OledImage& img, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * img.width + x) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]};
}

// Intensity of a texel between OLED_DARK (0) and OLED_LIT (1), from its red channel.
double intensity(const OledImage& img, std::uint32_t x, std::uint32_t y) {
    // 8 is the red of DARK and 217 = 225 - 8 the span up to LIT. The result carries the rounding
    // of the 8-bit channel: a red of 54 gives 46 / 217 = 0.212, where the exact intensity was
    // 0.214.
    return (texel(img, x, y)[0] - 8) / 217.0;
}

OledBuffer single_pixel(int x, int y) {
    OledBuffer buf;
    Oled::set_pixel(buf, x, y, 1);
    return buf;
}

constexpr std::array<int, 3> DARK{8, 8, 11};
constexpr std::array<int, 3> LIT{225, 235, 240};

TEST(OledImageTexels, OneOrTwoTexelsPerPixelShowTheSeamedDot) {
    for (std::uint32_t n : {128u, 256u}) {
        // p is the number of texels along one side of a cell. At p = 2 each texel covers half a
        // cell and loses 0.06 of its 0.5 to the seam, which is again 0.88 of its width, so both
        // sizes expect the same colour.
        const std::uint32_t p = n / 128;
        const OledImage img = build_oled_image(single_pixel(5, 7), n);
        ASSERT_EQ(img.width, n);
        ASSERT_EQ(img.height, n / 2);
        ASSERT_EQ(img.rgba.size(), std::size_t{n} * n / 2 * 4);
        // 0.3 + 0.7 x 0.88 x 0.88 = 0.84208 of the way from dark to lit.
        for (std::uint32_t dy = 0; dy < p; ++dy)
            for (std::uint32_t dx = 0; dx < p; ++dx)
                EXPECT_EQ(texel(img, 5 * p + dx, 7 * p + dy), (std::array<int, 3>{191, 199, 204})) << n;
        // With a whole number of texels per cell no texel straddles two cells, so the neighbours
        // stay exactly dark.
        EXPECT_EQ(texel(img, 6 * p, 7 * p), DARK);
        EXPECT_EQ(texel(img, 5 * p - 1, 7 * p), DARK);
        EXPECT_EQ(texel(img, 0, 0), DARK);
        EXPECT_EQ(img.rgba[3], 255);
    }
}

TEST(OledImageTexels, FourTexelsPerPixelShowInnerEdgeAndCorner) {
    // A cell is 4 texels wide here and its dot is inset by 0.06 x 4 = 0.24 texel. Only the outer
    // ring of texels loses light, keeping 0.76 along each side that touches the cell's edge, while
    // the inner four are fully lit.
    const OledImage img = build_oled_image(single_pixel(5, 7), 512);
    const std::uint32_t x = 20, y = 28;  // the cell's top-left texel
    EXPECT_EQ(texel(img, x + 1, y + 1), LIT);
    EXPECT_EQ(texel(img, x + 2, y + 2), LIT);
    // Edges 0.3 + 0.7 x 0.76 = 0.832, corners 0.3 + 0.7 x 0.76 x 0.76 = 0.70432.
    for (auto [ex, ey] : {std::pair{x, y + 1}, {x + 3, y + 2}, {x + 1, y}, {x + 2, y + 3}})
        EXPECT_EQ(texel(img, ex, ey), (std::array<int, 3>{189, 197, 202}));
    for (auto [cx, cy] : {std::pair{x, y}, {x + 3, y}, {x, y + 3}, {x + 3, y + 3}})
        EXPECT_EQ(texel(img, cx, cy), (std::array<int, 3>{161, 168, 172}));
    EXPECT_EQ(texel(img, x + 4, y + 1), DARK);
}

TEST(OledImageTexels, FractionalCellsLeakIntoTheDarkNeighbour) {
    // n = 300: a cell is 2.34375 texels. Texel 4 lies mostly in the dark cell 1
    // and a third in the lit cell 2; texel 2 mostly in dark cell 1 and a third in
    // lit cell 0. Row 24 lies inside row cell 10's dot.
    const OledImage a = build_oled_image(single_pixel(2, 10), 300);
    const OledImage b = build_oled_image(single_pixel(0, 10), 300);
    ASSERT_EQ(a.width, 300u);
    ASSERT_EQ(a.height, 150u);
    // Texel 4 overlaps cell 2 by 0.3125 and its dot by 0.171875, so it gets 0.3 x 0.3125 + 0.7 x
    // 0.171875 = 0.2140625, and 8 + 217 x 0.2140625 = 54.45 rounds to 54.
    EXPECT_EQ(texel(a, 4, 24)[0], 54);  // 0.2140625
    // Cell 0 ends at 2.34375 and its dot at 2.203125, so texel 2 gets 0.3 x 0.34375 + 0.7 x
    // 0.203125 = 0.2453125.
    EXPECT_EQ(texel(b, 2, 24)[0], 61);  // 0.2453125
    EXPECT_NEAR(intensity(a, 4, 24), 0.225, 0.015);
    EXPECT_NEAR(intensity(b, 2, 24), 0.225, 0.025);
    EXPECT_EQ(texel(a, 3, 24), DARK);
    EXPECT_EQ(texel(a, 5, 24), LIT);
}

TEST(OledImageTexels, WholeScreenLitStaysWithinTheLitColour) {
    OledBuffer buf;
    // With neighbours lit, a texel that straddles cells adds up light from several of them, and
    // the bounds below catch a sum that goes past full intensity.
    buf.bytes.fill(1);
    buf[100] = 2;  // only the value 1 lights
    for (std::uint32_t n : {128u, 300u, 512u}) {
        const OledImage img = build_oled_image(buf, n);
        for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
            ASSERT_LE(img.rgba[i], 225);
            ASSERT_GE(img.rgba[i], 8);
        }
        // The middle of cell 100 is 100.5 / 128 = 201 / 256 of the width. Integer division gives
        // texel 100, 235 or 402 for the three sizes, each lying entirely inside that cell.
        EXPECT_EQ(texel(img, 201 * n / 256, 0), DARK) << n;  // the middle of cell 100
    }
    // Odd or too small sizes are made even and at least 128.
    EXPECT_EQ(build_oled_image(buf, 0).width, 128u);
    EXPECT_EQ(build_oled_image(buf, 301).width, 300u);
}

// The texture texel by texel, straight from the coverage rule, with nothing
// shared between texels.
std::array<int, 3> reference_texel(const OledBuffer& buf, std::uint32_t n, std::uint32_t x, std::uint32_t y) {
    // g is the whole gap between two dots, half of it on either side. The arithmetic stays in
    // float because the comparison with the built image is exact, and a wider type could round
    // some texels differently.
    const float p = static_cast<float>(n) / 128.0f, g = 0.12f * p;
    // n is at least 128, so a texel is no wider than a cell and meets at most two cells along each
    // axis. A missing second cell is marked -1 and has to be skipped before the buffer is read.
    const PixelCoverage cx = pixel_coverage(x, p, g, 128), cy = pixel_coverage(y, p, g, 64);
    float I = 0;
    for (const CellOverlap& r : {cy.first, cy.next})
        for (const CellOverlap& c : {cx.first, cx.next})
            if (r.cell >= 0 && c.cell >= 0 && buf.at(c.cell, r.cell) == 1)
                I += 0.3f * (c.cell_overlap * r.cell_overlap) + 0.7f * (c.dot_overlap * r.dot_overlap);
    // The overlaps of one texel add up to at most its own area, so the clamp only removes what
    // float rounding adds.
    I = std::min(I, 1.0f);
    const float d[3] = {8, 8, 11}, l[3] = {225, 235, 240};
    std::array<int, 3> out{};
    for (int k = 0; k < 3; ++k) out[static_cast<std::size_t>(k)] = static_cast<int>(std::lround(d[k] + (l[k] - d[k]) * I));
    return out;
}

TEST(OledImageTexels, EqualsTheRuleAppliedToEachTexel) {
    OledBuffer buf;
    std::uint32_t seed = 12345;
    for (auto& b : buf.bytes) {
        // A linear congruential generator with a fixed seed gives the same pattern on each run.
        // The top four bits are used, and 5 of their 16 values light the pixel, so a little under
        // a third of the screen is lit.
        seed = seed * 1664525u + 1013904223u;
        b = (seed >> 28) < 5 ? 1 : 0;
    }
    // 128 and 1024 give whole cells of 1 and 8 texels, while 300 and 522 give fractional ones of
    // 2.34375 and 4.078125. Mismatches are counted so that a broken rule reports one failure per
    // size and not one per texel.
    for (std::uint32_t n : {128u, 300u, 522u, 1024u}) {
        const OledImage img = build_oled_image(buf, n);
        int wrong = 0;
        for (std::uint32_t y = 0; y < img.height; ++y)
            for (std::uint32_t x = 0; x < img.width; ++x)
                wrong += texel(img, x, y) != reference_texel(buf, n, x, y);
        EXPECT_EQ(wrong, 0) << n;
    }
}

TEST(OledImageCoverage, ColumnsAgainstCells) {
    const PixelCoverage c = pixel_coverage(127, 1.0f, 0.12f, 128);
    EXPECT_EQ(c.first.cell, 127);
    EXPECT_FLOAT_EQ(c.first.cell_overlap, 1.0f);
    EXPECT_NEAR(c.first.dot_overlap, 0.88f, 1e-5);  // 127.06 .. 127.94 in single precision
    EXPECT_EQ(c.next.cell, -1);  // the last cell has no next one
    EXPECT_EQ(c.next.cell_overlap, 0.0f);
    // Texel 4 spans 4 to 5, and cells 1 and 2 meet at 2 x 2.34375 = 4.6875, which splits it into
    // 0.6875 and 0.3125. The dot of cell 2 starts half a gap later, at 4.828125, leaving 0.171875.
    const PixelCoverage d = pixel_coverage(4, 2.34375f, 0.28125f, 128);
    EXPECT_EQ(d.first.cell, 1);
    EXPECT_EQ(d.next.cell, 2);
    EXPECT_FLOAT_EQ(d.first.cell_overlap, 0.6875f);
    EXPECT_FLOAT_EQ(d.next.cell_overlap, 0.3125f);
    EXPECT_FLOAT_EQ(d.next.dot_overlap, 0.171875f);
}

TEST(OledPlacementTest, SizeAndPlace) {
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float Inf = std::numeric_limits<float>::infinity();
    struct Case {
        OledRect rect;
        float ppp;
        std::uint32_t max_side;
        std::uint32_t n;
    };
    // n is the smaller of the width and twice the height, times the pixels per point, made even
    // and held between 128 and the largest side: 320 x 160 at 2 gives 320 x 2 = 640. The lower
    // bound wins where the largest side is below 128. Zero, negative and NaN sizes end at 128 too.
    const std::vector<Case> cases = {
        {{0, 0, 100, 50}, 1, 16384, 128},      // smaller than the screen: still 128
        {{156, 106, 320, 160}, 2, 16384, 640}, // the panel's window at 2 px/pt
        {{0, 0, 301, 200}, 1, 16384, 300},     // an odd width is made even
        {{0, 0, 1000, 100}, 1, 16384, 200},    // 2 x height limits it
        {{0, 0, 100, 50}, 1.5f, 16384, 150},
        {{0, 0, 1e30f, 1e30f}, 1, 4096, 4096}, // huge: the largest side
        {{0, 0, 1e30f, 1e30f}, 1, 4095, 4094}, // kept even
        {{0, 0, 1e30f, 1e30f}, 1, 64, 128},    // never below 128
        {{0, 0, Inf, Inf}, 1, 8192, 8192},
        {{0, 0, 500, 500}, Inf, 8192, 8192},
        {{0, 0, NaN, 100}, 1, 16384, 200},     // min() keeps the number
        {{0, 0, NaN, NaN}, 1, 16384, 128},
        {{0, 0, 500, 500}, NaN, 16384, 128},
        {{0, 0, 500, 500}, 0, 16384, 128},
        {{0, 0, 500, 500}, -2, 16384, 128},
        {{0, 0, -500, 500}, 1, 16384, 128},
    };
    for (const auto& c : cases) {
        const OledPlacement p = oled_placement(c.rect, c.ppp, c.max_side);
        EXPECT_EQ(p.n, c.n) << c.rect.w << " x " << c.rect.h << " @" << c.ppp;
        EXPECT_EQ(p.h, c.n / 2);
        EXPECT_EQ(p.n % 2, 0u);
        EXPECT_TRUE(std::isfinite(p.image.x) && std::isfinite(p.image.y) && std::isfinite(p.image.w) &&
                    std::isfinite(p.image.h));
    }
    // The image is centred on the rectangle and may stick out of it: (100 - 128) / 2 = -14 and (50
    // - 64) / 2 = -7.
    EXPECT_EQ(oled_placement({0, 0, 100, 50}, 1, 16384).image, (OledRect{-14, -7, 128, 64}));
    EXPECT_EQ(oled_placement({156, 106, 320, 160}, 2, 16384).image, (OledRect{156, 106, 320, 160}));
    // The image is measured in points and n in physical pixels: 150 texels at 1.5 pixels per point
    // span 100 points, one texel to a pixel.
    EXPECT_EQ(oled_placement({0, 0, 100, 50}, 1.5f, 16384).image, (OledRect{0, 0, 100, 50}));
    // Whole physical pixels: the centre 50.5 x 1 - 64 = -13.5 rounds away from zero.
    EXPECT_EQ(oled_placement({0.5f, 0, 100, 50}, 1, 16384).image.x, -14.0f);
}

TEST(OledPlacementTest, Glass) {
    const OledPlacement p = oled_placement({0, 0, 100, 50}, 1, 16384);
    // A screen pixel is one point wide here, so the left edge is -14 - 1.5 = -15.5 and the width
    // 128 + 2 x 1.5 = 131.
    const OledGlass g = oled_glass(p, 0.0f);
    EXPECT_EQ(g.radius, 0);
    EXPECT_EQ(g.rect, (OledRect{-15.5f, -8.5f, 131, 67}));  // one and a half screen pixels around
    EXPECT_EQ(oled_glass(p, 0.85f).radius, 2);
    EXPECT_EQ(oled_glass(p, 1.2f).radius, 2);
    EXPECT_EQ(oled_glass(p, 1.25f).radius, 3);
    // Converting NaN or an out-of-range float to an integer is undefined in C++, so such input has
    // to be caught before the conversion; the radius ends up within 0 to 255, and NaN gives 0.
    EXPECT_EQ(oled_glass(p, 1000.0f).radius, 255);
    EXPECT_EQ(oled_glass(p, -3.0f).radius, 0);
    EXPECT_EQ(oled_glass(p, std::numeric_limits<float>::quiet_NaN()).radius, 0);
}

TEST(OledPainterTest, UploadsOnlyWhenThePictureOrSizeChanges) {
    RecordingCanvas canvas;
    OledTextureCache cache;
    OledBuffer buf = single_pixel(3, 3);
    const OledRect rect{0, 0, 100, 50};

    OledPainter::paint(buf, canvas, cache, rect);
    ASSERT_EQ(canvas.uploads.size(), 1u);
    EXPECT_TRUE(canvas.uploads[0].created);
    EXPECT_EQ(canvas.uploads[0].name, "oled");
    EXPECT_EQ(canvas.uploads[0].image.width, 128u);
    EXPECT_EQ(canvas.uploads[0].image.height, 64u);
    EXPECT_EQ(canvas.uploads[0].image.rgba, build_oled_image(buf, 128).rgba);
    ASSERT_EQ(canvas.images.size(), 1u);
    EXPECT_EQ(canvas.images[0].rect, (OledRect{-14, -7, 128, 64}));  // centred, wider than the rect
    EXPECT_EQ(canvas.images[0].texture, canvas.uploads[0].texture);
    EXPECT_EQ(canvas.images[0].tint, (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ((std::array{canvas.images[0].u0, canvas.images[0].v0, canvas.images[0].u1, canvas.images[0].v1}),
              (std::array{0.0f, 0.0f, 1.0f, 1.0f}));

    // An unchanged picture saves the upload but not the drawing: the image count still rises with
    // each paint.
    OledPainter::paint(buf, canvas, cache, rect);  // same picture, same size
    EXPECT_EQ(canvas.uploads.size(), 1u);
    EXPECT_EQ(canvas.images.size(), 2u);

    Oled::set_pixel(buf, 100, 60, 1);  // one pixel more
    OledPainter::paint(buf, canvas, cache, rect);
    ASSERT_EQ(canvas.uploads.size(), 2u);
    // The change is written into the texture created by the first paint, so editing the picture
    // does not create a new one.
    EXPECT_FALSE(canvas.uploads[1].created);
    EXPECT_EQ(canvas.uploads[1].texture, canvas.uploads[0].texture);
    EXPECT_EQ(canvas.uploads[1].image.rgba, build_oled_image(buf, 128).rgba);

    // min(400, 2 x 200) = 400 is above the lower bound of 128, so the width changes and forces an
    // upload although the buffer is the same. The cache then holds the new width.
    OledPainter::paint(buf, canvas, cache, {0, 0, 400, 200});  // a new size
    ASSERT_EQ(canvas.uploads.size(), 3u);
    EXPECT_EQ(canvas.uploads[2].image.width, 400u);
    EXPECT_EQ(cache.width, 400u);
    EXPECT_EQ(canvas.images.size(), 4u);
}

TEST(OledPainterTest, HugeRectGivesTheLargestSide) {
    RecordingCanvas canvas;
    // The upper bound for n comes from the canvas, so lowering it here caps the texture however
    // large the rectangle is.
    canvas.max_side = 1024;
    OledTextureCache cache;
    OledPainter::paint(OledBuffer{}, canvas, cache, {0, 0, 1e9f, 1e9f});
    ASSERT_EQ(canvas.uploads.size(), 1u);
    EXPECT_EQ(canvas.uploads[0].image.width, 1024u);
    EXPECT_EQ(canvas.uploads[0].image.height, 512u);
}

TEST(OledPainterTest, RefusedTextureDrawsNothingAndTriesAgain) {
    RecordingCanvas canvas;
    canvas.refuse_textures = true;
    OledTextureCache cache;
    // After a refusal the cache must not look filled. If it did, the next paint would take the
    // unchanged buffer for one already uploaded and skip the retry.
    OledPainter::paint(OledBuffer{}, canvas, cache, {0, 0, 128, 64});
    EXPECT_TRUE(canvas.images.empty());
    EXPECT_FALSE(cache.texture);
    canvas.refuse_textures = false;
    OledPainter::paint(OledBuffer{}, canvas, cache, {0, 0, 128, 64});
    EXPECT_EQ(canvas.images.size(), 1u);
    // One create is the refused attempt and the other the retry.
    EXPECT_EQ(std::count(canvas.calls.begin(), canvas.calls.end(), RecordingCanvas::Call::Create), 2);
}

TEST(OledPainterTest, GlassLiesUnderTheImage) {
    RecordingCanvas canvas;
    canvas.ppp = 2;
    OledTextureCache cache;
    const OledRect rect{156, 106, 320, 160};
    // The glass has to be drawn before the image: it is opaque and larger than the picture, so
    // drawn afterwards it would cover it.
    draw_oled_glass(canvas, rect, 0.85f);
    OledPainter::paint(OledBuffer{}, canvas, cache, rect);
    ASSERT_EQ(canvas.round_rects.size(), 1u);
    EXPECT_EQ(canvas.round_rects[0].colour, (Rgba8{8, 8, 11, 255}));
    EXPECT_EQ(canvas.round_rects[0].radius, 2);
    // 1.5 screen pixels of 2.5 points each around the 320 x 160 image.
    EXPECT_EQ(canvas.round_rects[0].rect, (OledRect{152.25f, 102.25f, 327.5f, 167.5f}));
    EXPECT_EQ(canvas.calls.front(), RecordingCanvas::Call::RoundRect);
    EXPECT_EQ(canvas.calls.back(), RecordingCanvas::Call::Image);
}

}  // namespace
}  // namespace quill
