/*
 * Checks the small signal-processing helpers by feeding them fixed numbers and comparing the
 * results with values worked out by hand, with table entries or with the maths library. Tolerances
 * appear where a lookup or a polynomial only approximates the true curve. The quantizer, delay
 * line and filters keep state between calls, so the order of calls within those tests matters. The
 * random generator's state is shared, so its test reseeds it both before and after drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "treska/utils/delay_line.hpp"
#include "treska/utils/filter.hpp"
#include "treska/utils/hysteresis_quantizer.hpp"
#include "treska/utils/interpolate.hpp"
#include "treska/utils/pitch.hpp"
#include "treska/utils/random.hpp"
#include "treska/utils/units.hpp"

namespace quill::treska {
namespace {

TEST(Pitch, SemitonesToRatio) {
    EXPECT_EQ(semitones_to_ratio(0.0f), 1.0f);
    EXPECT_EQ(semitones_to_ratio(12.0f), 2.0f);
    EXPECT_EQ(semitones_to_ratio(-24.0f), 0.25f);
    EXPECT_FLOAT_EQ(semitones_to_ratio(-128.0f), 0.00061519584f);
    // 127.999 lies 255.999 semitones above the bottom of the range: the whole part picks high
    // entry 255, and 0.999 x 256 = 255.7 is cut to low entry 255.
    EXPECT_EQ(semitones_to_ratio(127.999f), PITCH_RATIO_HIGH[255] * PITCH_RATIO_LOW[255]);
    // No interpolation between the 1/256 semitone steps.
    EXPECT_EQ(semitones_to_ratio(0.001f), 1.0f);
    EXPECT_EQ(semitones_to_ratio(1.0f / 256.0f), PITCH_RATIO_LOW[1]);
    // Out-of-range input stays inside the tables.
    EXPECT_EQ(semitones_to_ratio(-1000.0f), PITCH_RATIO_HIGH[0]);
    EXPECT_EQ(semitones_to_ratio(1000.0f), PITCH_RATIO_HIGH[255] * PITCH_RATIO_LOW[255]);
    EXPECT_EQ(semitones_to_ratio(NAN), PITCH_RATIO_HIGH[0]);
}

TEST(Pitch, NoteToFrequency) {
    // The second argument is 55 Hz in cycles per sample, the pitch of note 33, so note 69 is three
    // octaves up: 8 x 55 = 440.
    EXPECT_FLOAT_EQ(note_to_frequency(69.0f, 55.0f / 48000.0f), 440.0f / 48000.0f);
    EXPECT_FLOAT_EQ(note_to_frequency(57.0f, 55.0f / 44100.0f), 220.0f / 44100.0f);
    // The note is clamped to [-119, 136] before the tables.
    EXPECT_EQ(note_to_frequency(500.0f, 1.0f), note_to_frequency(136.0f, 1.0f));
    EXPECT_EQ(note_to_frequency(-500.0f, 1.0f), note_to_frequency(-119.0f, 1.0f));
}

TEST(Interpolate, SineLookUps) {
    // The integer phase spans one cycle in 2^32 steps, so 1 << 30 is a quarter turn. The offset of
    // sine_pm is in cycles and wraps: -0.75 lands on the same quarter as 0.25.
    EXPECT_EQ(sine_raw(0), 0.0f);
    EXPECT_EQ(sine_raw(1u << 30), 1.0f);
    EXPECT_EQ(sine_raw(3u << 30), -1.0f);
    EXPECT_EQ(sine_pm(0, 0.25f), 1.0f);
    EXPECT_EQ(sine_pm(0, -0.75f), 1.0f);
    EXPECT_NEAR(sine_pm(1u << 30, 0.5f), -1.0f, 1e-6f);
    EXPECT_NEAR(sine_raw(0xFFFFFFFFu), 0.0f, 1e-6f);
    EXPECT_EQ(sine(0.25f), 1.0f);
    EXPECT_EQ(sine(1.25f), 1.0f);
    for (float phase : {0.1f, 0.37f, 0.8f}) {
        EXPECT_NEAR(sine(phase), std::sin(2.0 * M_PI * phase), 2e-5) << phase;
    }
}

TEST(Interpolate, LinearAndHermite) {
    const float table[] = {0.0f, 10.0f, 20.0f, 40.0f, 80.0f};
    EXPECT_EQ(interpolate(table, 0.5f, 4.0f), 20.0f);
    // 0.625 x 4 = 2.5, halfway between entries 2 and 3: (20 + 40) / 2 = 30.
    EXPECT_EQ(interpolate(table, 0.625f, 4.0f), 30.0f);
    EXPECT_EQ(interpolate(table, -0.1f, 4.0f), -4.0f);  // index truncated to 0
    EXPECT_EQ(interpolate_wrap(table, 1.625f, 4.0f), 30.0f);
    // Hermite through points of a line returns the line.
    const float line[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    // Position 0.25 x 2 = 0.5 gives 1.5, not 0.5: the segment starts at entry 1, so that entry 0
    // can serve as its left neighbour.
    EXPECT_FLOAT_EQ(interpolate_hermite(line, 0.25f, 2.0f), 1.5f);
}

TEST(HysteresisQuantizer, HoldsWithinTheHysteresisBand) {
    HysteresisQuantizer q;
    q.init(24, 0.05f, true);
    const float s = 23.0f;
    q.process(3.0f / s);
    ASSERT_EQ(q.quantized_value(), 3);
    // With 24 symmetric steps the input is scaled by 23. Going up from 3, the switch point 3.5
    // moves to 3.55; coming down from 4 it moves to 3.45. Each call therefore depends on the
    // result before it.
    EXPECT_EQ(q.process(3.54f / s), 3);
    EXPECT_EQ(q.process(3.56f / s), 4);
    EXPECT_EQ(q.process(3.46f / s), 4);
    EXPECT_EQ(q.process(3.44f / s), 3);
    // Whole-number bases pass unchanged; the range is clamped.
    EXPECT_EQ(q.process(0.0f, 17), 17);
    EXPECT_EQ(q.process(0.0f, 18), 18);
    EXPECT_EQ(q.process(0.0f, 1000), 23);
    EXPECT_EQ(q.process(NAN, 0), 0);
}

TEST(HysteresisQuantizer, AsymmetricStepsShareTheRangeEqually) {
    HysteresisQuantizer q;
    q.init(32, 0.005f, false);
    EXPECT_EQ(q.process(0.0f), 0);
    EXPECT_EQ(q.process(1.0f), 31);
    // 0.5 x 32 is the lower edge of step 16. The previous result was 31, so the hysteresis favours
    // the upper side of that edge.
    EXPECT_EQ(q.process(0.5f), 16);
}

TEST(Random, SharedLinearCongruentialSequence) {
    reseed_random_for_tests();
    // Reseeding sets the state to 33. The products wrap modulo 2^32, which is why the constants
    // are unsigned.
    const std::uint32_t first = 33u * 1664525u + 1013904223u;
    EXPECT_EQ(Random::get_word(), first);
    EXPECT_EQ(Random::get_word(), first * 1664525u + 1013904223u);
    const float f = Random::get_float();
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 1.0f);
    reseed_random_for_tests();
}

TEST(DelayLine, ReadsBackwardsFromTheWriteIndex) {
    DelayLine<256> line;
    line.write(1.0f);
    line.write(2.0f);
    line.write(3.0f);
    // Distance 0 is the slot that the next write will fill, still zero here; the newest sample is
    // at distance 1. The typed argument selects the whole-sample read, while a float interpolates.
    EXPECT_EQ(line.read(std::size_t{0}), 0.0f);
    EXPECT_EQ(line.read(std::size_t{1}), 3.0f);
    EXPECT_EQ(line.read(std::size_t{2}), 2.0f);
    EXPECT_EQ(line.read(std::size_t{3}), 1.0f);
    EXPECT_EQ(line.read(1.5f), 2.5f);
    EXPECT_FLOAT_EQ(line.read_hermite(2.0f), 2.0f);
    for (int i = 0; i < 256; ++i) line.write(static_cast<float>(i));
    EXPECT_EQ(line.read(std::size_t{0}), 0.0f);  // the oldest of the last 256
    EXPECT_EQ(line.read(std::size_t{1}), 255.0f);
}

TEST(DelayLine, AllpassPassesEnergyThrough) {
    DelayLine<16> line;
    float energy = 0.0f;
    for (int i = 0; i < 4000; ++i) {
        // An allpass keeps the energy of an impulse: 0.5^2 = 0.25 comes out at once, then 0.75^2 =
        // 0.5625 falls by a factor of 4 every 7 samples and sums to 0.75.
        const float y = line.allpass(i == 0 ? 1.0f : 0.0f, 7, 0.5f);
        energy += y * y;
    }
    EXPECT_NEAR(energy, 1.0f, 1e-4f);
}

TEST(Filters, TangentApproximationsTrackTheTangent) {
    for (float f : {0.001f, 0.01f, 0.1f}) {
        const float exact = static_cast<float>(std::tan(M_PI * f));
        EXPECT_NEAR(tan_approx(f, FrequencyApprox::Dirty), exact, exact * 0.02f) << f;
        EXPECT_NEAR(tan_approx(f, FrequencyApprox::Fast), exact, exact * 0.002f) << f;
        EXPECT_NEAR(tan_approx(f, FrequencyApprox::Accurate), exact, exact * 1e-4f) << f;
    }
    EXPECT_EQ(tan_approx(0.1f, FrequencyApprox::Dirty), (3.1415927f + 11.583946f * 0.01f) * 0.1f);
}

TEST(Filters, SvfAndOnePoleSplitTheSignal) {
    Svf svf;
    svf.set_f_q(0.01f, 0.707f, FrequencyApprox::Accurate);
    OnePole pole;
    pole.set_f(0.01f, FrequencyApprox::Fast);
    SvfOutputs s{};
    OnePoleOutputs o{};
    for (int i = 0; i < 5000; ++i) {
        s = svf.process(1.0f);
        o = pole.process(1.0f);
    }
    EXPECT_NEAR(s.low, 1.0f, 1e-4f);
    EXPECT_NEAR(s.high, 0.0f, 1e-4f);
    EXPECT_NEAR(o.low, 1.0f, 1e-4f);
    EXPECT_NEAR(o.low + o.high, 1.0f, 1e-6f);
}

TEST(Units, SoftClipAndSteps) {
    EXPECT_EQ(soft_clip(0.0f), 0.0f);
    EXPECT_EQ(soft_clip(3.0f), 1.0f);
    EXPECT_EQ(soft_clip(-7.0f), -1.0f);
    // Matches x(27 + x^2) / (27 + 9x^2), which reaches exactly 1 at x = 3, so holding larger
    // inputs at 1 leaves no jump.
    EXPECT_FLOAT_EQ(soft_clip(1.0f), 28.0f / 36.0f);
    EXPECT_EQ(this_blep_sample(1.0f), 0.5f);
    EXPECT_EQ(next_blep_sample(0.0f), -0.5f);
    EXPECT_FLOAT_EQ(this_integrated_blep_sample(1.0f), 0.1875f);
    EXPECT_FLOAT_EQ(next_integrated_blep_sample(0.0f), 0.1875f);

    float value = 0.0f;
    one_pole(value, 1.0f, 0.25f);
    EXPECT_EQ(value, 0.25f);

    float stored = 1.0f;
    // The step is (3 - 1) / 4 = 0.5 and is added before the value is returned, so the fourth call
    // lands on the target.
    ParameterInterpolator ramp(stored, 3.0f, 4);
    EXPECT_EQ(ramp.next(), 1.5f);
    EXPECT_EQ(ramp.next(), 2.0f);
    EXPECT_EQ(ramp.next(), 2.5f);
    EXPECT_EQ(ramp.next(), 3.0f);
    // The ramp is still in scope here, so the stored value does not wait for its destructor.
    EXPECT_EQ(stored, 3.0f);
}

}  // namespace
}  // namespace quill::treska
