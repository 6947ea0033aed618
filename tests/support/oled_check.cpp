/*
 * Turns screen buffers into text or PNG pictures and compares them pixel by pixel for tests. The
 * text checks go through a scratch buffer: the expected string is drawn with the real font, then
 * compared over the text's box, and a mismatch reports both boxes as ASCII art. PNG output first
 * builds the scaled RGBA image, then hands its rows to libpng. The functions share no state and
 * leave the buffers they are given unchanged.
 */
#include "support/oled_check.hpp"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "oled/oled_image.hpp"

namespace quill::test_support {

// Unlike lit_count, this does not clip the box: each coordinate goes to at() as given. Every row
// ends in a newline, the last one too.
std::string region_ascii(const OledBuffer& buf, int x, int y, int w, int h) {
    std::string out;
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) out += buf.at(col, row) == 1 ? '#' : '.';
        out += '\n';
    }
    return out;
}

std::string ascii_dump(const OledBuffer& buf) { return region_ascii(buf, 0, 0, OLED_WIDTH, OLED_HEIGHT); }

int lit_count(const OledBuffer& buf, int x, int y, int w, int h) {
    int n = 0;
    // Clipping both ends lets a box hang over an edge: x = -2 with w = 5 counts columns 0 to 2.
    for (int row = std::max(y, 0); row < std::min(y + h, OLED_HEIGHT); ++row)
        for (int col = std::max(x, 0); col < std::min(x + w, OLED_WIDTH); ++col) n += buf.at(col, row) == 1;
    return n;
}

OledBuffer from_ascii(std::string_view lines) {
    OledBuffer buf;
    int x = 0, y = 0;
    for (char ch : lines) {
        if (ch == '\n') {
            x = 0;
            ++y;
            continue;
        }
        // Cells beyond the right or bottom edge are dropped, not wrapped. A '#' in column 3 of the
        // third line sets byte 2 * 128 + 3 = 259.
        if (x < OLED_WIDTH && y < OLED_HEIGHT && ch == '#') buf[static_cast<std::size_t>(y * OLED_WIDTH + x)] = 1;
        ++x;
    }
    return buf;
}

namespace {

::testing::AssertionResult compare_box(const OledBuffer& buf, const OledBuffer& expected, int x, int y, int w,
                                       int h, std::string_view what) {
    // Stops at the first difference in row order; a box of zero width or height succeeds.
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col)
            if (buf.at(col, row) != expected.at(col, row))
                return ::testing::AssertionFailure()
                       << what << ": pixel (" << col << ", " << row << ") differs in the box at (" << x << ", "
                       << y << ") size " << w << " x " << h << "\nexpected:\n"
                       << region_ascii(expected, x, y, w, h) << "actual:\n"
                       << region_ascii(buf, x, y, w, h);
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult text_at(const OledBuffer& buf, int x, int y, std::string_view text, std::uint8_t colour,
                                   const OledFont& font) {
    const int w = text_width(font, text);
    const int h = font.height();
    OledBuffer expected;
    // The background is the opposite colour, so stray pixels between and inside the letters fail
    // the check as well as missing ones.
    expected.bytes.fill(colour == 1 ? 0 : 1);
    Oled::text(expected, x, y, font, text, colour);
    return compare_box(buf, expected, x, y, w, h, "text \"" + std::string(text) + "\"");
}

::testing::AssertionResult text_centered_at(const OledBuffer& buf, int centre_x, int y, std::string_view text,
                                            int max_width, std::uint8_t colour, const OledFont& font) {
    // The text is cut to max_width first, and the centring uses the width of what remains: a width
    // of 33 around 64 starts at 64 - 16 = 48.
    const std::string_view t = fit_prefix(font, text, max_width);
    return text_at(buf, centre_x - text_width(font, t) / 2, y, t, colour, font);
}

::testing::AssertionResult same_outside(const OledBuffer& before, const OledBuffer& after, int x, int y, int w,
                                        int h) {
    for (int row = 0; row < OLED_HEIGHT; ++row)
        for (int col = 0; col < OLED_WIDTH; ++col) {
            // The right and bottom edges are exclusive, so an empty box demands identical
            // pictures.
            const bool inside = col >= x && col < x + w && row >= y && row < y + h;
            if (!inside && before.at(col, row) != after.at(col, row))
                return ::testing::AssertionFailure()
                       << "pixel (" << col << ", " << row << ") outside the box at (" << x << ", " << y
                       << ") size " << w << " x " << h << " changed";
        }
    return ::testing::AssertionSuccess();
}

bool write_oled_png(const OledBuffer& buf, const std::filesystem::path& path, int scale) {
    const OledImage img = build_oled_image(buf, static_cast<std::uint32_t>(128 * std::max(scale, 1)));
    // Everything with a destructor is made before the library may jump back.
    std::vector<png_bytep> rows(img.height);
    // The rows point into img.rgba without copying, so img must live until the PNG is written.
    for (std::uint32_t y = 0; y < img.height; ++y)
        rows[y] = const_cast<png_bytep>(img.rgba.data() + std::size_t{y} * img.width * 4);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = false;  // set after the library's last chance to jump back
    // A libpng error jumps back here with a nonzero value, which skips the block and leaves ok
    // false; cleanup below runs either way.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, img.width, img.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // fclose comes first so that the file is closed even after a failure, and its result catches
    // buffered data that could not be written.
    return std::fclose(f) == 0 && ok;
}

void dump_png_if_asked(const OledBuffer& buf, std::string_view name) {
    const char* dir = std::getenv("QUILL_OLED_PNG_DIR");
    if (!dir || !*dir) return;
    std::filesystem::create_directories(dir);
    write_oled_png(buf, std::filesystem::path(dir) / (std::string(name) + ".png"));
}

}  // namespace quill::test_support
