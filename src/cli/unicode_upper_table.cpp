// Generated from the Unicode character database (version 14.0.0): every character
// whose upper case is more than one character. Sorted by code point.
#include "cli/unicode_upper_table.hpp"

#include <algorithm>
#include <array>

namespace quill {

namespace {

struct SpecialUpper {
    char32_t c;
    char32_t upper[3];  // unused places are 0
};

constexpr std::array<SpecialUpper, 102> SPECIAL_UPPER{{
    {0x00DF, {0x0053, 0x0053, 0}},  // latin small letter sharp s
    {0x0149, {0x02BC, 0x004E, 0}},  // latin small letter n preceded by apostrophe
    {0x01F0, {0x004A, 0x030C, 0}},  // latin small letter j with caron
    {0x0390, {0x0399, 0x0308, 0x0301}},  // greek small letter iota with dialytika and tonos
    {0x03B0, {0x03A5, 0x0308, 0x0301}},  // greek small letter upsilon with dialytika and tonos
    {0x0587, {0x0535, 0x0552, 0}},  // armenian small ligature ech yiwn
    {0x1E96, {0x0048, 0x0331, 0}},  // latin small letter h with line below
    {0x1E97, {0x0054, 0x0308, 0}},  // latin small letter t with diaeresis
    {0x1E98, {0x0057, 0x030A, 0}},  // latin small letter w with ring above
    {0x1E99, {0x0059, 0x030A, 0}},  // latin small letter y with ring above
    {0x1E9A, {0x0041, 0x02BE, 0}},  // latin small letter a with right half ring
    {0x1F50, {0x03A5, 0x0313, 0}},  // greek small letter upsilon with psili
    {0x1F52, {0x03A5, 0x0313, 0x0300}},  // greek small letter upsilon with psili and varia
    {0x1F54, {0x03A5, 0x0313, 0x0301}},  // greek small letter upsilon with psili and oxia
    {0x1F56, {0x03A5, 0x0313, 0x0342}},  // greek small letter upsilon with psili and perispomeni
    {0x1F80, {0x1F08, 0x0399, 0}},  // greek small letter alpha with psili and ypogegrammeni
    {0x1F81, {0x1F09, 0x0399, 0}},  // greek small letter alpha with dasia and ypogegrammeni
    {0x1F82, {0x1F0A, 0x0399, 0}},  // greek small letter alpha with psili and varia and ypogegrammeni
    {0x1F83, {0x1F0B, 0x0399, 0}},  // greek small letter alpha with dasia and varia and ypogegrammeni
    {0x1F84, {0x1F0C, 0x0399, 0}},  // greek small letter alpha with psili and oxia and ypogegrammeni
    {0x1F85, {0x1F0D, 0x0399, 0}},  // greek small letter alpha with dasia and oxia and ypogegrammeni
    {0x1F86, {0x1F0E, 0x0399, 0}},  // greek small letter alpha with psili and perispomeni and ypogegrammeni
    {0x1F87, {0x1F0F, 0x0399, 0}},  // greek small letter alpha with dasia and perispomeni and ypogegrammeni
    {0x1F88, {0x1F08, 0x0399, 0}},  // greek capital letter alpha with psili and prosgegrammeni
    {0x1F89, {0x1F09, 0x0399, 0}},  // greek capital letter alpha with dasia and prosgegrammeni
    {0x1F8A, {0x1F0A, 0x0399, 0}},  // greek capital letter alpha with psili and varia and prosgegrammeni
    {0x1F8B, {0x1F0B, 0x0399, 0}},  // greek capital letter alpha with dasia and varia and prosgegrammeni
    {0x1F8C, {0x1F0C, 0x0399, 0}},  // greek capital letter alpha with psili and oxia and prosgegrammeni
    {0x1F8D, {0x1F0D, 0x0399, 0}},  // greek capital letter alpha with dasia and oxia and prosgegrammeni
    {0x1F8E, {0x1F0E, 0x0399, 0}},  // greek capital letter alpha with psili and perispomeni and prosgegrammeni
    {0x1F8F, {0x1F0F, 0x0399, 0}},  // greek capital letter alpha with dasia and perispomeni and prosgegrammeni
    {0x1F90, {0x1F28, 0x0399, 0}},  // greek small letter eta with psili and ypogegrammeni
    {0x1F91, {0x1F29, 0x0399, 0}},  // greek small letter eta with dasia and ypogegrammeni
    {0x1F92, {0x1F2A, 0x0399, 0}},  // greek small letter eta with psili and varia and ypogegrammeni
    {0x1F93, {0x1F2B, 0x0399, 0}},  // greek small letter eta with dasia and varia and ypogegrammeni
    {0x1F94, {0x1F2C, 0x0399, 0}},  // greek small letter eta with psili and oxia and ypogegrammeni
    {0x1F95, {0x1F2D, 0x0399, 0}},  // greek small letter eta with dasia and oxia and ypogegrammeni
    {0x1F96, {0x1F2E, 0x0399, 0}},  // greek small letter eta with psili and perispomeni and ypogegrammeni
    {0x1F97, {0x1F2F, 0x0399, 0}},  // greek small letter eta with dasia and perispomeni and ypogegrammeni
    {0x1F98, {0x1F28, 0x0399, 0}},  // greek capital letter eta with psili and prosgegrammeni
    {0x1F99, {0x1F29, 0x0399, 0}},  // greek capital letter eta with dasia and prosgegrammeni
    {0x1F9A, {0x1F2A, 0x0399, 0}},  // greek capital letter eta with psili and varia and prosgegrammeni
    {0x1F9B, {0x1F2B, 0x0399, 0}},  // greek capital letter eta with dasia and varia and prosgegrammeni
    {0x1F9C, {0x1F2C, 0x0399, 0}},  // greek capital letter eta with psili and oxia and prosgegrammeni
    {0x1F9D, {0x1F2D, 0x0399, 0}},  // greek capital letter eta with dasia and oxia and prosgegrammeni
    {0x1F9E, {0x1F2E, 0x0399, 0}},  // greek capital letter eta with psili and perispomeni and prosgegrammeni
    {0x1F9F, {0x1F2F, 0x0399, 0}},  // greek capital letter eta with dasia and perispomeni and prosgegrammeni
    {0x1FA0, {0x1F68, 0x0399, 0}},  // greek small letter omega with psili and ypogegrammeni
    {0x1FA1, {0x1F69, 0x0399, 0}},  // greek small letter omega with dasia and ypogegrammeni
    {0x1FA2, {0x1F6A, 0x0399, 0}},  // greek small letter omega with psili and varia and ypogegrammeni
    {0x1FA3, {0x1F6B, 0x0399, 0}},  // greek small letter omega with dasia and varia and ypogegrammeni
    {0x1FA4, {0x1F6C, 0x0399, 0}},  // greek small letter omega with psili and oxia and ypogegrammeni
    {0x1FA5, {0x1F6D, 0x0399, 0}},  // greek small letter omega with dasia and oxia and ypogegrammeni
    {0x1FA6, {0x1F6E, 0x0399, 0}},  // greek small letter omega with psili and perispomeni and ypogegrammeni
    {0x1FA7, {0x1F6F, 0x0399, 0}},  // greek small letter omega with dasia and perispomeni and ypogegrammeni
    {0x1FA8, {0x1F68, 0x0399, 0}},  // greek capital letter omega with psili and prosgegrammeni
    {0x1FA9, {0x1F69, 0x0399, 0}},  // greek capital letter omega with dasia and prosgegrammeni
    {0x1FAA, {0x1F6A, 0x0399, 0}},  // greek capital letter omega with psili and varia and prosgegrammeni
    {0x1FAB, {0x1F6B, 0x0399, 0}},  // greek capital letter omega with dasia and varia and prosgegrammeni
    {0x1FAC, {0x1F6C, 0x0399, 0}},  // greek capital letter omega with psili and oxia and prosgegrammeni
    {0x1FAD, {0x1F6D, 0x0399, 0}},  // greek capital letter omega with dasia and oxia and prosgegrammeni
    {0x1FAE, {0x1F6E, 0x0399, 0}},  // greek capital letter omega with psili and perispomeni and prosgegrammeni
    {0x1FAF, {0x1F6F, 0x0399, 0}},  // greek capital letter omega with dasia and perispomeni and prosgegrammeni
    {0x1FB2, {0x1FBA, 0x0399, 0}},  // greek small letter alpha with varia and ypogegrammeni
    {0x1FB3, {0x0391, 0x0399, 0}},  // greek small letter alpha with ypogegrammeni
    {0x1FB4, {0x0386, 0x0399, 0}},  // greek small letter alpha with oxia and ypogegrammeni
    {0x1FB6, {0x0391, 0x0342, 0}},  // greek small letter alpha with perispomeni
    {0x1FB7, {0x0391, 0x0342, 0x0399}},  // greek small letter alpha with perispomeni and ypogegrammeni
    {0x1FBC, {0x0391, 0x0399, 0}},  // greek capital letter alpha with prosgegrammeni
    {0x1FC2, {0x1FCA, 0x0399, 0}},  // greek small letter eta with varia and ypogegrammeni
    {0x1FC3, {0x0397, 0x0399, 0}},  // greek small letter eta with ypogegrammeni
    {0x1FC4, {0x0389, 0x0399, 0}},  // greek small letter eta with oxia and ypogegrammeni
    {0x1FC6, {0x0397, 0x0342, 0}},  // greek small letter eta with perispomeni
    {0x1FC7, {0x0397, 0x0342, 0x0399}},  // greek small letter eta with perispomeni and ypogegrammeni
    {0x1FCC, {0x0397, 0x0399, 0}},  // greek capital letter eta with prosgegrammeni
    {0x1FD2, {0x0399, 0x0308, 0x0300}},  // greek small letter iota with dialytika and varia
    {0x1FD3, {0x0399, 0x0308, 0x0301}},  // greek small letter iota with dialytika and oxia
    {0x1FD6, {0x0399, 0x0342, 0}},  // greek small letter iota with perispomeni
    {0x1FD7, {0x0399, 0x0308, 0x0342}},  // greek small letter iota with dialytika and perispomeni
    {0x1FE2, {0x03A5, 0x0308, 0x0300}},  // greek small letter upsilon with dialytika and varia
    {0x1FE3, {0x03A5, 0x0308, 0x0301}},  // greek small letter upsilon with dialytika and oxia
    {0x1FE4, {0x03A1, 0x0313, 0}},  // greek small letter rho with psili
    {0x1FE6, {0x03A5, 0x0342, 0}},  // greek small letter upsilon with perispomeni
    {0x1FE7, {0x03A5, 0x0308, 0x0342}},  // greek small letter upsilon with dialytika and perispomeni
    {0x1FF2, {0x1FFA, 0x0399, 0}},  // greek small letter omega with varia and ypogegrammeni
    {0x1FF3, {0x03A9, 0x0399, 0}},  // greek small letter omega with ypogegrammeni
    {0x1FF4, {0x038F, 0x0399, 0}},  // greek small letter omega with oxia and ypogegrammeni
    {0x1FF6, {0x03A9, 0x0342, 0}},  // greek small letter omega with perispomeni
    {0x1FF7, {0x03A9, 0x0342, 0x0399}},  // greek small letter omega with perispomeni and ypogegrammeni
    {0x1FFC, {0x03A9, 0x0399, 0}},  // greek capital letter omega with prosgegrammeni
    {0xFB00, {0x0046, 0x0046, 0}},  // latin small ligature ff
    {0xFB01, {0x0046, 0x0049, 0}},  // latin small ligature fi
    {0xFB02, {0x0046, 0x004C, 0}},  // latin small ligature fl
    {0xFB03, {0x0046, 0x0046, 0x0049}},  // latin small ligature ffi
    {0xFB04, {0x0046, 0x0046, 0x004C}},  // latin small ligature ffl
    {0xFB05, {0x0053, 0x0054, 0}},  // latin small ligature long s t
    {0xFB06, {0x0053, 0x0054, 0}},  // latin small ligature st
    {0xFB13, {0x0544, 0x0546, 0}},  // armenian small ligature men now
    {0xFB14, {0x0544, 0x0535, 0}},  // armenian small ligature men ech
    {0xFB15, {0x0544, 0x053B, 0}},  // armenian small ligature men ini
    {0xFB16, {0x054E, 0x0546, 0}},  // armenian small ligature vew now
    {0xFB17, {0x0544, 0x053D, 0}},  // armenian small ligature men xeh
}};

}  // namespace

std::u32string_view special_upper_case(char32_t c) noexcept {
    const auto it = std::lower_bound(SPECIAL_UPPER.begin(), SPECIAL_UPPER.end(), c,
                                     [](const SpecialUpper& e, char32_t x) { return e.c < x; });
    if (it == SPECIAL_UPPER.end() || it->c != c) return {};
    const std::size_t n = it->upper[2] ? 3 : 2;
    return std::u32string_view(it->upper, n);
}

}  // namespace quill
