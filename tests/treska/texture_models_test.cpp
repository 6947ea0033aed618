// The granular, swarm, noise and particle models.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "signal.hpp"
#include "treska/engine/grain_engine.hpp"
#include "treska/engine/noise_engine.hpp"
#include "treska/engine/particle_engine.hpp"
#include "treska/engine/swarm_engine.hpp"
#include "treska/utils/random.hpp"

namespace quill::treska {
namespace {

double note_frequency(double note) {
    return 55.0 / 48000.0 * 0.25 * std::pow(2.0, (note - 9.0) / 12.0);
}

// The signal repeats at f: strong at f, weak half-way between harmonics.
void expect_pitched(const std::vector<float>& x, double f, const char* what) {
    const double fundamental = test::tone_magnitude(x, 4800, f);
    EXPECT_GT(fundamental, 0.003) << what;
    EXPECT_LT(test::tone_magnitude(x, 4800, 1.5 * f), 0.05 * fundamental) << what;
    EXPECT_LT(test::tone_magnitude(x, 4800, 2.5 * f), 0.05 * fundamental) << what;
}

// ---- granular ---------------------------------------------------------------------------

TEST(Granular, GrainsAndSyncOscillatorRepeatAtTheNote) {
    struct Case {
        float note, harmonics, timbre, morph;
    };
    const Case cases[] = {
        {48.0f, 0.0f, 0.3f, 0.2f},  // full bleed
        {60.0f, 0.7f, 0.6f, 0.8f},  // no bleed, second formant above
        {55.0f, 0.4f, 0.0f, 0.5f},  // formant at note 24
    };
    for (const Case& c : cases) {
        GranularEngine engine;
        std::vector<float> aux;
        const auto out = test::render_engine(
            engine, test::engine_parameters(c.note, c.harmonics, c.timbre, c.morph), 2000, &aux);
        SCOPED_TRACE(testing::Message() << "note " << c.note << " HARM " << c.harmonics);
        expect_pitched(out, note_frequency(c.note), "out");
        expect_pitched(aux, note_frequency(c.note), "aux");
    }
}

TEST(Granular, HighPassRemovesTheBleedConstant) {
    // HARM 0: grains ride on a constant of 1; the sum leaves without DC.
    GranularEngine engine;
    const auto out = test::render_engine(engine, test::engine_parameters(48.0f, 0.0f, 0.5f, 0.5f), 2000);
    EXPECT_GT(test::rms(out, 24000), 0.05);
    EXPECT_LT(std::fabs(test::mean(out, 24000)), 0.01 * test::rms(out, 24000));
}

TEST(Granular, GrainWindowStaysBetweenZeroAndAHalf) {
    // Shapes below 2/3 open from silence; above, the grain starts at its top.
    for (float shape : {0.0f, 0.2f, 0.33f, 0.5f, 0.7f, 1.0f}) {
        EXPECT_NEAR(grain_window(0.0f, shape), shape < 2.0f / 3.0f ? 0.0f : 0.5f, 1e-6f) << shape;
        for (float t = 0.0f; t <= 1.0f; t += 0.01f) {
            const float w = grain_window(t, shape);
            ASSERT_GE(w, 0.0f) << shape << " " << t;
            ASSERT_LE(w, 0.5f) << shape << " " << t;
        }
    }
}

// ---- swarm ------------------------------------------------------------------------------

TEST(Swarm, NoSpreadCollapsesTheSwarmOntoTheNote) {
    // HARM 0: every voice at the note; MORP 1: a continuous swarm.
    SwarmEngine engine;
    std::vector<float> aux;
    const auto out =
        test::render_engine(engine, test::engine_parameters(57.0f, 0.0f, 0.5f, 1.0f), 2000, &aux);
    const double f = note_frequency(57.0);
    expect_pitched(out, f, "saws");
    EXPECT_GT(test::tone_magnitude(aux, 4800, f), 0.1);
    EXPECT_LT(test::tone_magnitude(aux, 4800, 2.0 * f), 0.01 * test::tone_magnitude(aux, 4800, f));
}

TEST(Swarm, BurstsWaitForTheFirstEdgeThenStartTogether) {
    SwarmEngine engine;
    const auto p = test::engine_parameters(48.0f, 0.5f, 0.5f, 0.3f);
    // After init the burst phase is 1 and the rate 0: the first block wraps
    // each burst once (drawing a new target and a rate of 0); after that no
    // burst advances and nothing more is drawn.
    test::render_engine(engine, p, 1);
    reseed_random_for_tests(77);
    test::render_engine(engine, p, 50);
    EXPECT_EQ(Random::get_word(), 77u * 1664525u + 1013904223u);
    for (const SwarmVoice& v : engine.voices()) {
        EXPECT_EQ(v.burst_phase, 0.0f);
        EXPECT_EQ(v.burst_rate, 0.0f);
    }

    // A rising edge centres every grain and starts bursts at 16 x 0.8..1.
    test::render_engine(engine, p, 1, nullptr, TRIGGER_RISING_EDGE);
    for (const SwarmVoice& v : engine.voices()) {
        EXPECT_EQ(v.burst_phase, 0.5f);
        EXPECT_GE(v.burst_rate, 12.8f);
        EXPECT_LE(v.burst_rate, 16.0f);
    }
    // Later bursts slow down by 0.8..1 each.
    test::render_engine(engine, p, 2000, nullptr, TRIGGER_HIGH, TRIGGER_HIGH);
    for (const SwarmVoice& v : engine.voices()) EXPECT_LT(v.burst_rate, 12.8f);
}

TEST(Swarm, VoicesAtTheFrequencyLimitLeaveAuxSilent) {
    SwarmEngine engine;
    EngineParameters p = test::engine_parameters(120.0f, 0.0f, 0.5f, 1.0f);
    p.a0 = 55.0f / 8000.0f;
    std::vector<float> aux;
    const auto out = test::render_engine(engine, p, 400, &aux);
    EXPECT_GT(test::rms(out, 4800), 0.01);
    EXPECT_LT(test::rms(aux, 4800), 1e-4);
}

TEST(Swarm, FastInverseSqrtIsCloseToTheTrueValue) {
    for (float x : {0.25f, 0.5f, 1.0f, 2.0f, 3.7f}) {
        EXPECT_NEAR(fast_inverse_sqrt(x) * std::sqrt(x), 1.0f, 2e-3f) << x;
    }
}

// ---- noise ------------------------------------------------------------------------------

// The uniform values in [-1, 1) that the next `n` draws give.
std::vector<float> next_draws(std::uint32_t seed, std::size_t n) {
    reseed_random_for_tests(seed);
    std::vector<float> r(n);
    for (float& x : r) x = 2.0f * Random::get_float() - 1.0f;
    return r;
}

TEST(ClockedNoiseTest, FullRateIsWhiteNoiseOfTheDrawsAndSlowRatesHold) {
    const auto draws = next_draws(5, 240);

    // Clock 1 (after the first block's ramp): every sample is the fresh draw.
    ClockedNoise fast;
    std::vector<float> out(240);
    reseed_random_for_tests(5);
    for (std::size_t i = 0; i < out.size(); i += 24) fast.render(1.0f, false, &out[i], 24);
    for (std::size_t i = 24; i < out.size(); ++i) EXPECT_NEAR(out[i], draws[i], 1e-6f) << i;

    // A slow clock holds each value for many samples.
    ClockedNoise slow;
    reseed_random_for_tests(5);
    for (std::size_t i = 0; i < out.size(); i += 24) slow.render(0.001f, false, &out[i], 24);
    std::size_t held = 0;
    for (std::size_t i = 1; i < out.size(); ++i) held += out[i] == out[i - 1];
    EXPECT_GT(held, out.size() * 9 / 10);

    // A rising edge takes the first sample's draw at once.
    reseed_random_for_tests(5);
    slow.render(0.001f, true, out.data(), 24);
    for (std::size_t i = 2; i < 24; ++i) EXPECT_NEAR(out[i], draws[0], 1e-6f) << i;
}

TEST(Noise, ResonanceRingsTheBandPassAtTheNote) {
    // MORP 1: q 512; HARM 0.5 puts the second filter on the note too.
    NoiseEngine engine(24);
    std::vector<float> aux;
    test::render_engine(engine, test::engine_parameters(69.0f, 0.5f, 1.0f, 1.0f), 2000, &aux);
    const double f = note_frequency(69.0);
    const double ring = test::tone_magnitude(aux, 4800, f);
    EXPECT_GT(ring, 10.0 * test::tone_magnitude(aux, 4800, 1.5 * f));
    EXPECT_GT(ring, 10.0 * test::tone_magnitude(aux, 4800, 0.7 * f));
}

// ---- particles --------------------------------------------------------------------------

TEST(Particles, RisingEdgeFiresEveryParticleAtTheFirstSample) {
    // TIMB 0: a density of about 5e-6 per sample, so the edge's impulses stand alone.
    ParticleEngine engine(24);
    reseed_random_for_tests();
    std::vector<float> aux;
    test::render_engine(engine, test::engine_parameters(60.0f, 0.5f, 0.0f, 0.7f), 1, &aux,
                        TRIGGER_RISING_EDGE);
    EXPECT_EQ(aux[0], 6.0f);
    for (std::size_t i = 1; i < aux.size(); ++i) EXPECT_EQ(aux[i], 0.0f) << i;
}

TEST(Particles, WithoutSpreadTheyRingAtTheNote) {
    ParticleEngine engine(24);
    reseed_random_for_tests();
    const auto p = test::engine_parameters(60.0f, 0.0f, 0.0f, 1.0f);
    std::vector<float> out = test::render_engine(engine, p, 1, nullptr, TRIGGER_RISING_EDGE);
    const auto rest = test::render_engine(engine, p, 400);
    out.insert(out.end(), rest.begin(), rest.end());
    const double f = note_frequency(60.0);
    const double ring = test::tone_magnitude(out, 0, f);
    EXPECT_GT(ring, 10.0 * test::tone_magnitude(out, 0, 1.5 * f));
}

TEST(Particles, DenseImpulsesAtHighTimbre) {
    ParticleEngine engine(24);
    std::vector<float> aux;
    const auto out =
        test::render_engine(engine, test::engine_parameters(60.0f, 0.5f, 1.0f, 0.2f), 200, &aux);
    std::size_t impulses = 0;
    for (float x : aux) impulses += x > 0.0f;
    EXPECT_GT(impulses, 200u);  // about 0.02 per sample and particle
    EXPECT_GT(test::rms(out, 240), 1e-3);
}

}  // namespace
}  // namespace quill::treska
