#include "util/num.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace quill {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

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
    EXPECT_EQ(clamp_nan(kNaN, 1.0f, 1000.0f), 1.0f);
    EXPECT_EQ(clamp_nan(kInf, 1.0f, 1000.0f), 1000.0f);
    EXPECT_EQ(clamp_nan(-kInf, 1.0f, 1000.0f), 1.0f);
    EXPECT_EQ(clamp_int(-5, 0, 10), 0);
    EXPECT_EQ(clamp_int(50, 0, 10), 10);
}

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
    EXPECT_LT(wrap01(-1e-30f), 1.0f);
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

}  // namespace
}  // namespace quill
