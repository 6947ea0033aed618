// Every model over extreme controls, notes and rates, with the gate opening
// and closing and out-of-range patch values: the output stays finite and
// bounded.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "treska/voice.hpp"

namespace quill {
namespace {

constexpr std::size_t SWEEP_BLOCK = 24;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

struct Controls {
    float harmonics, timbre, morph, decay, colour;
};

const std::vector<Controls>& control_cases() {
    static const std::vector<Controls> cases = [] {
        std::vector<Controls> v;
        for (float h : {0.0f, 1.0f})
            for (float t : {0.0f, 1.0f})
                for (float m : {0.0f, 1.0f}) v.push_back({h, t, m, 0.0f, 1.0f});
        v.push_back({0.5f, 0.5f, 0.5f, 1.0f, 0.0f});
        v.push_back({0.375f, 0.99f, 0.74f, 0.5f, 0.5f});
        v.push_back({-1.0f, 2.0f, -3.0f, 5.0f, -2.0f});
        v.push_back({NaN, NaN, NaN, NaN, NaN});
        return v;
    }();
    return cases;
}

// The largest sample a model may give over the sweep. The limiter's level
// rises by 0.05 per sample, so channels with a negative gain can overshoot
// while it catches up with a sudden loud input.
float peak_ceiling(unsigned model) {
    switch (model) {
    case 15: return 8.0f;   // SPEECH: the formant excitation starts at a level of rate / 12000
    case 17: return 64.0f;  // NOISE: the filters' input gain grows as the note falls
    case 18: return 32.0f;  // PARTCL: aux is the raw impulses (6 at an edge); sparse clicks are loud
    case 20: return 16.0f;  // MODAL: aux low-passes the strikes; at low notes quick retriggers stack up
    case 21: return 3.0f;   // BD: the overdrive's make-up gain reaches 2.8 at the neutral drive
    case 22: return 3.0f;   // SD: the noise envelope starts at 2 and the band-pass rings
    case 23: return 8.0f;   // HH: envelope up to 2, then the output high-pass overshoots
    default: return 2.0f;
    }
}

TEST(VoiceSweep, EveryModelStaysFiniteAndBounded) {
    const float rates[] = {8000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};
    const float notes[] = {-119.0f, -24.0f, 0.0f, 48.0f, 69.0f, 100.0f, 120.0f, 1e9f, NaN};
    const float levels[] = {1.0f, 0.3f, 0.0f, 8.0f};
    for (float rate : rates) {
        Voice voice(SWEEP_BLOCK, rate);
        voice.init();
        std::array<float, SWEEP_BLOCK> out{}, aux{};
        for (unsigned model = 0; model < SYNTH_MODEL_COUNT; ++model) {
            float peak = 0.0f;
            for (float note : notes) {
                for (const Controls& c : control_cases()) {
                    const Patch patch{model, note, c.harmonics, c.timbre, c.morph, c.decay, c.colour};
                    for (std::size_t b = 0; b < 8; ++b) {
                        const float level = levels[b % 4];
                        voice.render(patch, level > 0.0f ? 1.0f : 0.0f, level, out, aux);
                        for (std::size_t i = 0; i < SWEEP_BLOCK; ++i) {
                            ASSERT_TRUE(std::isfinite(out[i]) && std::isfinite(aux[i]))
                                << "model " << model << " rate " << rate << " note " << note;
                            peak = std::fmax(peak, std::fmax(std::fabs(out[i]), std::fabs(aux[i])));
                        }
                    }
                }
            }
            EXPECT_LE(peak, peak_ceiling(model)) << "model " << model << " rate " << rate;
        }
    }
}

}  // namespace
}  // namespace quill
