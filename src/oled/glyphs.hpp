// The bitmap glyphs of the device screen's font: five rows each, '#' a lit dot
// and '.' an unlit one, 1 to 5 columns wide.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quill {

struct Glyph {
    std::array<std::string_view, 5> rows;  // top row first, all of one length

    constexpr int width() const noexcept { return static_cast<int>(rows[0].size()); }
    constexpr bool dot(int u, int r) const noexcept { return rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(u)] == '#'; }
};

inline constexpr char32_t GLYPH_FIRST = 32;
inline constexpr std::size_t GLYPH_COUNT = 707;  // code points 32..738

// The question mark that stands for every code point without a glyph of its own.
extern const Glyph FALLBACK_GLYPH;

// Entry i is the glyph of code point 32 + i. Entries without a glyph of their
// own (a-z among them) point to FALLBACK_GLYPH; characters sharing a shape
// (0 and O, 5 and S, accented capitals and their base letter) share one Glyph.
extern const std::array<const Glyph*, GLYPH_COUNT> GLYPHS;

// The glyph drawn for a code point: a-z take their capital's glyph; code points
// below 32 or above 738 give FALLBACK_GLYPH.
const Glyph& glyph_for(char32_t code_point) noexcept;

}  // namespace quill
