/*
 * Turns UTF-8 text into glyph dots in the buffer and measures it by the same rules. Drawing,
 * measuring and fitting each walk the string with next_code_point, pick a glyph with glyph_for and
 * move a pen by advance, so a measured width matches what is drawn. Pen sums are 64-bit and are
 * clamped to 32 bits only where a result leaves the walk.
 */
#include "oled/text.hpp"

#include <cstdint>
#include <limits>

#include "oled/clip.hpp"
#include "util/utf8.hpp"

namespace quill {

namespace {

std::int32_t saturate32(std::int64_t v) noexcept {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Includes the gap after the glyph, so a caller that wants a text's width takes one gap off at the
// end. A 3-column glyph in FONT_MEDIUM advances 2 * 3 + 1 = 7.
std::int64_t advance(const OledFont& font, const Glyph& g) noexcept {
    return std::int64_t{font.dot_width} * g.width() + font.gap;
}

void draw_glyph(OledBuffer& buf, std::int64_t x, std::int64_t y, const OledFont& font, const Glyph& g,
                std::uint8_t colour) noexcept {
    const std::int64_t dw = font.dot_width;
    if (x >= OLED_WIDTH || x + dw * g.width() <= 0) return;
    std::int64_t band = y;
    for (int r = 0; r < 5; ++r) {
        const std::int64_t rh = font.row_heights[static_cast<std::size_t>(r)];
        for (int u = 0; u < g.width(); ++u)
            if (g.dot(u, r)) oled_detail::fill(buf, x + dw * u, band, dw, rh, colour);
        // Row heights differ, so each row's top is the sum of those above: in FONT_TALL the rows
        // start at 0, 1, 3, 4 and 6.
        band += rh;
    }
}

}  // namespace

const Glyph& glyph_for(char32_t code_point) noexcept {
    // Clearing bit 32 maps a to z onto A to Z (97 becomes 65), so both cases share one glyph.
    if (code_point >= U'a' && code_point <= U'z') code_point &= ~char32_t{32};
    // The first test must precede the subtraction, which is unsigned and would wrap below
    // GLYPH_FIRST.
    if (code_point < GLYPH_FIRST || code_point - GLYPH_FIRST >= GLYPH_COUNT) return FALLBACK_GLYPH;
    return *GLYPHS[code_point - GLYPH_FIRST];
}

char32_t next_code_point(std::string_view s, std::size_t& pos) noexcept {
    const Utf8Char ch = utf8_decode(s, pos);
    // Length 0 marks an ill-formed sequence; stepping one byte anyway is what lets the loops over
    // a text end.
    if (ch.len == 0) {
        pos += 1;
        return UTF8_REPLACEMENT;
    }
    pos += ch.len;
    return ch.c;
}

std::string_view first_chars(std::string_view s, std::size_t n) noexcept {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n && pos < s.size(); ++i) next_code_point(s, pos);
    return s.substr(0, pos);
}

std::int32_t text_width(const OledFont& font, std::string_view text) noexcept {
    if (text.empty()) return 0;
    std::int64_t w = 0;
    for (std::size_t pos = 0; pos < text.size();) w += advance(font, glyph_for(next_code_point(text, pos)));
    return saturate32(w - font.gap);
}

std::string_view fit_prefix(const OledFont& font, std::string_view text, std::int32_t max_width) noexcept {
    // The width of a leading part only grows with its length, so the longest
    // part that fits is the one that removing characters from the end would
    // reach.
    std::size_t fits = 0;  // bytes of the longest fitting part so far (0: the empty text)
    std::int64_t pen = 0;  // width of the part so far plus one gap
    for (std::size_t pos = 0; pos < text.size();) {
        pen += advance(font, glyph_for(next_code_point(text, pos)));
        // The gap after the last glyph does not count. With 3-column glyphs in FONT_SMALL and
        // max_width 7, the second gives 8 - 1 = 7 and fits, the third 12 - 1 = 11 and stops.
        if (pen - font.gap > max_width) break;
        fits = pos;
    }
    return text.substr(0, fits);
}

std::string fit_text(const OledFont& font, std::string_view text, std::int32_t max_width) {
    return std::string(fit_prefix(font, text, max_width));
}

namespace Oled {

std::int32_t text(OledBuffer& buf, std::int32_t x, std::int32_t y, const OledFont& font, std::string_view text,
                  std::uint8_t colour) noexcept {
    std::int64_t pen = x;
    for (std::size_t pos = 0; pos < text.size();) {
        const Glyph& g = glyph_for(next_code_point(text, pos));
        draw_glyph(buf, pen, y, font, g, colour);
        pen += advance(font, g);
    }
    return saturate32(pen - font.gap);
}

void text_centered(OledBuffer& buf, std::int32_t centre_x, std::int32_t y, const OledFont& font,
                   std::string_view text, std::int32_t max_width, std::uint8_t colour) noexcept {
    const std::string_view t = fit_prefix(font, text, max_width);
    // Measures the fitted part, not the whole text. Width 7 centred on 64 starts at 64 - 3 = 61.
    // The qualified name is needed because the parameter text hides the function.
    Oled::text(buf, saturate32(std::int64_t{centre_x} - text_width(font, t) / 2), y, font, t, colour);
}

}  // namespace Oled

}  // namespace quill
