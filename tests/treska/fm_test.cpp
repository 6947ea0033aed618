// The six-operator FM models: patch unpacking, the built-in banks, the
// choice of bank by model and of patch by HARM, and the voice's sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "treska/engine2/six_op_engine.hpp"
#include "treska/fm/banks.hpp"
#include "treska/fm/dx_units.hpp"
#include "treska/fm/patch.hpp"
#include "treska/voice.hpp"

namespace quill {
namespace {

using namespace treska;

// Samples per render call, used both as the length of the output arrays and as the block size
// given to Voice.
constexpr std::size_t FM_BLOCK = 24;

// The name is a fixed ten characters with no terminator, so it is copied by range and keeps its
// padding spaces.
std::string name_of(const FmPatch& p) { return std::string(p.name.begin(), p.name.end()); }

// Unpacks one record straight from the raw bank, as a reference for what the engine holds. A
// fixed-size span built from a pointer does no bounds check, so the index must stay below
// FM_PATCHES_PER_BANK.
FmPatch bank_patch(std::size_t bank, std::size_t index) {
    return unpack_fm_patch(std::span<const std::uint8_t, FM_PACKED_PATCH_SIZE>(
        FM_BANKS[bank].data() + index * FM_PACKED_PATCH_SIZE, FM_PACKED_PATCH_SIZE));
}

// ---- unpacking ---------------------------------------------------------------------

struct UnpackCase {
    const char* what;
    // Position in the packed record. Operator blocks are 17 bytes long, so the one for op[5]
    // starts at 5 x 17 = 85.
    std::size_t offset;
    std::uint8_t byte;
    // Returning int widens the byte-sized fields, so a failure prints a number and not a
    // character.
    std::function<int(const FmPatch&)> field;
    int expected;
};

// Several cases share one byte to show how it is split. Byte 12 = 0x7D is 1111 101 in binary: the
// low three bits give rate scaling 5, the upper four give 15, which is held at detune 14.
TEST(FmPatchUnpack, FieldsMaskClampAndReorder) {
    const UnpackCase cases[] = {
        {"0x7F rate becomes 99", 0, 0x7F, [](auto& p) { return p.op[0].rate[0]; }, 99},
        {"bit 7 is masked", 5, 0x80 | 42, [](auto& p) { return p.op[0].level[1]; }, 42},
        {"break point", 8, 60, [](auto& p) { return p.op[0].break_point; }, 60},
        {"left depth", 9, 0x7F, [](auto& p) { return p.op[0].left_depth; }, 99},
        {"right depth", 10, 33, [](auto& p) { return p.op[0].right_depth; }, 33},
        {"left curve", 11, 0x0E, [](auto& p) { return p.op[0].left_curve; }, 2},
        {"right curve", 11, 0x0E, [](auto& p) { return p.op[0].right_curve; }, 3},
        {"rate scaling", 12, 0x7D, [](auto& p) { return p.op[0].rate_scaling; }, 5},
        {"detune 15 becomes 14", 12, 0x7D, [](auto& p) { return p.op[0].detune; }, 14},
        {"detune 7", 12, 7 << 3, [](auto& p) { return p.op[0].detune; }, 7},
        {"amplitude sensitivity", 13, 0x1E, [](auto& p) { return p.op[0].amp_mod_sensitivity; }, 2},
        {"velocity sensitivity", 13, 0x1E, [](auto& p) { return p.op[0].velocity_sensitivity; }, 7},
        {"output level", 14, 100, [](auto& p) { return p.op[0].level_out; }, 99},
        {"fixed mode", 15, 0x3F, [](auto& p) { return p.op[0].mode; }, 1},
        {"coarse", 15, 0x3F, [](auto& p) { return p.op[0].coarse; }, 31},
        {"fine", 16, 0xFF, [](auto& p) { return p.op[0].fine; }, 99},
        {"last operator block", 85 + 14, 77, [](auto& p) { return p.op[5].level_out; }, 77},
        {"last operator coarse", 85 + 15, 4 << 1, [](auto& p) { return p.op[5].coarse; }, 4},
        {"pitch rate 4", 105, 12, [](auto& p) { return p.pitch_rate[3]; }, 12},
        {"pitch level 1", 106, 0x7E, [](auto& p) { return p.pitch_level[0]; }, 99},
        {"algorithm", 110, 0xFF, [](auto& p) { return p.algorithm; }, 31},
        {"feedback", 111, 0x0D, [](auto& p) { return p.feedback; }, 5},
        {"phase reset", 111, 0x0D, [](auto& p) { return p.reset_phase; }, 1},
        {"byte 112 is the LFO rate", 112, 35, [](auto& p) { return p.lfo_rate; }, 35},
        {"byte 112 leaves the delay", 112, 35, [](auto& p) { return p.lfo_delay; }, 0},
        {"byte 113 is the LFO delay", 113, 44, [](auto& p) { return p.lfo_delay; }, 44},
        {"pitch depth", 114, 120, [](auto& p) { return p.lfo_pitch_depth; }, 99},
        {"amplitude depth", 115, 3, [](auto& p) { return p.lfo_amp_depth; }, 3},
        {"LFO restart", 116, 0x0D, [](auto& p) { return p.lfo_reset; }, 1},
        {"LFO waveform 6 becomes 5", 116, 0x0D, [](auto& p) { return p.lfo_waveform; }, 5},
        {"LFO waveform 7 becomes 5", 116, 0x0E, [](auto& p) { return p.lfo_waveform; }, 5},
        {"LFO waveform 4", 116, 0x08, [](auto& p) { return p.lfo_waveform; }, 4},
        {"pitch sensitivity", 116, 0xF0, [](auto& p) { return p.pitch_mod_sensitivity; }, 7},
        {"transpose held at 48", 117, 0x7F, [](auto& p) { return p.transpose; }, 48},
        {"transpose", 117, 24, [](auto& p) { return p.transpose; }, 24},
        {"name is masked", 118, 0x80 | 'Q', [](auto& p) { return p.name[0]; }, 'Q'},
        {"last name byte", 127, '~', [](auto& p) { return p.name[9]; }, '~'},
        {"last byte", 0, 0, [](auto& p) { return p.active; }, 63},
    };
    for (const auto& c : cases) {
        // Each case starts from an all-zero record with one byte set, so a field read from the
        // wrong offset comes out as 0 instead of the expected value.
        std::array<std::uint8_t, FM_PACKED_PATCH_SIZE> packed{};
        packed[c.offset] = c.byte;
        EXPECT_EQ(c.field(unpack_fm_patch(packed)), c.expected) << c.what;
    }
}

// ---- built-in banks ------------------------------------------------------------------

TEST(FmBanks, ThreeBanksOfValidNamedPatches) {
    const char* first[] = {"E.PIANO 1 ", "TUBE BELL ", "FM KICK   "};
    for (std::size_t b = 0; b < FM_BANK_COUNT; ++b) {
        // Checked on the raw bytes because unpacking masks bit 7 and would hide a bad value. The
        // assertion ends the test, as nothing read from such a bank would mean much.
        for (std::uint8_t byte : FM_BANKS[b]) ASSERT_LT(byte, 0x80) << "bank " << b;
        std::vector<std::string> names;
        for (std::size_t i = 0; i < FM_PATCHES_PER_BANK; ++i) {
            const std::uint8_t* packed = FM_BANKS[b].data() + i * FM_PACKED_PATCH_SIZE;
            // Also read raw: unpacking holds transpose at 48, so the unpacked field could never
            // show an excess.
            EXPECT_LE(packed[117], 48) << "bank " << b << " patch " << i;
            const FmPatch p = bank_patch(b, i);
            const std::string name = name_of(p);
            for (char ch : name) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << name;
            EXPECT_NE(name, std::string(10, ' '));
            names.push_back(name);
            // Every patch has a carrier that sounds and lets go at the end.
            bool sounds = false;
            for (const auto& op : p.op) sounds = sounds || (op.level_out > 0 && op.level[0] > 0);
            EXPECT_TRUE(sounds) << name;
        }
        // adjacent_find sees only neighbours, so the names are sorted first to bring duplicates
        // together.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "bank " << b;
        EXPECT_EQ(name_of(bank_patch(b, 0)), first[b]);
    }
}

// ---- engine: bank and patch choice -----------------------------------------------------

EngineParameters held(float harmonics, std::uint8_t trigger, float morph = 0.5f) {
    EngineParameters p;
    p.note = 60.0f;
    p.harmonics = harmonics;
    p.timbre = 0.5f;
    p.morph = morph;
    p.accent = 1.0f;
    p.a0 = 55.0f / 48000.0f;
    p.trigger = trigger;
    return p;
}

// Gives each test a fresh engine at 48 kHz with bank 1 loaded. The buffers keep the latest block,
// so a test can inspect it after calling block().
struct EngineFixture : ::testing::Test {
    EngineFixture() {
        engine.init(48000.0f);
        engine.load_fm_bank(FM_BANKS[1]);
    }
    // render takes the flag by reference; the copy here is dropped, and a test that needs its
    // final value calls render itself.
    void block(const EngineParameters& p) {
        std::uint8_t flag = 1;
        engine.render(p, out.data(), FM_BLOCK, aux.data(), FM_BLOCK, flag);
    }
    SixOpEngine engine;
    std::array<float, FM_BLOCK> out{}, aux{};
};

TEST_F(EngineFixture, HarmonicsChoosesThePatchOfTheLoadedBank) {
    struct Case {
        float harmonics;
        std::size_t index;
    };
    // HARM is stretched by 1.02 and split into 32 slots: 0.5 x 1.02 x 32 = 16.3 gives patch 16,
    // while 1.0 gives 32.6 and is held at 31.
    for (const Case c : {Case{0.0f, 0}, Case{0.5f, 16}, Case{1.0f, 31}, Case{0.25f, 8}}) {
        // A new engine per case keeps an earlier patch choice or sounding voice from influencing
        // the next one.
        SixOpEngine e;
        e.init(48000.0f);
        e.load_fm_bank(FM_BANKS[2]);
        std::uint8_t flag = 1;
        const EngineParameters p = held(c.harmonics, TRIGGER_RISING_EDGE);
        e.render(p, out.data(), FM_BLOCK, aux.data(), FM_BLOCK, flag);
        EXPECT_EQ(e.patch_index(), static_cast<std::int32_t>(c.index)) << c.harmonics;
        EXPECT_EQ(e.voice(e.active_voice()).patch(), bank_patch(2, c.index)) << c.harmonics;
    }
}

TEST_F(EngineFixture, TriggersAlternateVoicesAndANewPatchCostsOneSilentBlock) {
    // The index starts at 1 because a rising edge switches voices before playing, which puts the
    // first note on voice 0.
    EXPECT_EQ(engine.active_voice(), 1u);
    block(held(0.5f, TRIGGER_RISING_EDGE));
    EXPECT_EQ(engine.active_voice(), 0u);  // the first note plays voice 0
    EXPECT_TRUE(engine.voice(0).has_patch());
    EXPECT_FALSE(engine.voice(0).patch_changed());  // derived in this block
    for (float x : out) EXPECT_EQ(x, 0.0f);
    // Holding the trigger high starts no new note, so voice 0 keeps sounding. Twenty blocks are
    // 480 samples, or 10 ms, enough for the attack to be heard in the last block.
    for (int b = 0; b < 20; ++b) block(held(0.5f, TRIGGER_HIGH));
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.01f);
    EXPECT_EQ(out, aux);

