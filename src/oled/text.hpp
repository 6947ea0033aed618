// Text on the device screen: the four fonts and the draw, measure, fit and
// centre operations. Texts are UTF-8; a character is one code point. A byte
// that does not start a well-formed sequence counts as one character and, like
// control characters and code points above 738, draws FALLBACK_GLYPH.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "oled/glyphs.hpp"
#include "oled/oled_buffer.hpp"

namespace quill {

// A scaling of the 5-row glyphs.
struct OledFont {
    std::int32_t dot_width;                 // pixels per glyph column
    std::array<std::int32_t, 5> row_heights;  // pixel height of each glyph row, top first
    std::int32_t gap;                       // pixels between two characters

    constexpr std::int32_t height() const noexcept {
        return row_heights[0] + row_heights[1] + row_heights[2] + row_heights[3] + row_heights[4];
    }
};

inline constexpr OledFont FONT_SMALL{1, {1, 1, 1, 1, 1}, 1};   // 5 high: every screen's font
inline constexpr OledFont FONT_TALL{1, {1, 2, 1, 2, 1}, 1};    // 7 high: knob values
inline constexpr OledFont FONT_MEDIUM{2, {2, 2, 1, 2, 2}, 1};  // 9 high, double width: titles
inline constexpr OledFont FONT_LARGE{2, {3, 3, 3, 3, 3}, 2};   // 15 high: big numbers

// The next character of s from byte pos on, advancing pos past it. An ill-formed
// byte reads as U+FFFD and advances by one. pos must be below s.size().
char32_t next_code_point(std::string_view s, std::size_t& pos) noexcept;

// The first n characters (code points) of s: all of s when it is shorter.
std::string_view first_chars(std::string_view s, std::size_t n) noexcept;

// Width in pixels: 0 for an empty text, otherwise the glyph widths times
// dot_width plus a gap between each two characters.
std::int32_t text_width(const OledFont& font, std::string_view text) noexcept;

// The longest leading part of text (whole characters) whose width is at most
// max_width; the text itself when it fits. No ellipsis.
std::string_view fit_prefix(const OledFont& font, std::string_view text, std::int32_t max_width) noexcept;

// fit_prefix as a new string.
std::string fit_text(const OledFont& font, std::string_view text, std::int32_t max_width);

namespace Oled {

// Draws text with its top-left corner at (x, y); only glyph dots are written.
// Returns x + text_width (the first column after the text), or x - gap for an
// empty text.
std::int32_t text(OledBuffer& buf, std::int32_t x, std::int32_t y, const OledFont& font, std::string_view text,
                  std::uint8_t colour) noexcept;

// Draws the text fitted to max_width, centred on centre_x (half its width
// truncated toward zero to the left).
void text_centered(OledBuffer& buf, std::int32_t centre_x, std::int32_t y, const OledFont& font,
                   std::string_view text, std::int32_t max_width, std::uint8_t colour) noexcept;

}  // namespace Oled

}  // namespace quill
