#include "factory/factory_take.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace quill {
namespace {

TEST(FactoryTake, TrimCutsAfterTheLastAudibleSample) {
    std::vector<float> mono(1000, 0.0f);
    mono[10] = 0.5f;
    mono[700] = -0.001f;
    mono[800] = FACTORY_SILENCE;  // not above the threshold
    const auto sound = trim_factory_sound(mono);
    ASSERT_EQ(sound.size(), 701u);
    EXPECT_EQ(sound[10], 0.5f);
    // The fade covers the last 240 samples; the last keeps 1/240.
    EXPECT_NEAR(sound[700], -0.001f / 240.0f, 1e-11);
}

TEST(FactoryTake, FadeOverTheLastSamples) {
    std::vector<float> mono(500, 1.0f);
    const auto sound = trim_factory_sound(mono);
    ASSERT_EQ(sound.size(), 500u);
    EXPECT_EQ(sound[259], 1.0f);  // before the fade
    EXPECT_EQ(sound[260], 1.0f);  // j = 0
    EXPECT_FLOAT_EQ(sound[380], 0.5f);
    EXPECT_NEAR(sound[499], 1.0f / 240.0f, 1e-8);

    // Fewer than 240 samples fade over their whole length.
    const auto shorter = trim_factory_sound(std::vector<float>(4, 1.0f));
    EXPECT_EQ(shorter, (std::vector<float>{1.0f, 0.75f, 0.5f, 0.25f}));
}

TEST(FactoryTake, SilenceGivesOneSample) {
    EXPECT_EQ(trim_factory_sound(std::vector<float>(48000, 0.0001f)), std::vector<float>{0.0001f});
    EXPECT_EQ(trim_factory_sound(std::vector<float>{}), std::vector<float>{0.0f});
}

TEST(FactoryTake, PeakInDecibels) {
    EXPECT_EQ(factory_peak_db(std::vector<float>{}), -180.0f);
    EXPECT_FLOAT_EQ(factory_peak_db(std::vector<float>{0.0f, 0.0f}), -180.0f);
    EXPECT_FLOAT_EQ(factory_peak_db(std::vector<float>{0.5f, -1.0f}), 0.0f);
    // A raw recording may be louder than full level.
    EXPECT_NEAR(factory_peak_db(std::vector<float>{2.0f}), 6.0206f, 1e-4);
    EXPECT_FLOAT_EQ(factory_peak_db(std::vector<float>{std::numeric_limits<float>::quiet_NaN(), 0.1f}),
                    -20.0f);
}

}  // namespace
}  // namespace quill
