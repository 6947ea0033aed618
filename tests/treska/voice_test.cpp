/*
 * Drives a Voice block by block and checks both the sound it gives and the state it reports. Gate
 * and level go in with a patch; the gate reaches the engine as a trigger byte seven blocks later,
 * while the level sets the accent in the same block, and together they move the low-pass gate.
 * Each Voice gets init() before its first render. The last tests take engines out of a voice's
 * slots and render them directly, past the trigger delay, the low-pass gate and the slot gains.
 */
#include "treska/voice.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "signal.hpp"

namespace quill {
namespace {

using test::render_held;

// Samples per block, used for the buffers and for the Voice constructor alike, so the two agree.
// At 48000 Hz a block lasts 0.5 ms and 2000 blocks make one second.
constexpr std::size_t VOICE_BLOCK = 24;

// googletest builds a new fixture for each TEST_F, so each starts with a freshly initialised voice
// at 48000 Hz and no gate history.
struct VoiceFixture : ::testing::Test {
    explicit VoiceFixture(float rate = 48000.0f) : voice(VOICE_BLOCK, rate) { voice.init(); }

    // Renders one block with the given gate and level, returns out.
    std::array<float, VOICE_BLOCK> block(const Patch& patch, float trigger, float level) {
        voice.render(patch, trigger, level, out, aux);
        // The return is a copy, so a caller may keep it across later blocks; aux stays in the
        // member until the next render.
        return out;
    }

