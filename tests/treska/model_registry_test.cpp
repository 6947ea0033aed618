// The models of the registry beyond the first ones: each plays a finite,
// non-silent note at a few settings, and a copy continues exactly.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "signal.hpp"
#include "treska/utils/random.hpp"

namespace quill {
namespace {

// STR MCH, CHIP, GRAIN, ADDITV, SWARM, NOISE, PARTCL.
constexpr std::array<unsigned, 7> MODELS = {6, 7, 11, 12, 16, 17, 18};

// One point in the parameter space; the initialiser lists below depend on this field order.
struct Setting {
    float note, harmonics, timbre, morph;
};

TEST(VoiceModels, EachPlaysAFiniteAudibleNote) {
    const Setting settings[] = {
        {48.0f, 0.5f, 0.5f, 0.5f},
        {36.0f, 0.0f, 0.1f, 0.9f},
        {72.0f, 1.0f, 0.9f, 0.1f},
    };
    for (unsigned model : MODELS) {
        for (const Setting& s : settings) {
            // Restarts the shared random sequence, so a model that draws from it gets the same
            // numbers however many runs came before.
            treska::reseed_random_for_tests();
            Voice voice(24, 48000.0f);
            voice.init();
            Patch patch;
            patch.model = model;
            patch.note = s.note;
            patch.harmonics = s.harmonics;
            patch.timbre = s.timbre;
            patch.morph = s.morph;
            std::vector<float> aux;
            const auto out = test::render_held(voice, patch, 1.0f, 400, &aux);
            for (std::size_t i = 0; i < out.size(); ++i) {
                // Stops at the first bad sample, before a NaN or infinity can reach the level
                // checks. The shared index needs aux to be as long as out.
                ASSERT_TRUE(std::isfinite(out[i]) && std::isfinite(aux[i])) << "model " << model;
            }
            EXPECT_GT(test::rms(out, 0), 1e-3) << "model " << model << " note " << s.note;
            EXPECT_GT(test::rms(aux, 0), 1e-3) << "model " << model << " note " << s.note;
        }
    }
}

TEST(VoiceModels, CopyContinuesExactlyWhereTheOriginalIs) {
    Voice voice(24, 48000.0f);
    voice.init();
    for (unsigned model : MODELS) {
        // A plain pointer into the voice, which must outlive it.
        SynthEngine* engine = voice.engine_slot(model).engine;
        EngineParameters p = test::engine_parameters(55.0f, 0.8f, 0.7f, 0.3f);
        p.trigger = TRIGGER_RISING_EDGE;
        std::array<float, 24> a{}, b{}, a_aux{}, b_aux{};
        std::uint8_t flag = 0;
        // Ten blocks, a note start and nine held ones, move the engine away from its initial
        // state; otherwise a copy that merely started afresh could pass.
        for (int i = 0; i < 10; ++i) {
            engine->render(p, a.data(), 24, a_aux.data(), 24, flag);
            p.trigger = TRIGGER_HIGH;
        }
        auto copy = engine->clone_box();
        // Changed after cloning, so both engines must follow the new setting from the same
        // internal state.
        p.timbre = 0.2f;
        for (std::uint32_t i = 0; i < 5; ++i) {
            // The new note at block 2 checks that copied state also governs how a note starts, not
            // only how one continues.
            p.trigger = i == 2 ? TRIGGER_RISING_EDGE : TRIGGER_HIGH;
            // Both draw the same numbers from the shared random source.
            treska::reseed_random_for_tests(100 + i);
            engine->render(p, a.data(), 24, a_aux.data(), 24, flag);
            treska::reseed_random_for_tests(100 + i);
            copy->render(p, b.data(), 24, b_aux.data(), 24, flag);
            // Exact equality is intended: identical state, parameters and random numbers must give
            // identical samples, and a tolerance could hide a member left out of the copy.
            EXPECT_EQ(a, b) << "model " << model;
            EXPECT_EQ(a_aux, b_aux) << "model " << model;
        }
    }
}

}  // namespace
}  // namespace quill
