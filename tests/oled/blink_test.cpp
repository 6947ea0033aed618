#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "oled/blink.hpp"

namespace quill {
namespace {

TEST(BlinkClock, FixedClockInSeconds) {
    constexpr auto MAX = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        double seconds;
        std::uint64_t ms;
    };
    for (const Case& c : {Case{0.0, 0}, Case{0.45, 450}, Case{0.2999, 299}, Case{1.5, 1500}, Case{-1.0, 0},
                          Case{std::nan(""), 0}, Case{-INFINITY, 0}, Case{INFINITY, MAX}, Case{1e300, MAX}})
        EXPECT_EQ(blink_ms_from_seconds(c.seconds), c.ms) << c.seconds;

    // The fixed clock wins over the wall clock; 0 s is the bright phase, 0.45 s the dark one.
    EXPECT_EQ(blink_phase(blink_ms(0.0, 123456789)), 0);
    EXPECT_EQ(blink_phase(blink_ms(0.45, 0)), 1);
    EXPECT_EQ(blink_ms(std::nullopt, 987), 987u);
}

TEST(BlinkClock, WallClockMilliseconds) {
    // 2024-03-01 12:00:00 UTC.
    constexpr std::int64_t noon = 1709294400;
    EXPECT_EQ(unix_ms(noon, 300'000'000), 1709294400300u);
    EXPECT_EQ(unix_ms(noon, 599'999'999), 1709294400599u);  // the fraction is truncated
    // 12:00:00.300 and .599 share a phase; .600 flips it.
    EXPECT_EQ(blink_phase(unix_ms(noon, 300'000'000)), blink_phase(unix_ms(noon, 599'000'000)));
    EXPECT_NE(blink_phase(unix_ms(noon, 599'000'000)), blink_phase(unix_ms(noon, 600'000'000)));
    EXPECT_EQ(unix_ms(-1, 999'000'000), 0u);  // before 1970
    EXPECT_EQ(unix_ms(std::numeric_limits<std::int64_t>::max(), 0), std::numeric_limits<std::uint64_t>::max());
    // The system clock reads something after 2020.
    EXPECT_GT(realtime_ms(), 1577836800000u);
}

TEST(BlinkClock, Phases) {
    EXPECT_EQ(blink_phase(0), 0);
    EXPECT_EQ(blink_phase(299), 0);
    EXPECT_EQ(blink_phase(300), 1);
    EXPECT_EQ(blink_phase(599), 1);
    EXPECT_EQ(blink_phase(600), 0);
    EXPECT_EQ(blink_phase(250, 250), 1);
    EXPECT_EQ(blink_phase(std::numeric_limits<std::uint64_t>::max()), 0);  // (2^64 - 1) / 300 is even
    EXPECT_EQ(blink_phase(7, 0), 1);
}

}  // namespace
}  // namespace quill
