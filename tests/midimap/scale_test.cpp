#include "midimap/cc_scale.hpp"

#include <gtest/gtest.h>

namespace quill {
namespace {

TEST(MidiScale, ReceivedValuesFillTheRange) {
    struct Case {
        std::int16_t min, max;
        std::uint8_t v;
        std::int16_t want;
    };
    const Case cases[] = {
        {0, 1016, 127, 1016}, {0, 1016, 1, 8},     {0, 1016, 0, 0},    {0, 1016, 64, 512},
        {-1, 127, 0, -1},     {-1, 127, 127, 127}, {-1, 127, 64, 63},  // VAL: range 128 is scaled
        {0, 127, 100, 100},   {1, 127, 127, 127},  {1, 127, 0, 1},     // VEL: offset, limited to the maximum
        {-60, 60, 0, -60},    {-60, 60, 127, 60},  {-60, 60, 60, 0},   // TUNE
        {0, 1, 1, 1},         {0, 1, 64, 1},       {0, 0, 127, 0},
        {-32768, 32767, 0, -32768}, {-32768, 32767, 127, 32767},
        {0, 1016, 255, 1016},  // not a 7-bit value: read as 127
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max << " v " << int(c.v));
        EXPECT_EQ(scale_cc_value(c.min, c.max, c.v), c.want);
    }
}

TEST(MidiScale, SentValuesAreSevenBits) {
    struct Case {
        std::int16_t min, max, value;
        std::uint8_t want;
    };
    const Case cases[] = {
        {1, 127, 127, 126},    {1, 127, 1, 0},       // VEL sends its offset
        {-60, 60, 60, 120},    {-60, 60, -60, 0},    // TUNE
        {0, 127, 127, 127},    {1, 128, 1, 0},       {1, 128, 128, 127},  // delay TIME: range 127
        {-1, 127, 127, 127},   {-1, 127, -1, 0},     {-1, 127, 63, 63},   // VAL: range 128 is scaled
        {0, 1016, 1016, 127},  {0, 1016, 7, 0},      {0, 1016, 8, 1},
        {0, 127, 200, 127},    {0, 127, -5, 0},      // outside the range: limited
        {-32768, 32767, 32767, 127}, {-32768, 32767, -32768, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max << " value " << c.value);
        EXPECT_EQ(scale_to_cc_value(c.min, c.max, c.value), c.want);
    }
}

// A value that was sent comes back as itself wherever the range fits in 7 bits.
TEST(MidiScale, SmallRangesRoundTrip) {
    for (auto [lo, hi] : {std::pair<int, int>{1, 127}, {-60, 60}, {-64, 63}, {0, 23}, {1, 128}, {-1, 126}}) {
        for (int v = lo; v <= hi; ++v) {
            const auto lo16 = static_cast<std::int16_t>(lo), hi16 = static_cast<std::int16_t>(hi);
            EXPECT_EQ(scale_cc_value(lo16, hi16, scale_to_cc_value(lo16, hi16, static_cast<std::int16_t>(v))), v)
                << lo << ".." << hi;
        }
    }
}

}  // namespace
}  // namespace quill
