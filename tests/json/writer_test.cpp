// Text forms of the writer: layout, numbers, floats and string escapes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "json/float_text.hpp"
#include "json/values.hpp"
#include "json/writer.hpp"
#include "sample_records.hpp"

namespace quill::json_test {
namespace {

// The number is the whole document, so the result is its bare text with nothing around it.
std::string f32_text(float f) {
    json::Writer w(json::Form::Compact);
    w.number(f);
    return w.take();
}

TEST(JsonWriter, FloatForms) {
    // The pairs sit on both sides of each change of notation: 1e-6 and 1e12 are still plain, 1e-7
    // and 1e13 take an exponent. Whole numbers keep ".0", negative zero keeps its sign, and
    // infinities and NaN become null.
    const std::pair<float, const char*> CASES[] = {
        {120.0f, "120.0"},
        {0.1f, "0.1"},
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {-2.5f, "-2.5"},
        {0.3f, "0.3"},
        {123456.79f, "123456.79"},
        {16777216.0f, "16777216.0"},
        {1e-6f, "0.000001"},
        {1.25e-6f, "0.00000125"},
        {1e-7f, "1e-7"},
        {1.5e-7f, "1.5e-7"},
        {-1.5e-7f, "-1.5e-7"},
        {1e12f, "1000000000000.0"},
        {1e13f, "1e+13"},
        {1.5e13f, "1.5e+13"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::infinity(), "null"},
        {-std::numeric_limits<float>::infinity(), "null"},
        {std::numeric_limits<float>::quiet_NaN(), "null"},
    };
    for (const auto& [value, text] : CASES) EXPECT_EQ(f32_text(value), text) << value;
}

// Only the upper end is wider than for float: 1e15 stays plain here, but 1e-6 already takes an
// exponent where the float form gives 0.000001.
TEST(JsonWriter, MessageFloatsUseTheWiderPlainRange) {
    EXPECT_EQ(json::format_f64(1e15), "1000000000000000.0");
    EXPECT_EQ(json::format_f64(1e16), "1e+16");
    EXPECT_EQ(json::format_f64(1e-5), "0.00001");
    EXPECT_EQ(json::format_f64(1e-6), "1e-6");
    EXPECT_EQ(json::format_f64(50.0), "50.0");
    EXPECT_EQ(json::format_f64(0.1), "0.1");
    EXPECT_EQ(json::format_f64(1.8446744073709552e19), "1.8446744073709552e+19");
}

TEST(JsonWriter, FloatsReadBackToTheSameBits) {
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (int i = 0; i < 200000; ++i) {
        // Random bits rather than random values spread the samples over all exponents, both signs
        // and the subnormals.
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        // Infinities and NaNs are written as null, so their bits cannot come back from the text.
        if (!std::isfinite(f)) continue;
        const std::string text = f32_text(f);
        const auto back = json::read_text<float>(text);
        ASSERT_TRUE(back.value) << text;
        // Compares bits because == on floats would accept 0.0 in place of -0.0.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(*back.value), std::bit_cast<std::uint32_t>(f)) << text;
    }
}

TEST(JsonWriter, Integers) {
    json::Writer w(json::Form::Compact);
    w.begin_array();
    w.integer(0);
    // The eight-bit types are character types in C++, yet they must come out as digits. The 64-bit
    // limits below cover a minimum whose magnitude does not fit its own signed type.
    w.integer(std::int8_t{-128});
    w.integer(std::uint8_t{255});
    w.integer(std::numeric_limits<std::int64_t>::min());
    w.integer(std::numeric_limits<std::uint64_t>::max());
    w.end_array();
    EXPECT_EQ(w.text(), "[0,-128,255,-9223372036854775808,18446744073709551615]");
}

TEST(JsonWriter, StringEscapes) {
    const std::pair<std::string, const char*> CASES[] = {
        {"plain", "\"plain\""},
        {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
        {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
        {std::string("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
        {"\x0b\x7f", "\"\\u000b\x7f\""},
        {"\xC3\xA9\xF0\x9F\x98\x80", "\"\xC3\xA9\xF0\x9F\x98\x80\""},
        // Bytes that are no UTF-8 become U+FFFD so that the text reads back.
        {"a\xFF" "b\xC3", "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& [in, out] : CASES) {
        json::Writer w(json::Form::Compact);
        w.string(in);
        EXPECT_EQ(w.text(), out);
        // Checks only that the text parses; inputs with replaced bytes could not compare equal to
        // what is read back.
        const auto back = json::read_text<std::string>(w.text());
        ASSERT_TRUE(back.value) << back.error;
    }
}

// Long plain runs are scanned eight bytes at a time: a byte that needs care,
// or one next to those that do, at every place of a word.
TEST(JsonWriter, StringEscapesAtEveryPlaceOfARun) {
    // The plain entries are neighbours in byte value: space (0x20) follows the last control
    // character 0x1f, "!" and "#" enclose the quote 0x22, and "[" and "]" enclose the backslash
    // 0x5c.
    const std::pair<std::string, std::string> BYTES[] = {
        {"\"", "\\\""}, {"\\", "\\\\"},   {"\n", "\\n"},       {"\x1f", "\\u001f"}, {"\xC3\xA9", "\xC3\xA9"},
        {"\xFF", "\xEF\xBF\xBD"},          {" ", " "},          {"\x7f", "\x7f"},     {"!", "!"},
        {"#", "#"},                        {"[", "["},          {"]", "]"},           {"~", "~"},
    };
    for (const auto& [in, out] : BYTES) {
        // Twenty-four places cover three words of eight. At 7 the tested byte ends the first word,
        // at 8 it starts the second, and the two-byte character at 7 straddles both.
        for (std::size_t at = 0; at < 24; ++at) {
            std::string text = std::string(at, 'a') + in + std::string(23 - at, 'b');
            std::string expected = "\"" + std::string(at, 'a') + out + std::string(23 - at, 'b') + "\"";
            std::string written;
            json::append_quoted(written, text);
            EXPECT_EQ(written, expected) << "at " << at;
        }
    }
}

// Holds a null row, a row without swing, negative numbers, a name with quotes and one tlen entry
// that differs from the rest. kit_slot stays empty, so its key is missing from the written text.
Doc sample_doc() {
    Doc d;
    d.version = 3;
    d.metro = {true, -5, 3, 8, 1};
    d.rows = {std::nullopt, Row{1, 2, 120.5f, std::nullopt}};
    d.tlen.fill(16);
    d.tlen[2] = 7;
    d.locks = {{7, -3}};
    d.machine = Machine::Grid;
    d.name = "A \"b\"";
    return d;
}

// The calls pass no separators, so commas, line breaks and the two-space indent all come from the
// writer. Empty arrays and objects stay closed on one line, even in this form.
TEST(JsonWriter, PrettyLayout) {
    json::Writer w(json::Form::Pretty);
    w.begin_object();
    w.key("a");
    w.integer(1);
    w.key("empty");
    w.begin_array();
    w.end_array();
    w.key("obj");
    w.begin_object();
    w.end_object();
    w.key("locks");
    w.begin_array();
    w.begin_array();
    w.integer(7);
    w.integer(-3);
    w.end_array();
    w.end_array();
    w.key("t");
    w.begin_object();
    w.key("on");
    w.boolean(false);
    w.key("x");
    w.null();
    w.end_object();
    w.end_object();
    EXPECT_EQ(w.text(),
              "{\n"
              "  \"a\": 1,\n"
              "  \"empty\": [],\n"
              "  \"obj\": {},\n"
              "  \"locks\": [\n"
              "    [\n"
              "      7,\n"
              "      -3\n"
              "    ]\n"
              "  ],\n"
              "  \"t\": {\n"
              "    \"on\": false,\n"
              "    \"x\": null\n"
              "  }\n"
              "}");
}

TEST(JsonWriter, CompactHasNoWhiteSpace) {
    Doc d = sample_doc();
    // Replaces the mixed lengths from sample_doc, so the expected list is sixteen ones.
    d.tlen.fill(1);
    EXPECT_EQ(json::write_text(d, json::Form::Compact),
              "{\"version\":3,\"metro\":{\"on\":true,\"vol\":-5,\"sig_n\":3,\"sig_d\":8,\"preroll\":1},"
              "\"rows\":[null,{\"label\":1,\"pattern\":2,\"bpm\":120.5,\"swing\":null}],"
              "\"tlen\":[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1],\"locks\":[[7,-3]],\"machine\":\"Grid\","
              "\"name\":\"A \\\"b\\\"\"}");
}

TEST(JsonWriter, BothFormsReadBackEqual) {
    Doc d = sample_doc();
    for (const json::Form form : {json::Form::Pretty, json::Form::Compact}) {
        const std::string text = json::write_text(d, form);
        const auto back = json::read_text<Doc>(text);
        ASSERT_TRUE(back.value) << back.error;
        // Compares all members, so the missing kit_slot key must also read back as an empty
        // optional.
        EXPECT_EQ(*back.value, d);
        EXPECT_NE(text.back(), '\n');
    }
    // Zero is a present value: a writer that tested the number instead of its presence would drop
    // the key, and the slot would read back empty.
    d.kit_slot = 0;
    const auto back = json::read_text<Doc>(json::write_text(d, json::Form::Pretty));
    ASSERT_TRUE(back.value);
    EXPECT_EQ(back.value->kit_slot, std::uint16_t{0});
}

}  // namespace
}  // namespace quill::json_test
