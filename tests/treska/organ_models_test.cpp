// The string machine and the additive models: chord and registration
// choices, the spectral envelope and the harmonic banks.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "signal.hpp"
#include "treska/engine/additive_engine.hpp"
#include "treska/engine2/string_machine_engine.hpp"

namespace quill::treska {
namespace {

// ---- string machine -------------------------------------------------------------------

TEST(StringMachine, RegistrationTableRowsEachSumToOne) {
    ASSERT_EQ(STRING_MACHINE_REGISTRATIONS.size(), 11u);
    const std::array<float, 6> row_6 = {0.0f, 0.2f, 0.1f, 0.0f, 0.2f, 0.5f};
    EXPECT_EQ(STRING_MACHINE_REGISTRATIONS[6], row_6);
    for (const auto& row : STRING_MACHINE_REGISTRATIONS) {
        float sum = 0.0f;
        for (float a : row) sum += a;
        EXPECT_NEAR(sum, 1.0f, 1e-6f);
    }
}

TEST(StringMachine, MorphCrossfadesTheRegistrations) {
    struct Case {
        float morph;
        std::size_t row;
        std::size_t next;
        float weight;  // of the next row
    };
    const Case cases[] = {
        {0.0f, 0, 1, 0.0f},        // 8' saw alone
        {1.0f, 9, 10, 0.999f},     // almost the 8' square alone
        {0.35f, 3, 4, 0.49965f},
        {-0.2f, 0, 1, 0.0f},       // below 0 held at the first row
    };
    for (const Case& c : cases) {
        const Registration r = string_machine_registration(c.morph);
        for (std::size_t k = 0; k < 6; ++k) {
            const float a = STRING_MACHINE_REGISTRATIONS[c.row][k];
            const float b = STRING_MACHINE_REGISTRATIONS[c.next][k];
            EXPECT_NEAR(r[k], a + (b - a) * c.weight, 1e-5f) << c.morph << " slot " << k;
        }
        EXPECT_EQ(r[6], 0.0f);
    }
}

// Magnitude at each of the given frequency ratios of the note in one second
// of the string machine's main output, no ensemble (TIMB 0.5), 8' saws.
std::vector<double> chord_tones(float harmonics, const std::vector<double>& ratios) {
    StringMachineEngine engine;
    const auto out = test::render_engine(engine, test::engine_parameters(48.0f, harmonics, 0.5f, 0.0f), 2000);
    const double f = 0.998 * 55.0 / 48000.0 * 0.25 * std::pow(2.0, (48.0 - 9.0) / 12.0);
    std::vector<double> tones;
    for (double r : ratios) tones.push_back(test::tone_magnitude(out, 4800, f * r));
    return tones;
}

TEST(StringMachine, HarmonicsChooseTheChordThatSounds) {
    const double major_third = std::pow(2.0, 4.0 / 12.0);
    const double minor_third = std::pow(2.0, 3.0 / 12.0);
    const double fifth = std::pow(2.0, 7.0 / 12.0);
    struct Case {
        float harmonics;
        bool major;
    };
    // Chord 10 (major triad) at HARM 1, chord 3 (minor triad) at 3.5 / 11.22.
    for (const Case& c : {Case{1.0f, true}, Case{3.5f / 11.22f, false}}) {
        const auto tones = chord_tones(c.harmonics, {1.0, major_third, minor_third, fifth});
        const double present = c.major ? tones[1] : tones[2];
        const double absent = c.major ? tones[2] : tones[1];
        EXPECT_GT(tones[0], 0.01) << c.harmonics;
        EXPECT_GT(tones[3], 0.2 * tones[0]) << c.harmonics;
        EXPECT_GT(present, 0.2 * tones[0]) << c.harmonics;
        EXPECT_LT(absent, 0.1 * present) << c.harmonics;
    }
}

TEST(StringMachine, ResetSilencesTheChorusWhichTimbreHalfLeavesOut) {
    // Two engines that differ only in their chorus lines (one is reset after
    // a stretch of full ensemble) sound the same while TIMB is 0.5 and
    // differ once the ensemble is back.
    StringMachineEngine a;
    StringMachineEngine b;
    auto p = test::engine_parameters(60.0f, 0.5f, 0.0f, 0.4f);
    test::render_engine(a, p, 100);
    test::render_engine(b, p, 100);
    b.reset();
    p.timbre = 0.5f;
    std::vector<float> a_aux, b_aux;
    EXPECT_EQ(test::render_engine(a, p, 5, &a_aux), test::render_engine(b, p, 5, &b_aux));
    EXPECT_EQ(a_aux, b_aux);
    p.timbre = 0.0f;
    EXPECT_NE(test::render_engine(a, p, 1), test::render_engine(b, p, 1));
}

// ---- additive -------------------------------------------------------------------------

TEST(Additive, EnvelopeAmplitudesNormaliseJustBelowOne) {
    std::array<float, 24> group{};
    for (int block = 0; block < 3000; ++block) {
        update_amplitudes(0.3f, 0.2f, 4.0f, group, ADDITIVE_MAIN_HARMONICS);
    }
    float sum = 0.0f;
    for (float a : group) {
        EXPECT_GE(a, 0.0f);
        sum += a;
    }
    EXPECT_LT(sum, 1.0f);
    EXPECT_GT(sum, 0.99f);
}

TEST(Additive, NarrowEnvelopePlaysTheHarmonicUnderTimbre) {
    // MORP 1, HARM 0: width 2, a single harmonic at list position
    // 22.5 x TIMB + 0.25 (k - 1 for harmonic k).
    const int harmonics[] = {1, 2, 7, 12, 13, 24};
    const double f = 55.0 / 48000.0 * 0.25 * std::pow(2.0, (36.0 - 9.0) / 12.0);
    for (int k : harmonics) {
        const float timbre = k == 1 ? 0.0f : (static_cast<float>(k) - 1.25f) / 22.5f;
        AdditiveEngine engine;
        const auto out = test::render_engine(engine, test::engine_parameters(36.0f, 0.0f, timbre, 1.0f), 2000);
        const double peak = test::tone_magnitude(out, 4800, k * f);
        EXPECT_GT(peak, 0.3) << "harmonic " << k;
        for (int other : {k - 1, k + 1, k + 2}) {
            if (other < 1) continue;
            EXPECT_LT(test::tone_magnitude(out, 4800, other * f), 0.02 * peak)
                << "harmonic " << k << " beside " << other;
        }
    }
}

TEST(Additive, AuxPlaysOnlyTheOrganHarmonics) {
    AdditiveEngine engine;
    std::vector<float> aux;
    test::render_engine(engine, test::engine_parameters(36.0f, 0.0f, 0.5f, 0.0f), 2000, &aux);
    const double f = 55.0 / 48000.0 * 0.25 * std::pow(2.0, (36.0 - 9.0) / 12.0);
    double weakest_present = 1.0;
    for (int k : {1, 2, 3, 4, 6, 8, 10, 12}) {
        weakest_present = std::fmin(weakest_present, test::tone_magnitude(aux, 24000, k * f));
    }
    EXPECT_GT(weakest_present, 0.01);
    for (int k : {5, 7, 9, 11, 13}) {
        EXPECT_LT(test::tone_magnitude(aux, 24000, k * f), 0.01 * weakest_present) << k;
    }
}

TEST(Additive, FundamentalAboveNyquistIsSilent) {
    AdditiveEngine engine;
    EngineParameters p = test::engine_parameters(120.0f, 0.5f, 0.5f, 0.5f);
    p.a0 = 55.0f / 8000.0f;  // note 120 at 8 kHz: above half the rate
    std::vector<float> aux;
    const auto out = test::render_engine(engine, p, 4, &aux);
    for (std::size_t i = 24; i < out.size(); ++i) {
        ASSERT_EQ(out[i], 0.0f) << i;
        ASSERT_EQ(aux[i], 0.0f) << i;
    }
}

TEST(Additive, ResetFadesTheSpectrumIn) {
    AdditiveEngine engine;
    const auto p = test::engine_parameters(48.0f, 0.3f, 0.4f, 0.6f);
    test::render_engine(engine, p, 50);
    engine.reset();
    for (float a : engine.amplitudes()) EXPECT_EQ(a, 0.0f);
}

}  // namespace
}  // namespace quill::treska
