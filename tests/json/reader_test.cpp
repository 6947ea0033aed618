// Reading rules and exact error texts, as a table over whole documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "json/reader.hpp"
#include "json/values.hpp"
#include "sample_records.hpp"
#include "util/utf8.hpp"

namespace quill::json_test {
namespace {

// Reads the text as one T and gives "ok" or the complete message with its line and column, so
// success and failure can both be checked by comparing one string. The value is dropped; tests
// that need it call read_text themselves.
template <typename T>
std::string error_of(std::string_view text) {
    const auto res = json::read_text<T>(text);
    return res.value ? std::string("ok") : res.error;
}

// One row of the table: a document and the outcome it must have. Two tests run through the same
// rows, one on whole texts and one on streams, so a new row has to hold for both.
struct Case {
    const char* text;
    const char* expected;  // "ok" or the whole error text
};

// A document is a Doc record; "V" below stands for the required version key.
const Case DOC_CASES[] = {
    // Whole text: emptiness, white space, byte-order mark, trailing data.
    {"", "EOF while parsing a value at line 1 column 0"},
    {"   ", "EOF while parsing a value at line 1 column 3"},
    {"\n", "EOF while parsing a value at line 2 column 0"},
    {"\xEF\xBB\xBF{\"version\":1}", "expected value at line 1 column 1"},
    {" \t\r\n{\"version\":1} \t\r\n", "ok"},
    {"\f{\"version\":1}", "expected value at line 1 column 1"},
    {"{\"version\":1} 2", "trailing characters at line 1 column 15"},
    {"{\"version\":1}{}", "trailing characters at line 1 column 14"},
    {"{\"version\":1}\n\n x", "trailing characters at line 3 column 2"},
    {"{\"version\":1}//", "trailing characters at line 1 column 14"},
    // Record: kinds, object form.
    {"\"x\"", "invalid type: string \"x\", expected struct Doc at line 1 column 3"},
    {"5", "invalid type: integer `5`, expected struct Doc at line 1 column 1"},
    {"-2.5", "invalid type: floating point `-2.5`, expected struct Doc at line 1 column 4"},
    {"null", "invalid type: null, expected struct Doc at line 1 column 4"},
    {"false", "invalid type: boolean `false`, expected struct Doc at line 1 column 5"},
    {"x", "expected value at line 1 column 1"},
    {"nul", "EOF while parsing a value at line 1 column 3"},
    {"nulx", "expected ident at line 1 column 4"},
    {"{}", "missing field `version` at line 1 column 2"},
    {"{\"Version\":1}", "missing field `version` at line 1 column 13"},
    {"{\"version\":1,\"version\":2}", "duplicate field `version` at line 1 column 22"},
    {"{\n  \"version\": 1,\n  \"version\": 2\n}", "duplicate field `version` at line 3 column 11"},
    {"{\"ver\\u0073ion\":7}", "ok"},
    {"{\"version\":1,}", "trailing comma at line 1 column 14"},
    {"{\"version\":1 \"a\":2}", "expected `,` or `}` at line 1 column 14"},
    {"{\"version\" 1}", "expected `:` at line 1 column 12"},
    {"{\"version\"", "EOF while parsing an object at line 1 column 10"},
    {"{\"version\":1", "EOF while parsing an object at line 1 column 12"},
    {"{\"version\":", "EOF while parsing a value at line 1 column 11"},
    {"{\"version\":1,", "EOF while parsing a value at line 1 column 13"},
    {"{", "EOF while parsing an object at line 1 column 1"},
    {"{1:2}", "key must be a string at line 1 column 2"},
    {"{,}", "key must be a string at line 1 column 2"},
    // Record: array form.
    {"[]", "invalid length 0, expected struct Doc with 8 elements at line 1 column 2"},
    {"[7]", "ok"},
    {"[7,]", "trailing comma at line 1 column 4"},
    {"[7,[true,90],[],[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1],[],\"Grid\",\"n\",null,1]",
     "trailing characters at line 1 column 70"},
    {"[7 8]", "expected `,` or `]` at line 1 column 4"},
    {"[7", "EOF while parsing a list at line 1 column 2"},
    {"[7,", "EOF while parsing a value at line 1 column 3"},
    // Integer fields.
    {"{\"version\":1.5}", "invalid type: floating point `1.5`, expected u32 at line 1 column 14"},
    {"{\"version\":1e2}", "invalid type: floating point `100.0`, expected u32 at line 1 column 14"},
    {"{\"version\":4294967296}", "invalid value: integer `4294967296`, expected u32 at line 1 column 21"},
    {"{\"version\":4294967295}", "ok"},
    {"{\"version\":-1}", "invalid value: integer `-1`, expected u32 at line 1 column 13"},
    {"{\"version\":-0}", "ok"},
    {"{\"version\":1e400}", "number out of range at line 1 column 16"},
    {"{\"version\":01}", "invalid number at line 1 column 13"},
    {"{\"version\":-}", "invalid number at line 1 column 13"},
    {"{\"version\":-", "EOF while parsing a value at line 1 column 12"},
    {"{\"version\":1.}", "invalid number at line 1 column 14"},
    {"{\"version\":1.", "EOF while parsing a value at line 1 column 13"},
    {"{\"version\":1e}", "invalid number at line 1 column 14"},
    {"{\"version\":1e+", "EOF while parsing a value at line 1 column 14"},
    {"{\"version\":.5}", "expected value at line 1 column 12"},
    {"{\"version\":+5}", "expected value at line 1 column 12"},
    {"{\"version\":tru}", "expected ident at line 1 column 15"},
    {"{\"version\":true}", "invalid type: boolean `true`, expected u32 at line 1 column 15"},
    {"{\"version\":[1]}", "invalid type: sequence, expected u32 at line 1 column 11"},
    {"{\"version\":{}}", "invalid type: map, expected u32 at line 1 column 11"},
    {"{\"version\":\"1\"}", "invalid type: string \"1\", expected u32 at line 1 column 14"},
    {"{\"version\":x}", "expected value at line 1 column 12"},
    // Nested record.
    {"{\"version\":1,\"metro\":{\"vol\":3}}", "missing field `on` at line 1 column 30"},
    {"{\"version\":1,\"metro\":{\"on\":true,\"vol\":3}}", "ok"},
    {"{\"version\":1,\"metro\":[true]}",
     "invalid length 1, expected struct Metronome with 5 elements at line 1 column 27"},
    {"{\"version\":1,\"metro\":[true,90]}", "ok"},
    {"{\"version\":1,\"metro\":[true,90,4,4,0,1]}", "trailing characters at line 1 column 37"},
    {"{\"version\":1,\"metro\":[true,90,4,4,0,]}", "trailing comma at line 1 column 37"},
    {"{\"version\":1,\"metro\":5}", "invalid type: integer `5`, expected struct Metronome at line 1 column 22"},
    {"{\"version\":1,\"metro\":{\"on\":1,\"vol\":3}}",
     "invalid type: integer `1`, expected a boolean at line 1 column 28"},
    // Nullable in the array form: required there, optional as a key.
    {"{\"version\":1,\"rows\":[[1,2]]}",
     "invalid length 2, expected struct Row with 4 elements at line 1 column 26"},
    {"{\"version\":1,\"rows\":[[1,2,null]]}", "ok"},
    {"{\"version\":1,\"rows\":[{\"label\":1,\"pattern\":2}]}", "ok"},
    {"{\"version\":1,\"rows\":[null,]}", "trailing comma at line 1 column 27"},
    {"{\"version\":1,\"rows\":[null null]}", "expected `,` or `]` at line 1 column 27"},
    {"{\"version\":1,\"rows\":{}}", "invalid type: map, expected a sequence at line 1 column 20"},
    {"{\"version\":1,\"rows\":[", "EOF while parsing a list at line 1 column 21"},
    // Fixed array and pairs.
    {"{\"version\":1,\"tlen\":[1,2]}", "invalid length 2, expected an array of length 16 at line 1 column 25"},
    {"{\"version\":1,\"tlen\":[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1]}",
     "trailing characters at line 1 column 54"},
    {"{\"version\":1,\"tlen\":[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,]}", "trailing comma at line 1 column 54"},
    {"{\"version\":1,\"tlen\":null}",
     "invalid type: null, expected an array of length 16 at line 1 column 24"},
    {"{\"version\":1,\"locks\":[[1,2,3]]}", "trailing characters at line 1 column 28"},
    {"{\"version\":1,\"locks\":[[300,2]]}", "invalid value: integer `300`, expected u8 at line 1 column 26"},
    {"{\"version\":1,\"locks\":[[1,-32769]]}",
     "invalid value: integer `-32769`, expected i16 at line 1 column 31"},
    {"{\"version\":1,\"locks\":[[1]]}", "invalid length 1, expected a tuple of size 2 at line 1 column 25"},
    {"{\"version\":1,\"locks\":[1]}", "invalid type: integer `1`, expected a tuple of size 2 at line 1 column 23"},
    {"{\"version\":1,\"locks\":5}", "invalid type: integer `5`, expected a sequence at line 1 column 22"},
    // Enumeration.
    {"{\"version\":1,\"machine\":\"oneshot\"}",
     "unknown variant `oneshot`, expected one of `Oneshot`, `Treska`, `Repitch`, `Grid`, `Slice`, "
     "`Stretch`, `Werp`, `Midi` at line 1 column 32"},
    {"{\"version\":1,\"machine\":\" Grid\"}",
     "unknown variant ` Grid`, expected one of `Oneshot`, `Treska`, `Repitch`, `Grid`, `Slice`, "
     "`Stretch`, `Werp`, `Midi` at line 1 column 30"},
    {"{\"version\":1,\"machine\":0}", "expected value at line 1 column 24"},
    {"{\"version\":1,\"machine\":null}", "expected value at line 1 column 24"},
    {"{\"version\":1,\"machine\":[]}", "expected value at line 1 column 24"},
    {"{\"version\":1,\"machine\":{\"Grid\":null}}", "ok"},
    {"{\"version\":1,\"machine\":{\"Grid\":1}}", "invalid type: integer `1`, expected unit at line 1 column 32"},
    {"{\"version\":1,\"machine\":{}}", "expected value at line 1 column 25"},
    {"{\"version\":1,\"machine\":{\"Grid\":null,\"Slice\":null}}", "expected value at line 1 column 35"},
    {"{\"version\":1,\"machine\":{1:null}}", "key must be a string at line 1 column 25"},
    {"{\"version\":1,\"machine\":{\"Grit\":null}}",
     "unknown variant `Grit`, expected one of `Oneshot`, `Treska`, `Repitch`, `Grid`, `Slice`, "
     "`Stretch`, `Werp`, `Midi` at line 1 column 30"},
    // Strings.
    {"{\"version\":1,\"name\":\"a\x01\"}",
     "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 23"},
    {"{\"version\":1,\"name\":\"\\q\"}", "invalid escape at line 1 column 23"},
    {"{\"version\":1,\"name\":\"\\u12G4\"}", "invalid escape at line 1 column 26"},
    {"{\"version\":1,\"name\":\"\\u12\"", "EOF while parsing a string at line 1 column 26"},
    {"{\"version\":1,\"name\":\"\\uDC00\"}", "lone leading surrogate in hex escape at line 1 column 27"},
    {"{\"version\":1,\"name\":\"\\uD800x\"}", "unexpected end of hex escape at line 1 column 28"},
    {"{\"version\":1,\"name\":\"\\uD800\\x\"}", "unexpected end of hex escape at line 1 column 29"},
    {"{\"version\":1,\"name\":\"\\uD800\\u0041\"}",
     "lone leading surrogate in hex escape at line 1 column 33"},
    {"{\"version\":1,\"name\":\"\\uD83D\\uDE00 \\\" \\\\ \\/ \\b\\f\\n\\r\\t\"}", "ok"},
    {"{\"version\":1,\"name\":\"ab", "EOF while parsing a string at line 1 column 23"},
    {"{\"version\":1,\"name\":\"\\", "EOF while parsing a string at line 1 column 22"},
    {"{\"version\":1,\"name\":\"\xFF\"}", "invalid unicode code point at line 1 column 23"},
    {"{\"version\":1,\"name\":\"\xC3\xA9\xE2\x82\xAC\"}", "ok"},
    {"{\"version\":1,\"name\":5}", "invalid type: integer `5`, expected a string at line 1 column 21"},
    // Optional integer.
    {"{\"version\":1,\"kit_slot\":null}", "ok"},
    {"{\"version\":1,\"kit_slot\":nul}", "expected ident at line 1 column 28"},
    {"{\"version\":1,\"kit_slot\":65536}",
     "invalid value: integer `65536`, expected u16 at line 1 column 29"},
    // Values under unknown keys are read over whatever they hold, but must be well-formed.
    {"{\"x\":{\"a\":[1,{\"b\":null},\"s\\u0000\",-0.5e-3,true,false,[]],\"c\":{}},\"version\":1}", "ok"},
    {"{\"version\":1,\"x\":1e400}", "ok"},
    {"{\"version\":1,\"x\":\"\\uDC00\"}", "ok"},
    {"{\"version\":1,\"x\":[1,]}", "trailing comma at line 1 column 21"},
    {"{\"version\":1,\"x\":{\"a\":1,}}", "trailing comma at line 1 column 25"},
    {"{\"version\":1,\"x\":[1}", "expected `,` or `]` at line 1 column 20"},
    {"{\"version\":1,\"x\":{\"a\" 1}}", "expected `:` at line 1 column 23"},
    {"{\"version\":1,\"x\":{1:1}}", "key must be a string at line 1 column 19"},
    {"{\"version\":1,\"x\":[tru]}", "expected ident at line 1 column 22"},
    {"{\"version\":1,\"x\":[01]}", "invalid number at line 1 column 20"},
    {"{\"version\":1,\"x\":\"\\q\"}", "invalid escape at line 1 column 20"},
    {"{\"version\":1,\"x\":\"\x1f\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 19"},
    {"{\"version\":1,\"x\":[", "EOF while parsing a list at line 1 column 18"},
    {"{\"version\":1,\"x\":{", "EOF while parsing an object at line 1 column 18"},
    {"{\"version\":1,\"x\":[1,", "EOF while parsing a value at line 1 column 20"},
    {"{\"version\":1,\"x\":", "EOF while parsing a value at line 1 column 17"},
    {"{\"version\":1,\"x\":]", "expected value at line 1 column 18"},
};

// Positions are compared as well as wording. For a value of the wrong kind the column is mostly
// its last character: in {"version":1.5} the number ends at column 14. For an array or object it
// is the opening bracket, as in {"version":[1]} with column 11.
TEST(JsonReader, DocumentCasesGiveTheExactTexts) {
    for (const Case& c : DOC_CASES) {
        EXPECT_EQ(error_of<Doc>(c.text), c.expected) << "input: " << c.text;
    }
}

// Hands a text out `piece` bytes at a time.
class PieceSource final : public json::TextSource {
public:
    // Keeps only a view, so the text must outlive the source. piece must be at least 1, because a
    // read of 0 bytes is how the end is told.
    PieceSource(std::string_view text, std::size_t piece) : text_(text), piece_(piece) {}
    std::size_t read(char* out, std::size_t max) override {
        // The smallest of the piece size, the room offered and the bytes left. With 12 bytes and
        // pieces of 5 the reads give 5, 5, 2 and then 0. at_ stops at the text's size, so the
        // subtraction cannot wrap.
        const std::size_t n = std::min({piece_, max, text_.size() - at_});
        std::memcpy(out, text_.data() + at_, n);
        at_ += n;
        return n;
    }

private:
    std::string_view text_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

// The value read from a streamed text, or its error message (without the
// position, which counts from the window).
template <typename T>
std::pair<std::optional<T>, std::string> read_streamed(std::string_view text, std::size_t piece) {
    // The reader draws from the source while it works, so the source is declared first and
    // destroyed last.
    PieceSource source(text, piece);
    json::Reader r(source);
    T value{};
    using json::read_value;
    // Reading the value is not enough: finish() looks at what comes after it, and ok() asks once
    // more for an error found on the way. The order matters, since finish() may only follow a
    // value that was read.
    if (read_value(r, value) && r.finish() && r.ok()) return {std::move(value), "ok"};
    // The message is given without its position, so the callers have to cut the position off the
    // texts they expect.
    return {std::nullopt, r.error().message};
}

// A streamed text reads as the whole text does, whatever the pieces it comes
// in; bytes that are not UTF-8 anywhere fail it, as they fail a whole file.
TEST(JsonReader, StreamedTextsReadAsWholeTexts) {
    for (const Case& c : DOC_CASES) {
        std::string expected = c.expected;
        if (!valid_utf8(c.text)) expected = "stream did not contain valid UTF-8";
        else if (expected != "ok") expected = expected.substr(0, expected.rfind(" at line "));
        // Pieces of 1 byte cut through every token and every longer character, 5 puts the cuts at
        // other places, and 4096 is more than any text of the table, so it can arrive in one read.
        for (const std::size_t piece : {1, 5, 4096}) {
            EXPECT_EQ(read_streamed<Doc>(c.text, piece).second, expected) << "input: " << c.text << ", pieces of " << piece;
        }
    }
}

// Tokens longer than the window, and characters cut by the end of a piece or
// of the window, read whole.
TEST(JsonReader, StreamedLongTokensAndCutCharacters) {
    Doc doc;
    doc.version = 7;
    // Escapes and characters of two and three bytes, longer than the window.
    while (doc.name.size() < 600'000) doc.name += "ab\u00e9\"\u20ac \\\u00e9\t\u20ac";
    // The loop above adds 16 bytes a turn and stops at 600,000, so the name ends at 900,000 bytes.
    // The plain run at its end has no escapes or longer characters, so both kinds of stretch pass
    // the window's edge.
    doc.name += std::string(300'000, 'z');
    // Many short tokens after the long one. The ids wrap at 256 and the values run from -20,000 to
    // 19,999, inside an int16: i = 300 gives id 44 and value -19,700.
    for (std::size_t i = 0; i < 40'000; ++i)
        doc.locks.push_back({static_cast<std::uint8_t>(i % 256), static_cast<std::int16_t>(i % 40'000 - 20'000)});
    const std::string text = json::write_text(doc, json::Form::Pretty);
    const auto whole = json::read_text<Doc>(text);
    ASSERT_TRUE(whole.value) << whole.error;
    // Makes sure that the name came back long; with a short one the streamed reads below would
    // pass without having tested anything.
    ASSERT_GT(whole.value->name.size(), 500'000u);
    // 3 bytes cuts often, and at shifting places, inside characters of two and three bytes. 65,537
    // is one more than a power of two, so its cuts drift against a buffer of such a size. The last
    // piece is 1,048,576 bytes.
    for (const std::size_t piece : {std::size_t{3}, std::size_t{65'537}, std::size_t{1} << 20}) {
        SCOPED_TRACE(piece);
        const auto [value, error] = read_streamed<Doc>(text, piece);
        ASSERT_EQ(error, "ok");
        // Compared with the value read from the whole text, not with doc, so the test asks only
        // that both ways of reading agree.
        EXPECT_EQ(*value, *whole.value);
    }
    // A character cut off by the end of the text.
    EXPECT_EQ(read_streamed<std::string>("\"\xC3", 1).second, "stream did not contain valid UTF-8");
}

// For most widths the last value that fits and the first that does not are given side by side. The
// column is that of the number's last digit, since the range is tested after the whole number is
// read.
TEST(JsonReader, IntegerWidths) {
    EXPECT_EQ(error_of<std::uint8_t>("255"), "ok");
    EXPECT_EQ(error_of<std::uint8_t>("256"), "invalid value: integer `256`, expected u8 at line 1 column 3");
    EXPECT_EQ(error_of<std::int8_t>("-128"), "ok");
    EXPECT_EQ(error_of<std::int8_t>("-129"), "invalid value: integer `-129`, expected i8 at line 1 column 4");
    EXPECT_EQ(error_of<std::int8_t>("128"), "invalid value: integer `128`, expected i8 at line 1 column 3");
    EXPECT_EQ(error_of<std::uint16_t>("65536"), "invalid value: integer `65536`, expected u16 at line 1 column 5");
    EXPECT_EQ(error_of<std::int16_t>("-32768"), "ok");
    EXPECT_EQ(error_of<std::int16_t>("32768"), "invalid value: integer `32768`, expected i16 at line 1 column 5");
    // A fraction or exponent makes a number a floating one even when its value is whole, so 50.0
    // is a wrong type and not a wrong value.
    EXPECT_EQ(error_of<std::int16_t>("50.0"), "invalid type: floating point `50.0`, expected i16 at line 1 column 4");
    EXPECT_EQ(error_of<std::uint32_t>("4294967296"),
              "invalid value: integer `4294967296`, expected u32 at line 1 column 10");
    EXPECT_EQ(error_of<std::uint64_t>("18446744073709551615"), "ok");
    // 64-bit unsigned fields call themselves usize in the message, not u64; the text is part of
    // what is fixed here.
    EXPECT_EQ(error_of<std::uint64_t>("-1"), "invalid value: integer `-1`, expected usize at line 1 column 2");
    // Beyond 64 bits an integer is read as a float and fails as one.
    EXPECT_EQ(error_of<std::uint64_t>("18446744073709551616"),
              "invalid type: floating point `1.8446744073709552e+19`, expected usize at line 1 column 20");
    EXPECT_EQ(error_of<std::int64_t>("-9223372036854775808"), "ok");
    EXPECT_EQ(error_of<std::int64_t>("-9223372036854775809"),
              "invalid type: floating point `-9.223372036854776e+18`, expected i64 at line 1 column 20");
    // 400 digits are beyond the range of a double, about 1.8e308, so the number itself fails
    // before the field's type is looked at. The 20-digit numbers above still fit a double and get
    // as far as the type error.
    EXPECT_EQ(error_of<std::uint8_t>(std::string(400, '9')), "number out of range at line 1 column 400");

    // error_of drops the value, so the lowest one is read again here: its size without the sign,
    // 32768, does not fit an int16, which makes it easy to get wrong.
    const auto v = json::read_text<std::int16_t>("-32768");
    ASSERT_TRUE(v.value);
    EXPECT_EQ(*v.value, -32768);
}

TEST(JsonReader, FloatFieldsTakeAnyNumberAsTheNearestFloat) {
    // A failed read is reported with its text and then gives -12345, a number that no check below
    // expects, so the comparison fails too and an empty optional is not opened.
    const auto f32 = [](std::string_view text) {
        const auto res = json::read_text<float>(text);
        EXPECT_TRUE(res.value) << text << ": " << res.error;
        return res.value.value_or(-12345.0f);
    };
    EXPECT_EQ(f32("120"), 120.0f);
    EXPECT_EQ(f32("0.1"), 0.1f);
    EXPECT_EQ(f32("-2.5E+1"), -25.0f);
    // 16777217 is 2^24 + 1, which a float cannot hold. It lies halfway between two floats and goes
    // to the even one, 16777216.
    EXPECT_EQ(f32("16777217"), 16777216.0f);
    EXPECT_EQ(f32("18446744073709551616"), 18446744073709551616.0f);
    // -0 compares equal to 0, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(f32("-0")));
    // 1e39 is above the largest float, about 3.4e38, but well inside a double, so it is read and
    // becomes infinity. 1e400 below does not fit a double either and is an error.
    EXPECT_EQ(f32("1e39"), INFINITY);
    EXPECT_EQ(f32("-1e39"), -INFINITY);
    EXPECT_EQ(f32("1e-50"), 0.0f);
    // Too small even for a double: the result is zero and not an error, unlike a number that is
    // too large.
    EXPECT_EQ(f32("1e-400"), 0.0f);
    // Zero times any power of ten is zero, so the huge exponent must neither overflow while its
    // digits are read nor count as out of range.
    EXPECT_EQ(f32("0e999999999999"), 0.0f);
    EXPECT_EQ(error_of<float>("1e400"), "number out of range at line 1 column 5");
    EXPECT_EQ(error_of<float>("1e99999999999999"), "number out of range at line 1 column 16");
    EXPECT_EQ(error_of<float>("true"), "invalid type: boolean `true`, expected f32 at line 1 column 4");
    EXPECT_EQ(error_of<float>("null"), "invalid type: null, expected f32 at line 1 column 4");
}

// Builds n nested arrays: "[[[...]]]".
std::string nested_arrays(std::size_t n) { return std::string(n, '[') + std::string(n, ']'); }

// A value read as nested lists of any depth (each level is read, not skipped).
struct Nest {
    // The number of bracket levels, counting the value itself: "[]" is 1 and "[[]]" is 2.
    int depth = 0;
};
// Calls itself for each element, so the depth of the text becomes depth of the call stack; the
// reader's nesting limit is what ends it. It stands in the namespace of Nest, where a generic
// read_text can find it through its argument.
bool read_value(json::Reader& r, Nest& out) {
    int deepest = 0;
    const bool ok = json::read_sequence(r, [&](json::Reader& rr, std::size_t) {
        Nest inner;
        // False ends the sequence at once and passes up through the levels; the error itself stays
        // in the reader.
        if (!read_value(rr, inner)) return false;
        deepest = std::max(deepest, inner.depth);
        return true;
    });
    // One more than the deepest element. For "[[],[[]]]" the elements give 1 and 2, so the whole
    // gives 3; an empty list leaves deepest at 0 and gives 1. It is set after a failure too, so it
    // means something only when ok is true.
    out.depth = deepest + 1;
    return ok;
}

// The limit sits between 127 and 128, and both sides are tested. The error's column is the 128th
// opening bracket, so the reader stops there and does not go on to the end of the text.
TEST(JsonReader, ReadValuesNestAtMost127Deep) {
    const auto ok = json::read_text<Nest>(nested_arrays(127));
    ASSERT_TRUE(ok.value) << ok.error;
    EXPECT_EQ(ok.value->depth, 127);
    EXPECT_EQ(error_of<Nest>(nested_arrays(128)), "recursion limit exceeded at line 1 column 128");
    // The same column as for 128 levels: the far deeper text is given up at the same bracket,
    // before the calls can fill the stack.
    EXPECT_EQ(error_of<Nest>(nested_arrays(100000)), "recursion limit exceeded at line 1 column 128");

    // The top record is the first level: a record at level 127 is still read.
    std::string doc = "{\"version\":1,\"rows\":" + std::string(1, '[') + "[1,2,null]]}";
    EXPECT_EQ(error_of<Doc>(doc), "ok");
}

// Values under unknown keys have no nesting limit, unlike the ones read above. One call per level
// would run out of stack at a million levels, so skipping has to keep its own record of the open
// brackets.
TEST(JsonReader, IgnoredValuesAreReadOverAtAnyDepthWithoutRecursion) {
    constexpr std::size_t DEEP = 1'000'000;
    // The unknown key comes before version, so the required field is found only if the reader
    // stands exactly after the last closing bracket.
    const std::string arrays = "{\"unknown\":" + nested_arrays(DEEP) + ",\"version\":3}";
    const auto res = json::read_text<Doc>(arrays);
    ASSERT_TRUE(res.value) << res.error;
    EXPECT_EQ(res.value->version, 3u);

    std::string mixed = "{\"version\":3,\"x\":";
    // Each turn opens an object and an array, two levels, so half of DEEP turns reach the full
    // depth. Since the kinds alternate, the reader must remember for each level which bracket
    // closes it; a mere count would not do.
    for (std::size_t i = 0; i < DEEP / 2; ++i) mixed += "{\"k\":[";
    mixed += "null";
    for (std::size_t i = 0; i < DEEP / 2; ++i) mixed += "]}";
    mixed += '}';
    EXPECT_EQ(error_of<Doc>(mixed), "ok");

    // Deep and broken: still an error, not a crash.
    EXPECT_EQ(error_of<Doc>("{\"x\":" + std::string(DEEP, '[')),
              "EOF while parsing a list at line 1 column " + std::to_string(DEEP + 5));
    // The text before the brackets, {"x":, is 5 characters, so the brackets end at column DEEP + 5
    // and the brace is at DEEP + 6. After an open [ the reader wants a value or ], and a } is
    // neither.
    EXPECT_EQ(error_of<Doc>("{\"x\":" + std::string(DEEP, '[') + "}"),
              "expected value at line 1 column " + std::to_string(DEEP + 6));
}

TEST(JsonReader, RecordsTakeDefaultsAndKeepFieldOrderRules) {
    // The array form may stop early: fields are taken by position, version and then metro, and the
    // rest keep their defaults. The same holds one level down, where [true,90] sets on and vol and
    // leaves sig_n at 4.
    const auto res = json::read_text<Doc>("[9,[true,90]]");
    ASSERT_TRUE(res.value) << res.error;
    const Doc& d = *res.value;
    EXPECT_EQ(d.version, 9u);
    EXPECT_TRUE(d.metro.on);
    EXPECT_EQ(d.metro.vol, 90);
    EXPECT_EQ(d.metro.sig_n, 4);
    EXPECT_EQ(d.tlen[15], 16);
    EXPECT_FALSE(d.kit_slot);

    // The object form with its keys out of order and version last, and rows in three shapes: null,
    // an array and an object.
    const auto obj = json::read_text<Doc>(
        "{\"name\":\"\\u00e9\\uD83D\\uDE00\",\"rows\":[null,[1,2,null,-3],{\"pattern\":5,\"label\":4,"
        "\"bpm\":120}],\"locks\":[[1,-2],[1,3]],\"machine\":{\"Midi\":null},\"kit_slot\":7,\"version\":2}");
    ASSERT_TRUE(obj.value) << obj.error;
    const Doc& e = *obj.value;
    EXPECT_EQ(e.name, "\xC3\xA9\xF0\x9F\x98\x80");
    ASSERT_EQ(e.rows.size(), 3u);
    // A null element keeps its place as an empty row instead of being left out, so the rows after
    // it keep their numbers.
    EXPECT_FALSE(e.rows[0]);
    // By position the four elements are label, pattern, bpm and swing; the null leaves bpm empty
    // and the -3 still lands in swing.
    EXPECT_EQ(e.rows[1]->swing, std::int16_t{-3});
    EXPECT_FALSE(e.rows[1]->bpm);
    // This row names pattern before label, so the value follows the key and not the position.
    EXPECT_EQ(e.rows[2]->pattern, 5);
    EXPECT_EQ(e.rows[2]->bpm, 120.0f);
    ASSERT_EQ(e.locks.size(), 2u);  // the same id twice stays two locks
    EXPECT_EQ(e.locks[0], (std::pair<std::uint8_t, std::int16_t>{1, -2}));
    EXPECT_EQ(e.machine, Machine::Midi);
    EXPECT_EQ(e.kit_slot, std::uint16_t{7});
}

// Column 23 is the space after the second key; the table's case without that space gives 22. The
// bracket that follows would be an error of its own, so getting the duplicate error shows which
// check comes first.
TEST(JsonReader, DuplicateFieldFailsAtTheSecondKeyBeforeItsValue) {
    // The value after the duplicate key is never looked at.
    EXPECT_EQ(error_of<Doc>("{\"version\":1,\"version\" :]"), "duplicate field `version` at line 1 column 23");
}

}  // namespace
}  // namespace quill::json_test

namespace quill::json_test {
namespace {

// An enumeration whose variants carry payloads, read the way a key map's
// action is: {"Press": 3}, {"Turn": {"knob": 1, "up": true}} or [1, true].
struct Action {
    // The position in ACTION_NAMES: 0 Press, 1 Turn, 2 Stop. press has a meaning only for kind 0,
    // knob and up only for kind 1; for the other kinds they stay at their defaults.
    std::size_t kind = 0;
    std::uint8_t press = 0;
    std::uint8_t knob = 0;
    bool up = false;
};
// The order fixes the kind numbers that read_value below tests for, and also the order in which
// the "unknown variant" message lists the names. Moving a name means changing both.
constexpr std::string_view ACTION_NAMES[] = {"Press", "Turn", "Stop"};

bool read_value(json::Reader& r, Action& out) {
    // The order here is the index handed to the callback and also the place in the array form, so
    // [9, true] is knob 9 and up true. Neither field has a default, so leaving one out is an
    // error.
    static constexpr json::Field TURN[] = {{"knob"}, {"up"}};
    // read_enum matches the name and calls back with its index. payload tells the two spellings
    // apart: true for {"Stop": ...}, false for the bare string "Stop".
    return json::read_enum(r, ACTION_NAMES, [&](json::Reader& rr, std::size_t kind, bool payload) {
        out.kind = kind;
        // Stop carries nothing, so both the bare name and {"Stop":null} are accepted; with a
        // payload, read_unit has to consume the null or the reader would be left in front of it.
        if (kind == 2) return !payload || rr.read_unit();
        // Press and Turn cannot be written as a bare name. This has to come before the reads
        // below, which would otherwise look for a value that is not there.
        if (!payload) return rr.fail("invalid type: unit variant, expected newtype variant");
        if (kind == 0) return rr.read_int(out.press);
        // The name goes into the messages after the word "struct", which gives "expected struct
        // variant Action::Turn with 2 elements". The inner callback must use its own reader
        // argument and the index f: 0 is knob, otherwise up.
        return json::read_struct(rr, "variant Action::Turn", TURN, [&](json::Reader& rt, std::size_t f) {
            return f == 0 ? rt.read_int(out.knob) : rt.read_bool(out.up);
        });
    });
}

TEST(JsonReader, EnumerationsWithPayloads) {
    const auto turn = json::read_text<Action>("{\"Turn\": [9, true]}");
    ASSERT_TRUE(turn.value) << turn.error;
    EXPECT_EQ(turn.value->kind, 1u);
    EXPECT_EQ(turn.value->knob, 9);
    EXPECT_TRUE(turn.value->up);
    // The three spellings without a nested record: a number as payload, a bare name, and a name
    // with null.
    EXPECT_EQ(error_of<Action>("{\"Press\":3}"), "ok");
    EXPECT_EQ(error_of<Action>("\"Stop\""), "ok");
    EXPECT_EQ(error_of<Action>("{\"Stop\":null}"), "ok");
    EXPECT_EQ(error_of<Action>("\"Press\""),
              "invalid type: unit variant, expected newtype variant at line 1 column 7");
    EXPECT_EQ(error_of<Action>("{\"Turn\":[9]}"),
              "invalid length 1, expected struct variant Action::Turn with 2 elements at line 1 column 11");
    // The missing field is noticed at the brace that closes the payload, column 19, and not at the
    // outer one in column 20.
    EXPECT_EQ(error_of<Action>("{\"Turn\":{\"up\":true}}"), "missing field `knob` at line 1 column 19");
    EXPECT_EQ(error_of<Action>("\"Jump\""),
              "unknown variant `Jump`, expected one of `Press`, `Turn`, `Stop` at line 1 column 6");
    // An object may name one variant only. The error is placed at column 10, the 3, so the second
    // name and its payload are not read.
    EXPECT_EQ(error_of<Action>("{\"Press\":3,\"Turn\":[1,true]}"), "expected value at line 1 column 10");
    // A payload that was read in full is not enough; the closing brace of the object around it is
    // required too.
    EXPECT_EQ(error_of<Action>("{\"Press\":3"), "EOF while parsing an object at line 1 column 10");
    EXPECT_EQ(error_of<Action>("{\"Press\"3}"), "expected `:` at line 1 column 9");
}

}  // namespace
}  // namespace quill::json_test
