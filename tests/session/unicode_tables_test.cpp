// The character tables transcribed from the Unicode Character Database: their
// totals against the database's own, their order, and rows that matter.
#include <gtest/gtest.h>

#include <cstdint>

#include "session/unicode_tables.hpp"

namespace quill::session {
namespace {

std::uint64_t code_points(std::span<const CodeRange> ranges) {
    std::uint64_t n = 0;
    for (const CodeRange& r : ranges) n += r.last - r.first + 1;
    return n;
}

TEST(UnicodeTables, TotalsMatchTheDatabaseAndRangesAreSortedAndApart) {
    // "Total code points" of DerivedCoreProperties.txt 15.0.0; the printable
    // count follows from the categories of UnicodeData.txt.
    const struct {
        const char* name;
        std::span<const CodeRange> ranges;
        std::uint64_t total;
        std::size_t count;
    } tables[] = {
        {"printable", printable_ranges(), 148998, 711},
        {"Grapheme_Extend", grapheme_extend_ranges(), 2125, 363},
        {"XID_Start", xid_start_ranges(), 136322, 666},
        {"XID_Continue", xid_continue_ranges(), 139463, 775},
    };
    for (const auto& t : tables) {
        EXPECT_EQ(code_points(t.ranges), t.total) << t.name;
        EXPECT_EQ(t.ranges.size(), t.count) << t.name;
        for (std::size_t i = 0; i < t.ranges.size(); ++i) {
            EXPECT_LE(t.ranges[i].first, t.ranges[i].last) << t.name << " " << i;
            if (i > 0) {
                EXPECT_GT(t.ranges[i].first, t.ranges[i - 1].last + 1) << t.name << " " << i;
            }
        }
    }
}

TEST(UnicodeTables, Rows) {
    const struct {
        char32_t c;
        bool printable, extend, start, cont;
    } rows[] = {
        {U' ', true, false, false, false},
        {U'a', true, false, true, true},
        {U'_', true, false, true, true},
        {U'7', true, false, false, true},
        {0x7F, false, false, false, false},     // DEL
        {0xA0, false, false, false, false},     // no-break space
        {0xAD, false, false, false, false},     // soft hyphen (format)
        {0xE9, true, false, true, true},        // é
        {0x301, true, true, false, true},       // combining acute accent
        {0x378, false, false, false, false},    // unassigned
        {0x663, true, false, false, true},      // Arabic-Indic digit three
        {0x200B, false, false, false, false},   // zero width space
        {0x200C, false, true, false, false},    // zero width non-joiner: format, and extends
        {0x2028, false, false, false, false},   // line separator
        {0x4E00, true, false, true, true},      // a CJK ideograph (inside a database range)
        {0xD800, false, false, false, false},   // surrogate
        {0xE000, false, false, false, false},   // private use
        {0xFE0F, true, true, false, true},      // variation selector 16
        {0x1F600, true, false, false, false},   // an emoji
        {0xE0100, true, true, false, true},     // variation selector 17: a mark that extends
        {0x10FFFF, false, false, false, false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(is_printable(r.c), r.printable) << std::hex << static_cast<std::uint32_t>(r.c);
        EXPECT_EQ(is_grapheme_extend(r.c), r.extend) << std::hex << static_cast<std::uint32_t>(r.c);
        EXPECT_EQ(is_ident_start(r.c), r.start) << std::hex << static_cast<std::uint32_t>(r.c);
        EXPECT_EQ(is_ident_continue(r.c), r.cont) << std::hex << static_cast<std::uint32_t>(r.c);
    }
}

}  // namespace
}  // namespace quill::session