    Voice voice;
    std::array<float, VOICE_BLOCK> out{}, aux{};
};

// ---- pitch ----------------------------------------------------------------------

struct PitchCase {
    unsigned model;
    float harmonics, timbre, morph;
};

// Each patch is plain enough to cross zero upwards once per cycle, which lets counted crossings
// stand for the pitch. Running at three rates shows that the note is scaled by the sample rate.
TEST(VoicePitch, Note69PlaysAt440HzOnEveryBuiltModel) {
    const PitchCase cases[] = {
        {0, 0.5f, 0.4f, 0.5f},   // VA VCF: filtered square, no sub
        {1, 0.5f, 0.0f, 0.0f},   // PHS DST: plain cosine
        {8, 0.5f, 0.0f, 0.0f},   // VA: variable saw as a triangle
        {10, 0.3f, 0.0f, 0.5f},  // FM: unmodulated carrier
        {5, 0.0f, 0.0f, 0.5f},   // TERRAIN: small orbit on the first terrain
        {9, 0.5f, 0.0f, 0.5f},   // WSHAPE: unshaped slope, barely folded
        {13, 0.0f, 0.0f, 0.0f},  // WTABLE: the sine of the first wave
    };
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        for (const auto& c : cases) {
            Voice voice(VOICE_BLOCK, rate);
            voice.init();
            Patch patch;
            patch.model = c.model;
            patch.note = 69.0f;
            patch.harmonics = c.harmonics;
            patch.timbre = c.timbre;
            patch.morph = c.morph;
            const auto blocks = static_cast<std::size_t>(rate) / VOICE_BLOCK;  // one second
            const auto out = render_held(voice, patch, 1.0f, blocks);
            // The first quarter is skipped so that the trigger delay and the opening gate don't
            // disturb the count. The helper's result is in cycles per sample, hence the factor of
            // rate.
            const double hz = test::rising_crossing_frequency(out, out.size() / 4) * rate;
            // 0.2 Hz at 440 Hz is about 0.8 cent.
            EXPECT_NEAR(hz, 440.0, 0.2) << "model " << c.model << " at " << rate;
        }
    }
}

// HARM and MORP are swept because neither may colour the sound while TIMB is 0. Only the second
// half of the render is measured, and 1e-3 of the fundamental is 60 dB down.
TEST(VoicePitch, TwoOperatorFmWithoutTimbreIsAPureSineWithASubOctaveOnAux) {
    for (float harmonics : {0.0f, 0.5f, 1.0f}) {
        for (float morph : {0.0f, 0.5f, 1.0f}) {
            Voice voice(VOICE_BLOCK, 48000.0f);
            voice.init();
            Patch patch;
            patch.model = 10;
            patch.note = 69.0f;
            patch.harmonics = harmonics;
            patch.timbre = 0.0f;
            patch.morph = morph;
            std::vector<float> aux;
            const auto out = render_held(voice, patch, 1.0f, 2000, &aux);
            const std::size_t from = out.size() / 2;
            const double f = 440.0 / 48000.0;
            const double fundamental = test::tone_magnitude(out, from, f);
            EXPECT_GT(fundamental, 0.1);
            for (int k = 2; k <= 6; ++k) {
                EXPECT_LT(test::tone_magnitude(out, from, k * f), fundamental * 1e-3)
                    << "harmonic " << k << " HARM " << harmonics << " MORP " << morph;
            }
            // The octave below belongs to aux alone; the checks below ask the reverse of aux,
            // whose own f must be weak.
            EXPECT_LT(test::tone_magnitude(out, from, f / 2), fundamental * 1e-3);
            const double sub = test::tone_magnitude(aux, from, f / 2);
            EXPECT_GT(sub, 0.1);
            EXPECT_LT(test::tone_magnitude(aux, from, f), sub * 1e-3);
        }
    }
}

// ---- trigger delay and detection ---------------------------------------------------

struct TriggerCase {
    const char* name;
    std::vector<float> gate;              // per block
    // 1 marks the block where the delayed gate goes high, 4 the blocks where it stays high, 0 a
    // low gate.
    std::vector<std::uint8_t> expected;   // trigger byte per block
};

// Appends n copies of x to its own copy of v, so nested calls read from the inside out: three
// blocks at 1, one at 0, then eight at 1 give the 12 blocks of the retrigger case.
std::vector<float> repeat(std::vector<float> v, float x, std::size_t n) {
    v.insert(v.end(), n, x);
    return v;
}

// Output block b shows the gate of block b - 7. In the retrigger case the gate is low only in
// block 3, so bytes 7 to 11 read 1, 4, 4, 0, 1. A gate of 0.2 neither arms nor releases, whereas
// 0.05 releases: in the last case it begins at block 5 and shows as 0 at block 12.
TEST_F(VoiceFixture, TriggerReachesTheEngineSevenBlocksLateWithHysteresis) {
    const std::vector<std::uint8_t> seven_low(7, TRIGGER_LOW);
    auto join = [](std::vector<std::uint8_t> a, std::vector<std::uint8_t> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const TriggerCase cases[] = {
        {"rising gate", repeat({}, 1.0f, 11), join(seven_low, {1, 4, 4, 4})},
        {"retrigger after one low block",
         repeat(repeat(repeat({}, 1.0f, 3), 0.0f, 1), 1.0f, 8),
         join(seven_low, {1, 4, 4, 0, 1})},
        {"between the thresholds never arms", repeat({}, 0.2f, 10), std::vector<std::uint8_t>(10, 0)},
        {"between the thresholds keeps an armed gate",
         repeat(repeat(repeat({}, 1.0f, 2), 0.2f, 3), 0.05f, 8),
         join(seven_low, {1, 4, 4, 4, 4, 0})},
    };
    for (const auto& c : cases) {
        // A new voice per case keeps the delay line and the armed state of one case out of the
        // next.
        Voice v(VOICE_BLOCK, 48000.0f);
        v.init();
        ASSERT_EQ(c.gate.size(), c.expected.size()) << c.name;
        for (std::size_t b = 0; b < c.gate.size(); ++b) {
            v.render(Patch{}, c.gate[b], 0.0f, out, aux);
            EXPECT_EQ(v.last_parameters().trigger, c.expected[b]) << c.name << " block " << b;
        }
    }
}

// ---- low-pass gate --------------------------------------------------------------------

double rms(const std::array<float, VOICE_BLOCK>& x) {
    double s = 0.0;
    for (float v : x) s += v * v;
    return std::sqrt(s / VOICE_BLOCK);
}

TEST_F(VoiceFixture, GateIsSilentWithoutLevelOpensWithItAndDecaysAfter) {
    Patch patch;
    patch.model = 8;
    patch.note = 60.0f;
    // A gate with no level: the gate stays shut for the whole delay and after.
    for (int b = 0; b < 10; ++b) {
        const auto o = block(patch, 1.0f, 0.0f);
        for (float x : o) ASSERT_EQ(x, 0.0f) << "block " << b;
        EXPECT_EQ(voice.lpg_level(), 0.0f);
    }
    // The level rises towards the accent by 0.6 of the distance per block.
    block(patch, 1.0f, 1.0f);
    // The gate has been high for ten blocks, longer than the delay, so the level acts at once.
    // Level 1 gives accent 1: the first block reaches 0.6, the second 0.6 + 0.6 x 0.4 = 0.84.
    EXPECT_FLOAT_EQ(voice.lpg_level(), 0.6f);
    block(patch, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(voice.lpg_level(), 0.84f);
    for (int b = 0; b < 20; ++b) block(patch, 1.0f, 1.0f);
    EXPECT_GT(rms(block(patch, 1.0f, 1.0f)), 0.05);
    // Released: falls every block, never below 0, and dies away.
    float previous = voice.lpg_level();
    // 10000 blocks are five seconds. The trigger byte stays high for the first seven of them, and
    // the check on the previous level also accepts a block that holds still.
    for (int b = 0; b < 10000; ++b) {
        block(patch, 0.0f, 0.0f);
        ASSERT_LE(voice.lpg_level(), previous);
        ASSERT_GE(voice.lpg_level(), 0.0f);
        previous = voice.lpg_level();
    }
    EXPECT_LT(previous, 1e-4f);
    EXPECT_LT(rms(block(patch, 0.0f, 0.0f)), 1e-4);
}

TEST(VoiceGate, LongerDecayReleasesMoreSlowly) {
    // Counts the blocks from release until the level is at most 0.01. The cap ends the loop if the
    // gate never closes; the last check below then fails, because n equals the cap.
    auto blocks_to_fall = [](float decay, float colour) {
        Voice voice(VOICE_BLOCK, 48000.0f);
        voice.init();
        std::array<float, VOICE_BLOCK> out{}, aux{};
        Patch patch;
        patch.model = 10;
        patch.decay = decay;
        patch.lpg_colour = colour;
        // Seven of these blocks pass in the trigger delay, leaving 23 for the level to approach 1,
        // so the releases start from practically the same height.
        for (int b = 0; b < 30; ++b) voice.render(patch, 1.0f, 1.0f, out, aux);
        int n = 0;
        while (voice.lpg_level() > 0.01f && n < 100000) {
            voice.render(patch, 0.0f, 0.0f, out, aux);
            ++n;
        }
        return n;
    };
    const int short_release = blocks_to_fall(0.0f, 0.5f);
    const int mid_release = blocks_to_fall(0.5f, 0.5f);
    const int long_release = blocks_to_fall(1.0f, 0.5f);
    EXPECT_LT(short_release, mid_release);
    EXPECT_LT(mid_release, long_release);
    EXPECT_LT(long_release, 100000);
}

// The curve 1.3 x / (|x| + 0.3) is clamped to 0..1: 0.1 gives 0.13 / 0.4 = 0.325, 1 gives exactly
// 1, 4 gives about 1.21 and clamps to 1, and -1 clamps to 0. Accent is read after one block, so it
// has neither delay nor smoothing.
TEST_F(VoiceFixture, AccentFollowsTheLevelCurve) {
    for (float level : {0.1f, 0.5f, 1.0f, 4.0f, -1.0f}) {
        block(Patch{}, 1.0f, level);
        const float expected = std::fmin(std::fmax(1.3f * level / (std::fabs(level) + 0.3f), 0.0f), 1.0f);
        EXPECT_FLOAT_EQ(voice.last_parameters().accent, expected) << level;
    }
}

// ---- models -----------------------------------------------------------------------------

TEST_F(VoiceFixture, ModelChangesInTheSameBlockAndIsClamped) {
    Patch patch;
    EXPECT_EQ(voice.current_model(), 0u);
    // The gate stays low throughout, so a change of model doesn't wait for a trigger. The step
    // from 23 to 22 covers going down.
    for (unsigned m : {1u, 2u, 3u, 8u, 23u, 22u}) {
        patch.model = m;
        block(patch, 0.0f, 0.0f);
        EXPECT_EQ(voice.current_model(), m);
    }
    patch.model = 500;
    block(patch, 0.0f, 0.0f);
    EXPECT_EQ(voice.current_model(), 23u);
}

TEST_F(VoiceFixture, EngineSlotsFollowTheModelTable) {
    // Slot 24 lies just past the last model and is an end marker: no engine, and a flag of 2 that
    // no model uses.
    EXPECT_EQ(voice.engine_slot(24).already_enveloped, 2);
    EXPECT_EQ(voice.engine_slot(24).engine, nullptr);
    EXPECT_EQ(voice.engine_slot(2).engine, voice.engine_slot(4).engine);
    EXPECT_NE(voice.engine_slot(1).engine, voice.engine_slot(5).engine);
    const EngineSlot speech = voice.engine_slot(15);
    EXPECT_EQ(speech.out_gain, -0.7f);
    EXPECT_EQ(speech.aux_gain, 0.8f);
    EXPECT_EQ(voice.engine_slot(19).already_enveloped, 1);
    for (std::size_t m = 0; m < 24; ++m) EXPECT_NE(voice.engine_slot(m).engine, nullptr) << m;
}

TEST_F(VoiceFixture, SelfShapedModelsSkipTheGate) {
    Patch patch;
    patch.model = 21;
    // Twelve blocks outlast the trigger delay, so the engine has been triggered with full accent;
    // a level still at 0 shows that the low-pass gate was left alone, not that it was waiting.
    for (int b = 0; b < 12; ++b) block(patch, 1.0f, 1.0f);
    EXPECT_EQ(voice.lpg_level(), 0.0f);
}

TEST(VoiceEngines, CloneContinuesExactlyWhereTheOriginalIs) {
    Voice voice(VOICE_BLOCK, 48000.0f);
    voice.init();
    for (std::size_t model : {0u, 1u, 5u, 8u, 9u, 10u, 13u, 14u}) {
        SynthEngine* engine = voice.engine_slot(model).engine;
        EngineParameters p = test::engine_parameters(55.0f, 0.8f, 0.7f, 0.3f);
        std::array<float, VOICE_BLOCK> a{}, b{}, a_aux{}, b_aux{};
        std::uint8_t flag = 0;
        for (int i = 0; i < 10; ++i) engine->render(p, a.data(), VOICE_BLOCK, a_aux.data(), VOICE_BLOCK, flag);
        auto copy = engine->clone_box();
        // Changing TIMB after the copy makes both engines move away from the old value, so
        // anything the engine remembers of earlier parameters must have been cloned along with its
        // phases. The outputs are compared exactly, without tolerance.
        p.timbre = 0.2f;
        for (int i = 0; i < 5; ++i) {
            engine->render(p, a.data(), VOICE_BLOCK, a_aux.data(), VOICE_BLOCK, flag);
            copy->render(p, b.data(), VOICE_BLOCK, b_aux.data(), VOICE_BLOCK, flag);
            EXPECT_EQ(a, b) << "model " << model;
            EXPECT_EQ(a_aux, b_aux) << "model " << model;
        }
        EXPECT_EQ(flag, 0) << "model " << model;
    }
}

TEST(VoiceEngines, PhaseDistortionWithoutDepthIsACosineAndAConstantAux) {
    Voice voice(VOICE_BLOCK, 48000.0f);
    voice.init();
    SynthEngine* engine = voice.engine_slot(1).engine;
    const EngineParameters p = test::engine_parameters(69.0f, 0.7f, 0.0f, 0.0f);
    std::vector<float> out;
    std::array<float, VOICE_BLOCK> o{}, a{};
    std::uint8_t flag = 0;
    for (int i = 0; i < 400; ++i) {
        engine->render(p, o.data(), VOICE_BLOCK, a.data(), VOICE_BLOCK, flag);
        out.insert(out.end(), o.begin(), o.end());
        // This holds from the very first sample, as the engine is called without the voice's gate
        // or aux gain.
        for (float x : a) ASSERT_EQ(x, 1.0f);
    }
    const double f = 440.0 / 48000.0;
    const double fundamental = test::tone_magnitude(out, 4800, f);
    EXPECT_GT(fundamental, 0.4);
    EXPECT_LT(test::tone_magnitude(out, 4800, 2 * f), fundamental * 1e-3);
}

TEST(VoiceEngines, VirtualAnalogWithoutTimbreIsTheVariableSawAlone) {
    // TIMB 0 gives the sync oscillator no gain; MORP 0 makes the saw a
    // triangle at gain 0.5.
    Voice voice(VOICE_BLOCK, 48000.0f);
    voice.init();
    SynthEngine* engine = voice.engine_slot(8).engine;
    const EngineParameters p = test::engine_parameters(60.0f, 0.5f, 0.0f, 0.0f);
    std::array<float, VOICE_BLOCK> o{}, a{};
    std::uint8_t flag = 0;
    float peak = 0.0f;
    for (int i = 0; i < 200; ++i) {
        engine->render(p, o.data(), VOICE_BLOCK, a.data(), VOICE_BLOCK, flag);
        // The first 11 blocks are left out, so start-up values can't set the peak.
        if (i > 10) {
            for (float x : o) peak = std::fmax(peak, std::fabs(x));
        }
    }
    // 0.5 / 1.2 is about 0.417. At note 60 a period is some 183 samples, so the triangle moves by
    // about 0.009 per sample; a tip falling between two samples is missed by at most half that,
    // inside the tolerance.
    EXPECT_NEAR(peak, 0.5f / 1.2f, 0.01f);
}

}  // namespace
}  // namespace quill
