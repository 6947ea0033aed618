#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli/numbers.hpp"
#include "cli/unicode_text.hpp"
#include "util/utf8.hpp"
#include "cli/value_syntax.hpp"

namespace quill {
namespace {

TEST(CliNumbers, IntegersByWidthAndSign) {
    EXPECT_EQ(read_unsigned<std::uint8_t>("255"), 255);
    EXPECT_EQ(read_unsigned<std::uint8_t>("+0007"), 7);
    EXPECT_EQ(read_unsigned<std::uint8_t>("256"), std::nullopt);
    EXPECT_EQ(read_unsigned<std::uint32_t>("4294967295"), 4294967295u);
    EXPECT_EQ(read_unsigned<std::uint32_t>("4294967296"), std::nullopt);
    EXPECT_EQ(read_unsigned<std::uint64_t>("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(read_unsigned<std::uint64_t>("18446744073709551616"), std::nullopt);
    EXPECT_EQ(read_signed<std::int8_t>("-128"), -128);
    EXPECT_EQ(read_signed<std::int8_t>("+127"), 127);
    EXPECT_EQ(read_signed<std::int8_t>("128"), std::nullopt);
    EXPECT_EQ(read_signed<std::int8_t>("-129"), std::nullopt);
    EXPECT_EQ(read_signed<std::int16_t>("-32768"), -32768);
    EXPECT_EQ(read_signed<std::int32_t>("-2147483648"), INT32_MIN);
    EXPECT_EQ(read_signed<std::int32_t>("-0"), 0);
    for (const char* bad : {"", "+", "-", "-1", " 1", "1 ", "1_000", "0x10", "1.0", "١"})
        EXPECT_EQ(read_unsigned<std::uint32_t>(bad), std::nullopt) << bad;
    for (const char* bad : {"", "+", "-", "--1", "+-1", "1e3"})
        EXPECT_EQ(read_signed<std::int32_t>(bad), std::nullopt) << bad;
}

TEST(CliNumbers, FloatSyntax) {
    struct Case {
        const char* text;
        float value;
    };
    const Case good[] = {{"8", 8.0f},       {"+1.5", 1.5f},    {"-0.25", -0.25f},
                         {".5", 0.5f},      {"5.", 5.0f},      {"1e3", 1000.0f},
                         {"2.5E-1", 0.25f}, {"1e+2", 100.0f},  {"007", 7.0f},
                         {"1e39", INFINITY}, {"-1e400", -INFINITY}, {"1e-50", 0.0f},
                         {"inf", INFINITY}, {"-Infinity", -INFINITY}};
    for (const Case& c : good) {
        const auto v = read_float(c.text);
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(*v, c.value) << c.text;
    }
    for (const char* nan_text : {"nan", "NaN", "-nan"}) {
        const auto v = read_float(nan_text);
        ASSERT_TRUE(v.has_value()) << nan_text;
        EXPECT_TRUE(std::isnan(*v)) << nan_text;
    }
    for (const char* bad : {"", ".", "+", "e5", "1e", "1e+", "1.2.3", " 1", "1 ", "0x1p3",
                            "1,5", "infinit", "nan(1)", "1f", "--1"})
        EXPECT_EQ(read_float(bad), std::nullopt) << bad;
}

TEST(CliText, TrimAndCaseFollowUnicode) {
    EXPECT_EQ(trim_unicode("\u00a0\u3000 a b\t\u2029"), "a b");
    EXPECT_EQ(trim_unicode("\u200b1"), "\u200b1");  // zero width space is no white space
    EXPECT_EQ(trim_unicode(" \n "), "");
    EXPECT_EQ(to_lower_unicode("TRK"), "trk");
    EXPECT_EQ(to_lower_unicode("\u00c9CRAN"), "\u00e9cran");
    EXPECT_EQ(to_lower_unicode("\u212aICK"), "kick");  // Kelvin sign
    EXPECT_EQ(to_lower_unicode("\u0130"), "i\u0307");
    EXPECT_EQ(to_lower_unicode("\u039f\u03a3 \u03a3\u039f"), "\u03bf\u03c2 \u03c3\u03bf");
    // Full upper case: some letters become two or three.
    const std::pair<const char*, const char*> upper[] = {
        {"live set", "LIVE SET"},
        {"stra\u00dfe", "STRASSE"},
        {"\ufb01lter", "FILTER"},                            // fi ligature
        {"\u0149", "\u02bcN"},                                // n preceded by apostrophe
        {"\u0390", "\u0399\u0308\u0301"},                    // three letters
        {"\u1f80", "\u1f08\u0399"},                          // iota subscript
        {"\u01c5\u00e9\u03c2\u044f", "\u01c4\u00c9\u03a3\u042f"},  // simple mappings
        {"\U0001e922", "\U0001e900"},                         // beyond the first plane
        {"x\xff", "X\ufffd"},
    };
    for (const auto& [in, out] : upper) EXPECT_EQ(to_upper_unicode(in), out) << in;
    EXPECT_TRUE(valid_utf8("A\u00e9\u2026\U0001F600"));
    for (const char* bad : {"\xff", "\xc0\xaf", "\xed\xa0\x80", "\xe2\x80", "\xf4\x90\x80\x80"})
        EXPECT_FALSE(valid_utf8(bad)) << bad;
    EXPECT_EQ(utf8_lossy("a\xff" "b"), "a\ufffd" "b");
}

TEST(CliValueSyntax, PatternIds) {
    const std::pair<const char*, std::size_t> good[] = {
        {"A01", 0}, {" a01\t", 0}, {"1", 0},   {"+1", 0},   {"a1", 0},     {"A+1", 0},
        {"A16", 15}, {"B01", 16}, {"H16", 127}, {"128", 127}, {"0128", 127}, {"h9", 120}};
    for (const auto& [text, index] : good) EXPECT_EQ(parse_pattern_id(text), index) << text;
    for (const char* bad : {"0", "129", "I01", "A0", "A17", "A", "", "+", "A-1", "A 1",
                            "1A", "99999999999999999999999"})
        EXPECT_EQ(parse_pattern_id(bad), std::nullopt) << bad;
}

TEST(CliValueSyntax, TrackStepAndIdValue) {
    EXPECT_EQ(parse_track_step("16:128"), (CliTrackStep{15, 127}));
    EXPECT_EQ(parse_track_step(" 2 : 3 "), (CliTrackStep{1, 2}));
    EXPECT_EQ(parse_track_step("+1:01"), (CliTrackStep{0, 0}));
    for (const char* bad : {"0:1", "17:1", "1:0", "1:129", "1-1", "1:1:1", "1", ":1", "1:", ""})
        EXPECT_EQ(parse_track_step(bad), std::nullopt) << bad;

    EXPECT_EQ(parse_id_value("195=-32768"), (CliIdValue{195, -32768}));
    EXPECT_EQ(parse_id_value(" 0 = +32767 "), (CliIdValue{0, 32767}));
    for (const char* bad : {"196=0", "5=", "=5", "5", "5=32768", "-1=0", "5=1=2"})
        EXPECT_EQ(parse_id_value(bad), std::nullopt) << bad;
}

TEST(CliValueSyntax, KeyNames) {
    using K = CliKeyKind;
    const std::pair<const char*, CliKey> good[] = {
        {"t1", {K::Trig, 0}},      {"t16", {K::Trig, 15}},     {"t+9", {K::Trig, 8}},
        {"t09", {K::Trig, 8}},     {"trig", {K::PageKey, 0}},  {"SRC", {K::PageKey, 1}},
        {"Fltr", {K::PageKey, 2}}, {"amp", {K::PageKey, 3}},   {"fX", {K::PageKey, 4}},
        {"mod", {K::PageKey, 5}},  {"func", {K::Func, 0}},     {"trk", {K::Trk, 0}},
        {"ptn", {K::Ptn, 0}},      {"song", {K::Song, 0}},     {"kb", {K::Keyboard, 0}},
        {"rec", {K::Rec, 0}},      {"play", {K::Play, 0}},     {"stop", {K::Stop, 0}},
        {"yes", {K::Yes, 0}},      {"no", {K::No, 0}},         {"up", {K::Up, 0}},
        {"down", {K::Down, 0}},    {"left", {K::Left, 0}},     {"right", {K::Right, 0}},
        {"page", {K::Page, 0}},    {"tempo", {K::Tempo, 0}},   {"sampling", {K::Samples, 0}},
        {"settings", {K::Settings, 0}}, {"presetkit", {K::PresetKit, 0}}};
    for (const auto& [word, key] : good) EXPECT_EQ(parse_key_name(word), key) << word;
    for (const char* bad : {"", "T1", "t0", "t17", "t", "t-1", "TRK", "Play", "samples",
                            "keyboard", "wait", "WAIT", "trigs"})
        EXPECT_EQ(parse_key_name(bad), std::nullopt) << bad;
}

TEST(CliValueSyntax, DoItems) {
    using namespace do_action;
    using K = CliKeyKind;
    const std::pair<const char*, DoAction> good[] = {
        {"wait", WaitFrames{3}},         {"wait:0", WaitFrames{0}},
        {"wait:+12", WaitFrames{12}},    {"wait:4294967295", WaitFrames{4294967295u}},
        {"D+1", TurnKnob{'D', 1}},       {"A-3", TurnKnob{'A', -3}},
        {"L-2", TurnKnob{'L', -2}},      {"H+0", TurnKnob{'H', 0}},
        {"+trk", PressKey{{K::Trk, 0}}}, {"-trk", ReleaseKey{{K::Trk, 0}}},
        {"t9", TapKey{{K::Trig, 8}}},    {"SRC", TapKey{{K::PageKey, 1}}},
        {"+FX", PressKey{{K::PageKey, 4}}}};
    for (const auto& [item, action] : good) EXPECT_EQ(parse_do_item(item), action) << item;
    for (const char* bad : {"wait: 5", "wait:", "wait:-1", "WAIT", "T1", "a+1", "I+1",
                            "D+", "D+x", "+", "-", "+t17", "bogus", "wait:4294967296"})
        EXPECT_EQ(parse_do_item(bad), std::nullopt) << bad;
}

TEST(CliValueSyntax, ListsCutAtEveryComma) {
    EXPECT_EQ(split_list(""), (std::vector<std::string_view>{""}));
    EXPECT_EQ(split_list("a,,b,"), (std::vector<std::string_view>{"a", "", "b", ""}));
    EXPECT_EQ(parse_track_list("1, 16"), (std::vector<std::size_t>{0, 15}));
    for (const char* bad : {"1,,2", "1,", "", ",1", "0", "17", "1;2"})
        EXPECT_EQ(parse_track_list(bad), std::nullopt) << bad;
    EXPECT_EQ(parse_pattern_list("A04, a1,128"), (std::vector<std::size_t>{3, 0, 127}));
    EXPECT_EQ(parse_row_list(" 0,99999 "), (std::vector<std::size_t>{0, 99999}));
    EXPECT_EQ(parse_row_list("1,-1"), std::nullopt);
    EXPECT_EQ(parse_int_list("-2147483648, 7"), (std::vector<std::int32_t>{INT32_MIN, 7}));
    EXPECT_EQ(parse_int_list("2147483648"), std::nullopt);
}

}  // namespace
}  // namespace quill