    // The same patch again on the other voice, then back on voice 0: voice 0
    // already holds it and is not marked changed.
    block(held(0.5f, TRIGGER_RISING_EDGE));
    EXPECT_EQ(engine.active_voice(), 1u);
    block(held(0.5f, TRIGGER_RISING_EDGE));
    EXPECT_EQ(engine.active_voice(), 0u);
    EXPECT_FALSE(engine.voice(0).patch_changed());

    // A new patch marks the voice changed until its next render.
    EngineParameters p = held(0.0f, TRIGGER_RISING_EDGE);
    std::uint8_t flag = 1;
    engine.render(p, out.data(), FM_BLOCK, aux.data(), FM_BLOCK, flag);
    // The last note was on voice 0, so this edge goes to voice 1, and HARM 0 selects the first
    // patch of bank 1.
    EXPECT_EQ(engine.voice(1).patch(), bank_patch(1, 0));
    // It went in as 1 and must come back unchanged.
    EXPECT_EQ(flag, 1);
}

TEST_F(EngineFixture, LoadingABankClearsBothVoices) {
    // Two rising edges are needed because each one hands a patch to a single voice.
    block(held(0.5f, TRIGGER_RISING_EDGE));
    block(held(0.5f, TRIGGER_RISING_EDGE));
    // Without this precondition the checks after loading would also pass on voices that had never
    // held a patch.
    ASSERT_TRUE(engine.voice(0).has_patch() && engine.voice(1).has_patch());
    engine.load_fm_bank(FM_BANKS[0]);
    EXPECT_FALSE(engine.voice(0).has_patch());
    EXPECT_FALSE(engine.voice(1).has_patch());
    EXPECT_EQ(engine.patches()[5], bank_patch(0, 5));
}

TEST(FmVoiceModels, EachModelLoadsItsBankOnEverySwitch) {
    Voice voice(FM_BLOCK, 48000.0f);
    voice.init();
    // Models 2, 3 and 4 are all checked through this one engine. The cast to a reference throws if
    // the slot holds another type, which fails the test at once.
    auto& engine = dynamic_cast<SixOpEngine&>(*voice.engine_slot(2).engine);
    std::array<float, FM_BLOCK> out{}, aux{};
    Patch patch;
    auto play = [&](unsigned model, int blocks) {
        patch.model = model;
        // The trigger drops on every fourth block, so rising edges come at blocks 1, 5, 9 and so
        // on. A single block therefore has the trigger low and plays no note.
        for (int b = 0; b < blocks; ++b) voice.render(patch, b % 4 == 0 ? 0.0f : 1.0f, 1.0f, out, aux);
    };
    // Bank number is model - 2. Going back to model 2 at the end shows that its bank is loaded
    // again after the others replaced it.
    for (unsigned model : {2u, 3u, 4u, 2u}) {
        play(model, 1);
        EXPECT_EQ(engine.patches()[0], bank_patch(model - 2, 0)) << model;
        EXPECT_EQ(engine.patches()[31], bank_patch(model - 2, 31)) << model;
    }
    // Staying on a model keeps the voices' patches; another switch clears them.
    auto quiet = [&](unsigned model, int blocks) {
        patch.model = model;
        // With the trigger low no voice receives a patch, so has_patch() changes only if something
        // clears it.
        for (int b = 0; b < blocks; ++b) voice.render(patch, 0.0f, 0.0f, out, aux);
    };
    play(3, 1);
    // Forty blocks contain ten rising edges, which alternate between the voices and so fill both.
    play(3, 40);
    quiet(3, 10);
    EXPECT_TRUE(engine.voice(0).has_patch() && engine.voice(1).has_patch());
    // This switch has to be silent: a note played on the new model would give a voice a patch
    // again and mask the clearing.
    quiet(4, 1);
    EXPECT_FALSE(engine.voice(0).has_patch() || engine.voice(1).has_patch());
}

// ---- voice sound ----------------------------------------------------------------------

TEST(FmVoiceSound, EveryPatchDecaysToSilenceAfterTheNoteEnds) {
    // A low rate keeps this quick; envelope times follow the rate.
    const float rate = 16000.0f;
    for (unsigned model : {2u, 3u, 4u}) {
        for (std::size_t i = 0; i < FM_PATCHES_PER_BANK; ++i) {
            Voice voice(FM_BLOCK, rate);
            voice.init();
            Patch patch;
            patch.model = model;
            patch.note = 60.0f;
            // Aims at the middle of each patch's slot, undoing the 1.02 stretch, so rounding
            // cannot pick a neighbour. For i = 0 this is 0.5 / 32 / 1.02 = 0.0153.
            patch.harmonics = (static_cast<float>(i) + 0.5f) / 32.0f / 1.02f;
            patch.morph = 0.3f;  // the shortest release
            std::array<float, FM_BLOCK> out{}, aux{};
            float held_peak = 0.0f, tail_peak = 0.0f;
            // 200 blocks of 24 samples at 16 kHz hold the note for 0.3 s.
            for (int b = 0; b < 200; ++b) {
                voice.render(patch, 1.0f, 1.0f, out, aux);
                for (float x : out) held_peak = std::fmax(held_peak, std::fabs(x));
            }
            const int release_blocks = static_cast<int>(5.0f * rate / FM_BLOCK);
            for (int b = 0; b < release_blocks; ++b) {
                voice.render(patch, 0.0f, 0.0f, out, aux);
                // Five seconds make 3333 blocks, of which only the last 49, about 74 ms, count as
                // the tail.
                if (b > release_blocks - 50) {
                    for (float x : out) tail_peak = std::fmax(tail_peak, std::fabs(x));
                }
            }
            // Guards the tail check, which a patch that never sounded would pass trivially.
            EXPECT_GT(held_peak, 0.02f) << "model " << model << " patch " << i;
            EXPECT_LT(tail_peak, 1e-3f) << "model " << model << " patch " << i;
        }
    }
}

TEST(FmVoiceSound, MiddleMorphStillReleasesAFactoryNote) {
    // The factory setting: MORP at its centre, a note of four steps.
    for (unsigned model : {2u, 3u, 4u}) {
        Voice voice(FM_BLOCK, 48000.0f);
        voice.init();
        Patch patch;
        patch.model = model;
        patch.note = 60.0f;
        patch.harmonics = patch.timbre = patch.morph = 64.0f / 127.0f;
        std::array<float, FM_BLOCK> out{}, aux{};
        float peak = 0.0f, tail = 0.0f;
        // 1000 blocks at 48 kHz last half a second: the gate is open for the first 125 ms, and the
        // tail is the final 25 ms.
        for (int b = 0; b < 1000; ++b) {
            const float gate = b < 250 ? 1.0f : 0.0f;
            voice.render(patch, gate, gate, out, aux);
            for (float x : out) {
                EXPECT_LE(std::fabs(x), 1.0f);
                peak = std::fmax(peak, std::fabs(x));
                if (b >= 950) tail = std::fmax(tail, std::fabs(x));
            }
        }
        EXPECT_GT(peak, 0.05f) << model;
        // The limit is relative to the note's own peak because the release here is longer than in
        // the test above, and a fixed near-silence limit would ask too much of it.
        EXPECT_LT(tail, peak * 0.05f) << model;
    }
}

TEST(FmUnits, PowerApproximations) {
    EXPECT_EQ(fast_pow2(0.0f), 1.0f);  // MORP 0.5: attack multiplier 1
    EXPECT_EQ(fast_pow2(1.0f), 2.0f);
    EXPECT_NEAR(fast_pow2(-1.6f), 0.35f, 1e-6f);  // MORP 0.5: release multiplier
    // fast_pow2 is exact at whole numbers and a straight line between them: 2.5 gives 4 x 1.5 = 6,
    // where the true power is 5.66. Likewise -1.6 gives 0.25 x 1.4 = 0.35.
    EXPECT_FLOAT_EQ(fast_pow2(2.5f), 6.0f);
    EXPECT_EQ(fast_pow2(-200.0f), 0.0f);
    EXPECT_EQ(pow2_approx(0.0f), 1.0f);
    EXPECT_EQ(pow2_approx(3.0f), 8.0f);
    // pow2_approx bends the fraction with a quadratic, giving 1.41413 here against a true 1.41421.
    EXPECT_FLOAT_EQ(pow2_approx(0.5f), 1.0f + 0.5f * (0.6565f + 0.3435f * 0.5f));
    EXPECT_FLOAT_EQ(pow2_approx(-14.0f), 1.0f / 16384.0f);
    EXPECT_FLOAT_EQ(FM_COARSE_SEMITONES[0], -12.0f);
    // The coarse table holds semitones: ratio 3 is 12 x log2(3) = 19.02, and entry 0 stands for
    // ratio one half, an octave down.
    EXPECT_NEAR(FM_COARSE_SEMITONES[3], 19.0196f, 1e-4);
    EXPECT_NEAR(FM_VELOCITY_CURVE[2], 0.5f, 1e-6);
}

TEST(FmVoiceSound, OperatorFrequencies) {
    struct Case {
        const char* what;
        std::uint8_t mode, coarse, fine, detune;
        // The sign tells the two modes apart, which is why the tolerance below takes the absolute
        // value.
        float ratio;  // negative: a fixed frequency in Hz
    };
    // In fixed mode coarse is a power of ten, so 1 and 2 give 10 and 100 Hz. In ratio mode fine
    // adds hundredths: coarse 1 with fine 50 is 1.5. Detune 7 is the centre.
    const Case cases[] = {
        {"fixed 10 Hz", 1, 1, 0, 7, -10.0f},
        {"fixed 100 Hz", 1, 2, 0, 7, -100.0f},
        {"coarse 0 is half", 0, 0, 0, 7, 0.5f},
        {"coarse 1 fine 50", 0, 1, 50, 7, 1.5f},
        {"coarse 3", 0, 3, 0, 7, 3.0f},
        {"detune up", 0, 2, 0, 14, 2.0f * std::exp2(7 * 0.015f / 12.0f)},
    };
    for (const auto& c : cases) {
        // Starts from a complete built-in patch and alters one operator, so the remaining fields
        // stay plausible.
        FmPatch patch = bank_patch(0, 0);
        patch.op[2].mode = c.mode;
        patch.op[2].coarse = c.coarse;
        patch.op[2].fine = c.fine;
        patch.op[2].detune = c.detune;
        FmVoice voice;
        voice.init(48000.0f);
        voice.set_patch(patch);
        std::array<float, FM_BLOCK> bus{};
        // set_patch alone does not compute the ratios; they are derived in the first render, so
        // operator_ratio is read after it.
        voice.render(bus);  // derives the patch
        // The 0.2 % tolerance is tight enough to see detune, which at its top setting shifts the
        // ratio by about 0.6 %.
        EXPECT_NEAR(voice.operator_ratio(2), c.ratio, std::fabs(c.ratio) * 0.002f) << c.what;
    }
}

}  // namespace
}  // namespace quill
