// The SysEx dump message: its bytes, its round trip and what parsing refuses.
#include "audio/midi/midi_sysex_dump.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "model/project.hpp"

namespace quill {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Views the text's own storage without copying, so the string must outlive the span. The length
// comes from the view, so no terminating zero is included.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(SysexDump, BuildsTheDocumentedBytes) {
    // Each payload byte becomes two, high nibble first: "{" is 0x7B and gives 07 0B, "}" is 0x7D
    // and gives 07 0D.
    EXPECT_EQ(build_sysex_dump(2, 5, bytes_of("{}")),
              (Bytes{0xF0, 0x7D, 0x51, 0x4C, 0x32, 0x02, 0x00, 0x05, 0x07, 0x0B, 0x07, 0x0D, 0xF7}));
    // The index is split into two 7-bit halves, high first: 300 = 2 * 128 + 44 gives 02 2C.
    EXPECT_EQ(build_sysex_dump(3, 300, {}),
              (Bytes{0xF0, 0x7D, 0x51, 0x4C, 0x32, 0x03, 0x02, 0x2C, 0xF7}));
    // The index keeps its low 14 bits.
    EXPECT_EQ(build_sysex_dump(1, 16384 + 7, {})[7], 0x07);
}

TEST(SysexDump, RoundTripsAWholeProject) {
    const std::string json = Project::create().to_json_compact();
    const Bytes message = build_sysex_dump(1, 0, bytes_of(json));
    // Eight bytes before the payload and the final F7 make the 9.
    EXPECT_EQ(message.size(), 9 + 2 * json.size());
    const auto dump = parse_sysex_dump(message);
    ASSERT_TRUE(dump);
    // The builder takes the index second, but SysexDump holds it first.
    EXPECT_EQ(*dump, (SysexDump{0, 1, json}));
}

TEST(SysexDump, RoundTripsIndexEdgesAndEveryByteValueOfUtf8) {
    // The literal is split after \xA9 because the "c" that follows is a hex digit and would extend
    // the escape.
    const std::string text = "K\xC3\xA9" "ck \xE2\x99\xAA \xF0\x9F\x8E\xB5 {\"a\":1}";
    for (const std::uint32_t index : {0u, 127u, 128u, 300u, 16383u}) {
        const auto dump = parse_sysex_dump(build_sysex_dump(3, index, bytes_of(text)));
        ASSERT_TRUE(dump) << index;
        EXPECT_EQ(*dump, (SysexDump{index, 3, text}));
    }
}

struct ParseCase {
    const char* what;
    Bytes message;
    // nullopt means refused, which differs from a dump with empty text.
    std::optional<SysexDump> expected;
};

TEST(SysexDump, ParsingTable) {
    // In the masking row, 0x14 shifted up four bits keeps 0x40 and 0x31 keeps its low 1, giving
    // 0x41, "A". In the unmasked row, 0x80 * 128 gives index 16384, past what the builder writes.
    const ParseCase cases[] = {
        {"empty payload", {0xF0, 0x7D, 0x51, 0x4C, 0x32, 0x02, 0x00, 0x05, 0xF7}, SysexDump{5, 2, ""}},
        {"eight bytes are too short", {0xF0, 0x7D, 0x51, 0x4C, 0x32, 0x02, 0x00, 0xF7}, std::nullopt},
        {"odd nibble count drops the last",
         {0xF0, 0x7D, 0x51, 0x4C, 0x32, 0x02, 0x00, 0x01, 0x04, 0x01, 0x04, 0xF7},
         SysexDump{1, 2, "A"}},
        {"upper nibble bits vanish, lower ones are masked",
         {0xF0, 0x7D, 0x51, 0x4C, 0x32, 0x01, 0x00, 0x00, 0x14, 0x31, 0xF7},
         SysexDump{0, 1, "A"}},
        {"index bytes are taken unmasked",
         {0xF0, 0x7D, 0x51, 0x4C, 0x32, 0x01, 0x80, 0x00, 0xF7},
         SysexDump{16384, 1, ""}},
        {"payload not UTF-8", {0xF0, 0x7D, 0x51, 0x4C, 0x32, 0x01, 0x00, 0x00, 0x0F, 0x0F, 0xF7}, std::nullopt},
        {"no final F7", {0xF0, 0x7D, 0x51, 0x4C, 0x32, 0x01, 0x00, 0x00, 0x04, 0x01}, std::nullopt},
        {"other tag", {0xF0, 0x7D, 0x51, 0x4C, 0x33, 0x01, 0x00, 0x00, 0xF7}, std::nullopt},
        {"sample dump message", {0xF0, 0x7E, 0x00, 0x01, 0x05, 0x00, 0x0C, 0x00, 0x00, 0xF7}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const ParseCase& c : cases) EXPECT_EQ(parse_sysex_dump(c.message), c.expected) << c.what;
}

}  // namespace
}  // namespace quill
