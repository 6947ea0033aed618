// Counts and spot rows of the generated tables against their defining rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "treska/engine/fm_ratio_table.hpp"
#include "treska/engine/virtual_analog_engine.hpp"
#include "treska/model_table.hpp"
#include "treska/utils/dsp_tables.hpp"

namespace quill::treska {
namespace {

// Entry i of the high table is 2^((i - 128) / 12), one semitone per step around 128, so entry 140
// is 2^(12 / 12) = 2. The low table splits one such semitone into 256 parts, since 3072 = 12 x
// 256. Exact powers of two are compared with EXPECT_EQ, the rest within a few ulps.
TEST(DspTables, PitchRatioTablesFollowTheirRule) {
    ASSERT_EQ(PITCH_RATIO_HIGH.size(), 256u);
    ASSERT_EQ(PITCH_RATIO_LOW.size(), 256u);
    EXPECT_FLOAT_EQ(PITCH_RATIO_HIGH[0], 0.00061519584f);
    EXPECT_EQ(PITCH_RATIO_HIGH[128], 1.0f);
    EXPECT_EQ(PITCH_RATIO_HIGH[140], 2.0f);
    EXPECT_EQ(PITCH_RATIO_LOW[0], 1.0f);
    EXPECT_FLOAT_EQ(PITCH_RATIO_LOW[1], 1.0002257f);
    for (int i : {1, 37, 127, 129, 200, 255}) {
        EXPECT_FLOAT_EQ(PITCH_RATIO_HIGH[i], static_cast<float>(std::pow(2.0, (i - 128) / 12.0)))
            << i;
        EXPECT_FLOAT_EQ(PITCH_RATIO_LOW[i], static_cast<float>(std::pow(2.0, i / 3072.0))) << i;
    }
}

// One period takes 512 entries, and 641 = 512 + 128 + 1. The last 129 entries equal the first 129,
// so a read 128 entries ahead, which turns the sine into a cosine, needs no wrap for indices up to
// 512.
TEST(DspTables, SineTableCoversOneAndAQuarterPeriods) {
    ASSERT_EQ(SINE_TABLE.size(), 641u);
    EXPECT_EQ(SINE_TABLE[0], 0.0f);
    EXPECT_EQ(SINE_TABLE[128], 1.0f);
    // Exact zero is required: std::sin(M_PI) rounded to float would leave about 1e-16 and fail.
    EXPECT_EQ(SINE_TABLE[256], 0.0f);
    EXPECT_EQ(SINE_TABLE[384], -1.0f);
    EXPECT_EQ(SINE_TABLE[640], 1.0f);
    for (int i : {1, 77, 300, 511, 600, 639}) {
        EXPECT_NEAR(SINE_TABLE[i], std::sin(2.0 * M_PI * i / 512.0), 1e-7) << i;
    }
    for (int i = 512; i < 641; ++i) EXPECT_EQ(SINE_TABLE[i], SINE_TABLE[i - 512]) << i;
}

TEST(DspTables, FmRatiosHoldPlateausFromAnOctaveDownToThreeUp) {
    ASSERT_EQ(FM_RATIO_SEMITONES.size(), 130u);
    EXPECT_EQ(FM_RATIO_SEMITONES[0], -12.0f);
    EXPECT_EQ(FM_RATIO_SEMITONES[3], -11.84f);
    EXPECT_EQ(FM_RATIO_SEMITONES[16], -5.5455117f);
    EXPECT_EQ(FM_RATIO_SEMITONES[29], 0.0f);
    EXPECT_EQ(FM_RATIO_SEMITONES[60], 12.0f);
    EXPECT_EQ(FM_RATIO_SEMITONES[113], 28.931568f);
    EXPECT_EQ(FM_RATIO_SEMITONES[128], 36.0f);
    EXPECT_EQ(FM_RATIO_SEMITONES[129], FM_RATIO_SEMITONES[128]);
    // Neighbours may be equal, because a plateau repeats its value; only a step down fails.
    for (std::size_t i = 1; i < FM_RATIO_SEMITONES.size(); ++i) {
        EXPECT_GE(FM_RATIO_SEMITONES[i], FM_RATIO_SEMITONES[i - 1]) << i;
    }
    EXPECT_EQ(fm_ratio_semitones(0.0f), -12.0f);
    EXPECT_EQ(fm_ratio_semitones(1.0f), 36.0f);
    // An argument beyond 1 gives the top value.
    EXPECT_EQ(fm_ratio_semitones(7.0f), 36.0f);
}

TEST(DspTables, VaDetuneIntervals) {
    EXPECT_EQ(VA_DETUNE_INTERVALS.size(), 5u);
    EXPECT_EQ(VA_DETUNE_INTERVALS[2], 12.01f);
    EXPECT_EQ(va_detune(0.5f), 0.0f);
    EXPECT_NEAR(va_detune(0.0f), -24.01f, 1e-3f);
    EXPECT_NEAR(va_detune(1.0f), 24.01f, 1e-3f);
    EXPECT_GT(va_detune(1.0f), 24.0f);
}

TEST(ModelTable, NamesAndGains) {
    ASSERT_EQ(SYNTH_MODEL_NAMES.size(), 24u);
    EXPECT_EQ(SYNTH_MODEL_NAMES[0], "VA VCF");
    EXPECT_EQ(SYNTH_MODEL_NAMES[10], "FM");
    EXPECT_EQ(SYNTH_MODEL_NAMES[23], "HH");
    EXPECT_EQ(MODEL_TABLE[9].out_gain, 0.7f);
    EXPECT_EQ(MODEL_TABLE[9].aux_gain, 0.6f);
    EXPECT_EQ(MODEL_TABLE[16].out_gain, -3.0f);
    EXPECT_EQ(MODEL_TABLE[17].aux_gain, -1.0f);
    for (std::size_t m = 0; m < 24; ++m) {
        // Models 2 to 4 and 19 to 23 carry the flag; the other sixteen hold 0.
        const bool self_shaped = (m >= 2 && m <= 4) || m >= 19;
        EXPECT_EQ(MODEL_TABLE[m].already_enveloped, self_shaped ? 1 : 0) << m;
    }
    // Models 2 and 4 share one engine object, so model and object indices differ; the last model
    // still maps to the last object.
    EXPECT_EQ(engine_object_of(2), engine_object_of(4));
    EXPECT_EQ(engine_object_of(23), ENGINE_OBJECT_COUNT - 1);
}

}  // namespace
}  // namespace quill::treska
