/*
 * Computes where the screen's image sits in the window and renders the pixel buffer into an RGBA
 * texture of that size. oled_placement picks the texture width and the rect in points, and
 * oled_glass grows that rect into the background. build_oled_image works out the overlap of texels
 * and screen cells once per column and once per row, then combines the two for each texel it
 * cannot copy from a neighbour.
 */
#include "oled/oled_image.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "util/num.hpp"

namespace quill {

namespace {

// Both numbers are raised to 128 and made even before the minimum is taken, so the result is even
// whichever wins: n 301 with cap 255 gives 254.
std::uint32_t even_side(std::uint32_t n, std::uint32_t cap) noexcept {
    cap = std::max(cap, OLED_MIN_SIDE) & ~std::uint32_t{1};
    n = std::max(n, OLED_MIN_SIDE) & ~std::uint32_t{1};
    return std::min(n, cap);
}

// A finite value, or 0.
double finite_or_zero(double v) noexcept { return std::isfinite(v) ? v : 0.0; }

// Length shared by the texel [x, x + 1) and the span [a0, a1); the outer max turns a negative
// length, meaning no contact, into 0.
float overlap(float x, float a0, float a1) noexcept {
    return std::max(0.0f, std::min(x + 1.0f, a1) - std::max(x, a0));
}

}  // namespace

OledPlacement oled_placement(const OledRect& rect, float pixels_per_point, std::uint32_t max_side) noexcept {
    // The width in single precision, as the toolkit measures it.
    const float fit = fmin_nan(rect.w * pixels_per_point, 2.0f * rect.h * pixels_per_point);
    const std::uint32_t w = sat_cast<std::uint32_t>(std::floor(fit));

    OledPlacement p;
    p.n = even_side(w, max_side);
    p.h = p.n / 2;

    const double s = pixels_per_point;
    // The fallback of 1 also keeps the divisions by sp below valid.
    const double sp = (std::isfinite(s) && s > 0) ? s : 1.0;
    const double cx = (double{rect.x} + double{rect.w} / 2) * sp;
    const double cy = (double{rect.y} + double{rect.h} / 2) * sp;
    // Rounding happens in physical pixels, before the division back to points, so texels line up
    // with the display's pixels. At scale 1, a rect at x 0 that is 301 wide and tall enough gives
    // n 300, centre 150.5 and left round(0.5) = 1.
    const double left = finite_or_zero(std::round(cx - p.n / 2.0));
    const double top = finite_or_zero(std::round(cy - p.h / 2.0));
    p.image = {static_cast<float>(left / sp), static_cast<float>(top / sp), static_cast<float>(p.n / sp),
               static_cast<float>(p.h / sp)};
    return p;
}

OledGlass oled_glass(const OledPlacement& placement, float scale) noexcept {
    const OledRect& r = placement.image;
    // One screen pixel is 1/128 of the image width, so an image 256 points wide gets a margin of 3
    // points.
    const float m = 1.5f * r.w / 128.0f;
    OledGlass glass;
    glass.rect = {r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m};
    glass.radius = static_cast<std::uint8_t>(clamp_int(round_sat<int>(2.0 * double{scale}), 0, 255));
    return glass;
}

// Two cells are enough only while p is at least 1, as a texel then cannot reach a third. With p
// 1.5 and g 0.18, texel 1 covers 0.5 of cell 0 and 0.5 of cell 1, and 0.41 of each dot.
PixelCoverage pixel_coverage(std::uint32_t texel, float p, float g, std::int32_t cells) noexcept {
    PixelCoverage cov;
    const float x = static_cast<float>(texel);
    const auto f = static_cast<std::int64_t>(std::floor(x / p));
    if (f >= cells) return cov;
    auto cell = [&](std::int64_t c) {
        const float a0 = static_cast<float>(c) * p;
        const float a1 = static_cast<float>(c + 1) * p;
        return CellOverlap{static_cast<std::int32_t>(c), overlap(x, a0, a1), overlap(x, a0 + g / 2, a1 - g / 2)};
    };
    cov.first = cell(f);
    // In the last cell next keeps its index of -1 and zero overlaps.
    if (f + 1 < cells) cov.next = cell(f + 1);
    return cov;
}

OledImage build_oled_image(const OledBuffer& buf, std::uint32_t n, std::uint32_t lit, std::uint32_t dark) {
    // Applied here too because n comes straight from the caller; a width of at least 128 keeps p
    // at 1 or more, as pixel_coverage needs.
    n = even_side(n, OLED_MAX_SIDE);
    const std::uint32_t h = n / 2;
    const float p = static_cast<float>(n) / 128.0f;
    const float g = 0.12f * p;

    std::vector<PixelCoverage> cols(n), rows(h);
    for (std::uint32_t x = 0; x < n; ++x) cols[x] = pixel_coverage(x, p, g, OLED_WIDTH);
    for (std::uint32_t y = 0; y < h; ++y) rows[y] = pixel_coverage(y, p, g, OLED_HEIGHT);
    // Texels inside one cell often cover the cells alike; those repeat their
    // left neighbour (and rows their upper neighbour, below).
    auto same = [](const PixelCoverage& a, const PixelCoverage& b) {
        // Exact float comparison is intended: equal coverage gives identical colours, and a near
        // miss only costs a recomputation.
        return a.first.cell == b.first.cell && a.next.cell == b.next.cell &&
               a.first.cell_overlap == b.first.cell_overlap && a.first.dot_overlap == b.first.dot_overlap &&
               a.next.cell_overlap == b.next.cell_overlap && a.next.dot_overlap == b.next.dot_overlap;
    };
    std::vector<std::uint8_t> repeats_left(n, 0);
    // Entry 0 stays 0, so the first texel of a row is never copied from before the row.
    for (std::uint32_t x = 1; x < n; ++x) repeats_left[x] = same(cols[x], cols[x - 1]);

    const Rgba8 L = rgb24(lit), D = rgb24(dark);
    const float base[3] = {float(D.r), float(D.g), float(D.b)};
    const float span[3] = {float(L.r) - float(D.r), float(L.g) - float(D.g), float(L.b) - float(D.b)};

    OledImage img;
    img.width = n;
    img.height = h;
    const std::size_t stride = std::size_t{n} * 4;
    img.rgba.resize(stride * h);

    // lit_row[c] is 1 when screen cell c of a row is lit; entry 128 stands for
    // a missing cell and stays 0.
    float lit0[OLED_WIDTH + 1] = {}, lit1[OLED_WIDTH + 1] = {};
    auto load_row = [&](float* out, std::int32_t cy) {
        // The test of cy comes first, so a missing row (-1) gives all zeros without indexing the
        // buffer. Only the byte value 1 counts as lit.
        for (int c = 0; c < OLED_WIDTH; ++c)
            out[c] = (cy >= 0 && buf.bytes[static_cast<std::size_t>(cy * OLED_WIDTH + c)] == 1) ? 1.0f : 0.0f;
    };
    // Sends a missing column to the extra entry 128, which load_row never writes.
    auto slot = [](std::int32_t cell) { return cell < 0 ? OLED_WIDTH : cell; };

    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* out = img.rgba.data() + stride * y;
        const PixelCoverage& r = rows[y];
        if (y > 0 && same(r, rows[y - 1])) {
            // The row above is already complete, whether computed or itself copied.
            std::memcpy(out, out - stride, stride);
            continue;
        }
        load_row(lit0, r.first.cell);
        load_row(lit1, r.next.cell);
        for (std::uint32_t x = 0; x < n; ++x) {
            if (repeats_left[x]) {
                std::memcpy(out + 4 * x, out + 4 * x - 4, 4);
                continue;
            }
            const PixelCoverage& c = cols[x];
            const int i0 = slot(c.first.cell), i1 = slot(c.next.cell);
            float I = 0.0f;
            // Each of the up to four cells touched adds 0.3 of its covered area plus 0.7 of its
            // dot's covered area. Fully inside a lit dot this makes 1; in the seam of a lit cell,
            // 0.3. With n 192 and all cells lit, texel (1, 1) gets 0.3 + 0.7 * 0.82 * 0.82, about
            // 0.77.
            I += lit0[i0] * (0.3f * (c.first.cell_overlap * r.first.cell_overlap) +
                             0.7f * (c.first.dot_overlap * r.first.dot_overlap));
            I += lit0[i1] * (0.3f * (c.next.cell_overlap * r.first.cell_overlap) +
                             0.7f * (c.next.dot_overlap * r.first.dot_overlap));
            I += lit1[i0] * (0.3f * (c.first.cell_overlap * r.next.cell_overlap) +
                             0.7f * (c.first.dot_overlap * r.next.dot_overlap));
            I += lit1[i1] * (0.3f * (c.next.cell_overlap * r.next.cell_overlap) +
                             0.7f * (c.next.dot_overlap * r.next.dot_overlap));
            // Keeps rounding in the sum from carrying the colour past the lit one, which could
            // overflow the byte.
            I = std::min(I, 1.0f);
            for (int k = 0; k < 3; ++k) {
                // v is not negative, so rounding half away from zero is
                // truncating v + 0.5, which is exact in double.
                const float v = base[k] + span[k] * I;
                out[4 * x + k] = static_cast<std::uint8_t>(static_cast<int>(double{v} + 0.5));
            }
            out[4 * x + 3] = 255;
        }
    }
    return img;
}

}  // namespace quill
