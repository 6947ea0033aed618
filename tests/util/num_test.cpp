/*
 * Checks the number helpers at the inputs where plain C++ casts, remainders and rounding are
 * undefined, surprising or inexact: NaN, infinities, negatives, halves and values outside the
 * target type. The first tests compare with literal results. The last one uses std::round followed
 * by sat_cast as its reference, so it means something only while the sat_cast test holds.
 */
#include "util/num.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace quill {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A plain cast of NaN or of an out-of-range float to an integer is undefined behaviour, so the
// helper has to settle these inputs before it converts. For example 300.5 truncates to 300 for the
// two wider types but stops at 255 for uint8_t.
TEST(Num, SatCastTruncatesSaturatesAndMapsNaNToZero) {
    struct Case { float in; int32_t i32; uint8_t u8; int16_t i16; };
    const Case cases[] = {
        {0.0f, 0, 0, 0},       {1.9f, 1, 1, 1},          {-1.9f, -1, 0, -1},
        {kNaN, 0, 0, 0},       {kInf, INT32_MAX, 255, INT16_MAX},
        {-kInf, INT32_MIN, 0, INT16_MIN},                {3e9f, INT32_MAX, 255, INT16_MAX},
        {300.5f, 300, 255, 300}, {-40000.0f, -40000, 0, INT16_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sat_cast<int32_t>(c.in), c.i32) << c.in;
        EXPECT_EQ(sat_cast<uint8_t>(c.in), c.u8) << c.in;
        EXPECT_EQ(sat_cast<int16_t>(c.in), c.i16) << c.in;
    }
    EXPECT_EQ(sat_cast<uint64_t>(1e30), UINT64_MAX);
    EXPECT_EQ(sat_cast<int64_t>(-1e30), INT64_MIN);
}

TEST(Num, NaNSafeMinMaxClampReturnTheNumber) {
    EXPECT_EQ(fmax_nan(kNaN, 1.0f), 1.0f);
    EXPECT_EQ(fmax_nan(1.0f, kNaN), 1.0f);
    EXPECT_EQ(fmin_nan(kNaN, 2.0f), 2.0f);
    // NaN lands on the lower bound, as it does when the maximum with 1 is taken first and the
    // minimum with 1000 after it.
    EXPECT_EQ(clamp_nan(kNaN, 1.0f, 1000.0f), 1.0f);
    EXPECT_EQ(clamp_nan(kInf, 1.0f, 1000.0f), 1000.0f);
    EXPECT_EQ(clamp_nan(-kInf, 1.0f, 1000.0f), 1.0f);
    EXPECT_EQ(clamp_int(-5, 0, 10), 0);
    EXPECT_EQ(clamp_int(50, 0, 10), 10);
}

// The remainder stays in 0..11 and the quotient rounds down, so -1 is -1 * 12 + 11. The built-in
// operators would give quotient 0 and remainder -1.
TEST(Num, EuclideanModuloAndFloorDivision) {
    EXPECT_EQ(euclid_mod(-1, 12), 11);
    EXPECT_EQ(euclid_mod(-12, 12), 0);
    EXPECT_EQ(euclid_mod(13, 12), 1);
    EXPECT_EQ(floor_div(-1, 12), -1);
    EXPECT_EQ(floor_div(-12, 12), -1);
    EXPECT_EQ(floor_div(-13, 12), -2);
    EXPECT_EQ(floor_div(25, 12), 2);
    EXPECT_FLOAT_EQ(wrap01(-0.25f), 0.75f);
    EXPECT_FLOAT_EQ(wrap01(2.5), 0.5);
    // In float, -1e-30 minus its floor of -1 rounds to exactly 1, which is outside the half-open
    // range; the result has to be 0 instead.
    EXPECT_LT(wrap01(-1e-30f), 1.0f);
    EXPECT_FALSE(std::signbit(wrap01(-0.0f)));
    for (const float x : {0.0f, 1e-30f, 0.3f, 0.99999994f, 1.0f, 3.7f, -2.25f, -1e-7f})
        EXPECT_EQ(wrap01(x), x - std::floor(x) >= 1.0f ? 0.0f : x - std::floor(x)) << x;
}

TEST(Num, RoundingIsHalfAwayFromZero) {
    EXPECT_EQ(round_sat<int>(0.5f), 1);
    EXPECT_EQ(round_sat<int>(-0.5f), -1);
    EXPECT_EQ(round_sat<int>(2.5), 3);
    EXPECT_EQ(round_sat<int16_t>(1e9), INT16_MAX);
    EXPECT_EQ(round_sat<int>(kNaN), 0);
    EXPECT_EQ(narrow_clamp<int8_t>(300), 127);
    EXPECT_EQ(narrow_clamp<uint8_t>(-3), 0);
    EXPECT_EQ(narrow_clamp<int16_t>(70000u), INT16_MAX);
}

// The inline rounding gives std::round's result for every kind of value:
// halves and their neighbours, both signs, past 2^23, infinities and targets
// that saturate.
TEST(Num, RoundingMatchesTheLibrary) {
    // 0.49999997f + 0.5f rounds to 1 in float, so rounding by adding a half and flooring would
    // fail here. 8388607.5f is the last float with a fraction; from 2^23 on floats are whole.
    std::vector<float> xs{0.0f, -0.0f, -0.3f, -0.5f, std::numeric_limits<float>::quiet_NaN(), 8388607.5f, 8388608.0f, -8388607.5f, 16777217.0f, 1e30f, -1e30f,
                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::denorm_min(), 0.49999997f, -0.49999997f};
    for (int k = -300; k <= 300; ++k) {
        const float half = float(k) + 0.5f;
        xs.insert(xs.end(), {half, std::nextafter(half, 1e9f), std::nextafter(half, -1e9f), float(k)});
    }
    std::uint32_t seed = 1;
    for (int n = 0; n < 200000; ++n) {
        seed = seed * 1664525u + 1013904223u;
        float x;
        // Keeps the random sign and mantissa and sets the exponent field to 110..145, so no NaN,
        // infinity or subnormal comes from this loop.
        const std::uint32_t bits = (seed & 0x807FFFFFu) | ((seed >> 9) % 36 + 110) << 23;  // 2^-17 .. 2^25
        std::memcpy(&x, &bits, sizeof x);
        xs.push_back(x);
    }
    for (float x : xs) {
        const float r = round_float(x), want = std::round(x);
        ASSERT_EQ(std::memcmp(&r, &want, sizeof r), 0) << x;  // bit for bit, signed zeros too
        ASSERT_EQ(round_sat<int>(x), sat_cast<int>(std::round(x))) << x;
        ASSERT_EQ(round_sat<std::int16_t>(x), sat_cast<std::int16_t>(std::round(x))) << x;
        ASSERT_EQ(round_sat<std::uint8_t>(x), sat_cast<std::uint8_t>(std::round(x))) << x;
        ASSERT_EQ(round_sat<std::size_t>(double(x)), sat_cast<std::size_t>(std::round(double(x)))) << x;
        // The sum is made in double, which reaches values that float cannot hold, such as
        // 8388607.75.
        ASSERT_EQ(round_sat<int>(double(x) + 0.25), sat_cast<int>(std::round(double(x) + 0.25))) << x;
    }
}

}  // namespace
}  // namespace quill
