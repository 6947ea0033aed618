#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "oled/glyphs.hpp"
#include "oled/text.hpp"
#include "support/oled_check.hpp"

namespace quill {
namespace {

using test_support::ascii_dump;

OledBuffer drawn(std::string_view text, int x = 0, int y = 0, const OledFont& font = FONT_SMALL) {
    OledBuffer buf;
    Oled::text(buf, x, y, font, text, 1);
    return buf;
}

TEST(OledGlyphs, TableHoldsTheFontSheet) {
    ASSERT_EQ(GLYPHS.size(), 707u);
    // The code points with a glyph of their own; every other entry is the fallback.
    std::set<char32_t> own;
    for (char32_t c = 32; c < 127; ++c) own.insert(c);
    for (char32_t c = 'a'; c <= 'z'; ++c) own.erase(c);
    for (char32_t c : {U'"', U';', U'?', U'[', U'\\', U']', U'`', U'{', U'|', U'}'}) own.erase(c);
    for (char32_t c : {0xB7, 0xC0, 0xC1, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD6, 0xD8, 0xDC, 0xDF, 0x2E2})
        own.insert(c);
    std::set<char32_t> found;
    for (std::size_t i = 0; i < GLYPHS.size(); ++i) {
        ASSERT_NE(GLYPHS[i], nullptr);
        if (GLYPHS[i] != &FALLBACK_GLYPH) found.insert(static_cast<char32_t>(32 + i));
        const Glyph& g = *GLYPHS[i];
        for (const auto& row : g.rows) {
            EXPECT_EQ(row.size(), g.rows[0].size()) << "U+" << std::hex << 32 + i;
            EXPECT_EQ(row.find_first_not_of(".#"), std::string_view::npos);
        }
        EXPECT_TRUE(g.width() >= 1 && g.width() <= 5);
    }
    EXPECT_EQ(found, own);
}

TEST(OledGlyphs, SharedShapesAndSpotRows) {
    EXPECT_EQ(&glyph_for('0'), &glyph_for('O'));
    EXPECT_EQ(&glyph_for('5'), &glyph_for('S'));
    for (char32_t c : {0xC0, 0xC1, 0xC4, 0xC5}) EXPECT_EQ(&glyph_for(c), &glyph_for('A'));
    for (char32_t c : {0xC8, 0xC9}) EXPECT_EQ(&glyph_for(c), &glyph_for('E'));
    for (char32_t c : {0xD6, 0xD8}) EXPECT_EQ(&glyph_for(c), &glyph_for('O'));
    EXPECT_EQ(&glyph_for(0xDC), &glyph_for('U'));

    struct Spot {
        char32_t c;
        std::array<std::string_view, 5> rows;
    };
    const std::vector<Spot> spots = {
        {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}},
        {'W', {"#...#", "#...#", "#.#.#", "##.##", "#...#"}},
        {0xC6, {"#####", "#.#..", "#####", "#.#..", "#.###"}},
        {0xD1, {"####", "....", "##.#", "#.##", "#..#"}},
        {0xDF, {"##.", "#.#", "##.", "#.#", "#.#"}},
        {0x2E2, {"...", ".##", "#..", ".#.", "##."}},
        {0xB7, {".", ".", "#", ".", "."}},
        {' ', {"..", "..", "..", "..", ".."}},
        {'~', {"....", ".#.#", "#.#.", "....", "...."}},
    };
    for (const auto& s : spots) EXPECT_EQ(glyph_for(s.c).rows, s.rows) << "U+" << std::hex << unsigned(s.c);
    EXPECT_EQ(FALLBACK_GLYPH.rows, (std::array<std::string_view, 5>{"###", "..#", ".##", "...", ".#."}));
}

TEST(OledGlyphs, LookupEdges) {
    EXPECT_EQ(&glyph_for('a'), &glyph_for('A'));
    EXPECT_EQ(&glyph_for('z'), &glyph_for('Z'));
    for (char32_t c : {0u, 9u, 10u, 31u, 127u, 0xE9u, 739u, 0xFFFDu, 0x10FFFFu, 0xFFFFFFFFu})
        EXPECT_EQ(&glyph_for(c), &FALLBACK_GLYPH) << unsigned(c);
    EXPECT_EQ(&glyph_for(738), GLYPHS[706]);
}

TEST(OledText, SameTextsDrawTheSamePixels) {
    EXPECT_EQ(drawn("abc"), drawn("ABC"));
    EXPECT_EQ(drawn("\xC3\x89"), drawn("E"));   // É
    EXPECT_EQ(drawn("\xC3\xA9"), drawn("?"));   // é: the fallback, like '?'
    EXPECT_NE(drawn("\xC3\xA9"), drawn("E"));
    // Control characters, ill-formed bytes and code points past the table each
    // draw the fallback and advance by its width.
    // Each byte that starts no well-formed sequence is one character.
    const std::vector<std::pair<std::string, std::string>> odd = {
        {"\t", "?"}, {"\n", "?"}, {"\xFF", "?"}, {"\xC3", "?"}, {"\xE2\x82", "??"},
        {"\xED\xA0\x80", "???"},   // a surrogate
        {"\xC0\xAF", "??"},         // an overlong '/'
        {"\xE2\x82\xAC", "?"},     // U+20AC, past the table
        {"\xF4\x8F\xBF\xBF", "?"}, // U+10FFFF
    };
    for (const auto& [bytes, shown] : odd)
        EXPECT_EQ(drawn("A" + bytes + "B"), drawn("A" + shown + "B")) << ascii_dump(drawn("A" + bytes + "B"));
    // A lone lead byte at the end is one character; the text is never read past its end.
    const auto exact = std::make_unique<char[]>(3);  // no terminator after the lead byte
    std::memcpy(exact.get(), "AB\xF0", 3);
    EXPECT_EQ(drawn(std::string_view(exact.get(), 3)), drawn("AB?"));
    EXPECT_EQ(text_width(FONT_SMALL, std::string_view(exact.get(), 3)), 11);
    EXPECT_EQ(fit_text(FONT_SMALL, std::string_view(exact.get(), 3), 100), std::string("AB\xF0"));
}

TEST(OledText, WidthsAndEndPositions) {
    struct Case {
        const char* text;
        const OledFont* font;
        int width;
    };
    const std::vector<Case> cases = {
        {"", &FONT_SMALL, 0},        {"A1", &FONT_SMALL, 7},  {"A1", &FONT_LARGE, 14}, {"M", &FONT_SMALL, 5},
        {"A A", &FONT_SMALL, 10},    {"A1", &FONT_TALL, 7},   {"A1", &FONT_MEDIUM, 13}, {"\xC3\x86", &FONT_SMALL, 5},
        {"\xFF\xFE", &FONT_SMALL, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text_width(*c.font, c.text), c.width) << c.text;
        OledBuffer buf;
        const int end = Oled::text(buf, 10, 0, *c.font, c.text, 1);
        EXPECT_EQ(end, c.width == 0 ? 10 - c.font->gap : 10 + c.width) << c.text;
    }
    EXPECT_EQ(FONT_SMALL.height(), 5);
    EXPECT_EQ(FONT_TALL.height(), 7);
    EXPECT_EQ(FONT_MEDIUM.height(), 9);
    EXPECT_EQ(FONT_LARGE.height(), 15);
}

TEST(OledText, FitCutsWholeCharacters) {
    struct Case {
        const char* text;
        int max;
        const char* fitted;
    };
    const std::vector<Case> cases = {
        {"ABCDEF", 10, "AB"},  {"ABCDEF", 11, "ABC"},   {"ABC", 11, "ABC"}, {"ABCDEF", 0, ""},
        {"ABCDEF", -5, ""},    {"", 0, ""},             {"A", 3, "A"},      {"A", 2, ""},
        // É is two bytes; the cut never splits it.
        {"\xC3\x89\xC3\x89", 6, "\xC3\x89"},
        // An ill-formed byte counts as one (fallback-wide) character.
        {"A\xFF" "B", 7, "A\xFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(fit_text(FONT_SMALL, c.text, c.max), c.fitted) << c.text << " " << c.max;
}

TEST(OledText, Centred) {
    OledBuffer buf;
    Oled::text_centered(buf, 64, 0, FONT_SMALL, "AB", 124, 1);
    EXPECT_EQ(buf, drawn("AB", 61));
    buf = {};
    Oled::text_centered(buf, 64, 0, FONT_SMALL, "ABC", 124, 1);
    EXPECT_EQ(buf, drawn("ABC", 59));
    buf = {};
    Oled::text_centered(buf, 64, 0, FONT_SMALL, "ABCDEF", 10, 1);  // fitted to AB first
    EXPECT_EQ(buf, drawn("AB", 61));
    EXPECT_TRUE(test_support::text_centered_at(buf, 64, 0, "ABCDEF", 10));
}

TEST(OledText, BandsScaleAndClip) {
    // FONT_TALL doubles rows 2 and 4; FONT_MEDIUM doubles every column.
    EXPECT_EQ(test_support::region_ascii(drawn("E", 0, 0, FONT_TALL), 0, 0, 3, 7), "###\n#..\n#..\n##.\n#..\n#..\n###\n");
    EXPECT_EQ(test_support::region_ascii(drawn("1", 0, 0, FONT_MEDIUM), 0, 0, 6, 9),
              "..##..\n..##..\n####..\n####..\n..##..\n..##..\n..##..\n######\n######\n");
    // Off the left edge: only the columns on the screen are drawn.
    EXPECT_EQ(test_support::region_ascii(drawn("M", -3, 0), 0, 0, 2, 5), ".#\n##\n.#\n.#\n.#\n");
    // Off the bottom: the bands below row 63 are dropped.
    EXPECT_EQ(test_support::region_ascii(drawn("E", 0, 61), 0, 61, 3, 3), "###\n#..\n##.\n");
    // Far away and at the ends of the coordinate range: nothing drawn, nothing wraps.
    for (auto [x, y] : {std::pair{128, 0}, {-50, 0}, {0, 64}, {0, -5}, {INT_MAX, 0}, {INT_MIN, INT_MIN}})
        EXPECT_EQ(test_support::lit_count(drawn("HELLO WORLD", x, y)), 0) << x << " " << y;
    OledBuffer buf;
    EXPECT_EQ(Oled::text(buf, INT_MAX - 2, 0, FONT_SMALL, "ABC", 1), INT_MAX);
}

TEST(OledText, TextCheckComparesTheWholeBox) {
    OledBuffer buf;
    buf.bytes.fill(0);
    Oled::fill_rect(buf, 0, 0, 40, 9, 1);
    Oled::text(buf, 3, 2, FONT_SMALL, "A01", 0);
    EXPECT_TRUE(test_support::text_at(buf, 3, 2, "A01", 0));
    EXPECT_FALSE(test_support::text_at(buf, 3, 2, "A02", 0));
    EXPECT_FALSE(test_support::text_at(buf, 4, 2, "A01", 0));
    EXPECT_FALSE(test_support::text_at(buf, 3, 2, "A01", 1));
}

}  // namespace
}  // namespace quill
