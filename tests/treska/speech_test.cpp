// The speech model: the word banks, word playback and the crossfade of the
// three synthesisers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "signal.hpp"
#include "treska/engine/speech_engine.hpp"
#include "treska/speech/lpc_speech_synth_controller.hpp"
#include "treska/speech/naive_speech_synth.hpp"
#include "treska/speech/sam_speech_synth.hpp"
#include "treska/utils/pitch.hpp"
#include "treska/utils/random.hpp"

namespace quill::treska {
namespace {

constexpr std::size_t SPEECH_BLOCK = 24;

struct BankShape {
    std::size_t bytes, words, frames;
};
constexpr std::array<BankShape, LPC_WORD_BANK_COUNT> BANK_SHAPES = {{
    {1233, 7, 229},
    {900, 11, 229},
    {1552, 26, 524},
    {2524, 26, 604},
    {4802, 22, 926},
}};

// HARM that selects word bank `bank` (the quantizer step bank + 1).
float bank_harmonics(int bank) {
    const float step = static_cast<float>(bank + 1);
    return ((step + 0.5f) / 1.65f + 2.0f) / 6.0f;
}

TEST(LpcWordBanks, DecodeToTheirWordsAndFrames) {
    std::vector<LpcFrame> frames(LPC_MAX_FRAMES);
    for (std::size_t b = 0; b < LPC_WORD_BANK_COUNT; ++b) {
        SCOPED_TRACE(testing::Message() << "bank " << b);
        const LpcWordBank& bank = LPC_WORD_BANKS[b];
        EXPECT_EQ(bank.size, BANK_SHAPES[b].bytes);
        EXPECT_EQ(LPC_WORD_BANK_WORDS[b].size(), BANK_SHAPES[b].words);
        std::array<std::size_t, LPC_MAX_WORDS + 1> starts{};
        const std::size_t words = decode_lpc_word_bank(bank, frames.data(), starts);
        ASSERT_EQ(words, BANK_SHAPES[b].words);
        EXPECT_EQ(starts[words], BANK_SHAPES[b].frames);
        for (std::size_t w = 0; w < words; ++w) {
            EXPECT_LT(starts[w], starts[w + 1]);
            // Every word ends in silence, so a held last frame is quiet.
            EXPECT_EQ(frames[starts[w + 1] - 1].energy, 0) << "word " << w;
        }
        // A held position stops one short of the bank's last frame.
        EXPECT_EQ(frames[starts[words] - 2].energy, 0);
    }
}

TEST(LpcWordBanks, TruncatedDataKeepsOnlyCompleteWords) {
    std::vector<LpcFrame> frames(LPC_MAX_FRAMES);
    std::array<std::size_t, LPC_MAX_WORDS + 1> starts{};
    const LpcWordBank& full = LPC_WORD_BANKS[0];
    ASSERT_EQ(decode_lpc_word_bank(full, frames.data(), starts), 7u);
    const std::size_t second_word_end = starts[2];
    // Cut inside the last word: six complete words remain.
    const LpcWordBank cut{full.data, full.size - 3};
    EXPECT_EQ(decode_lpc_word_bank(cut, frames.data(), starts), 6u);
    EXPECT_EQ(starts[2], second_word_end);
    EXPECT_EQ(decode_lpc_word_bank(LpcWordBank{full.data, 0}, frames.data(), starts), 0u);
    EXPECT_EQ(starts[0], 0u);
}

// Triggers word `w` of a bank through the engine and follows the playhead:
// it walks the word's frames one by one, each 25 ms, then holds the last.
// Returns the speech rendered until 75 ms after the word's last frame.
std::vector<float> speak_word(SpeechEngine& engine, int bank, std::size_t w) {
    const LpcSpeechSynthController& lpc = engine.lpc();
    auto p = test::engine_parameters(48.0f, bank_harmonics(bank), 0.5f, 0.0f);
    p.accent = 1.0f;
    // Load the bank, then aim at the middle of the word's share of MORP.
    std::array<float, SPEECH_BLOCK> out{}, aux{};
    std::uint8_t enveloped = 0;
    engine.render(p, out.data(), SPEECH_BLOCK, aux.data(), SPEECH_BLOCK, enveloped);
    const std::size_t words = lpc.num_words();
    p.morph = (static_cast<float>(w) + 0.5f) / static_cast<float>(words);
    const std::size_t start = lpc.word_start(w), end = lpc.word_start(w + 1) - 1;

    std::vector<float> speech;
    std::vector<std::int32_t> visited;
    p.trigger = TRIGGER_RISING_EDGE;
    const std::size_t frame_blocks = 48000 / 40 / SPEECH_BLOCK;  // 50 blocks per frame
    for (std::size_t b = 0; b < (end - start + 4) * frame_blocks; ++b) {
        engine.render(p, out.data(), SPEECH_BLOCK, aux.data(), SPEECH_BLOCK, enveloped);
        EXPECT_EQ(enveloped, 1);
        p.trigger = TRIGGER_HIGH;
        speech.insert(speech.end(), out.begin(), out.end());
        if (visited.empty() || visited.back() != lpc.playhead()) visited.push_back(lpc.playhead());
    }
    std::vector<std::int32_t> expected;
    for (std::size_t f = start + 1; f <= end; ++f) expected.push_back(static_cast<std::int32_t>(f));
    EXPECT_EQ(visited, expected) << "bank " << bank << " word " << w;
    return speech;
}

TEST(SpeechModel, EveryWordOfEveryBankPlaysItsFramesInOrder) {
    SpeechEngine engine(SPEECH_BLOCK);
    engine.init(48000.0f);
    for (int bank = 0; bank < static_cast<int>(LPC_WORD_BANK_COUNT); ++bank) {
        for (std::size_t w = 0; w < BANK_SHAPES[static_cast<std::size_t>(bank)].words; ++w) {
            const auto speech = speak_word(engine, bank, w);
            // Spoken, then silent once the last (silent) frame holds and the
            // filter has rung out.
            const std::size_t tail = 1200;
            std::vector<float> ending(speech.end() - static_cast<std::ptrdiff_t>(tail), speech.end());
            const double level = test::rms(speech, 0);
            EXPECT_GT(level, 0.01) << "bank " << bank << " word " << w;
            EXPECT_LT(test::rms(ending, 0), 0.02 * level) << "bank " << bank << " word " << w;
        }
    }
}

TEST(SpeechModel, MorphAtTheTopPlaysTheLastWord) {
    for (float morph : {0.99f, 1.0f}) {
        SpeechEngine engine(SPEECH_BLOCK);
        engine.init(48000.0f);
        auto p = test::engine_parameters(48.0f, bank_harmonics(0), 0.5f, morph);
        p.accent = 1.0f;
        std::array<float, SPEECH_BLOCK> out{}, aux{};
        std::uint8_t enveloped = 0;
        engine.render(p, out.data(), SPEECH_BLOCK, aux.data(), SPEECH_BLOCK, enveloped);
        EXPECT_EQ(engine.lpc().playhead(), -1);  // scanning until a trigger
        p.trigger = TRIGGER_RISING_EDGE;
        engine.render(p, out.data(), SPEECH_BLOCK, aux.data(), SPEECH_BLOCK, enveloped);
        EXPECT_EQ(engine.lpc().playhead(), static_cast<std::int32_t>(engine.lpc().word_start(6)) + 1);
    }
}

TEST(SpeechModel, HarmonicsChoosesTheSynthesiserAndTheEnvelope) {
    struct Case {
        float harmonics;
        std::uint8_t enveloped;
        int loaded_words;  // words of the bank in use, -1 for none
    };
    const Case cases[] = {
        {0.0f, 0, -1},                     // formant synthesiser
        {1.0f / 3.0f, 0, -1},              // LPC vowels
        {0.36f, 0, -1},                    // word mode, first step: vowels
        {bank_harmonics(0), 1, 7},
        {bank_harmonics(2), 1, 26},
        {1.0f, 1, 22},
    };
    for (const Case& c : cases) {
        SpeechEngine engine(SPEECH_BLOCK);
        engine.init(48000.0f);
        auto p = test::engine_parameters(48.0f, c.harmonics, 0.5f, 0.5f);
        p.trigger = TRIGGER_RISING_EDGE;
        p.accent = 1.0f;
        std::array<float, SPEECH_BLOCK> out{}, aux{};
        std::uint8_t enveloped = 0;
        engine.render(p, out.data(), SPEECH_BLOCK, aux.data(), SPEECH_BLOCK, enveloped);
        EXPECT_EQ(enveloped, c.enveloped) << "HARM " << c.harmonics;
        if (c.loaded_words >= 0) {
            EXPECT_EQ(engine.lpc().num_words(), static_cast<std::size_t>(c.loaded_words));
        }
    }
}

TEST(SpeechModel, CrossfadeEndsAreOneSynthesiserAlone) {
    // HARM 0: the formant synthesiser; HARM 1/3: the LPC vowels. Both are
    // rendered beside the engine from the same inputs.
    for (float harmonics : {0.0f, 1.0f / 3.0f}) {
        SpeechEngine engine(SPEECH_BLOCK);
        engine.init(48000.0f);
        NaiveSpeechSynth naive;
        naive.init(48000.0f);
        LpcSpeechSynthController lpc;
        lpc.init(48000.0f);
        auto p = test::engine_parameters(50.0f, harmonics, 0.3f, 0.6f);
        std::array<float, SPEECH_BLOCK> out{}, aux{}, expected_out{}, expected_aux{}, scratch{};
        std::uint8_t enveloped = 0;
        for (std::uint32_t b = 0; b < 200; ++b) {
            p.trigger = b == 10 ? TRIGGER_RISING_EDGE : TRIGGER_HIGH;
            reseed_random_for_tests(b);
            engine.render(p, out.data(), SPEECH_BLOCK, aux.data(), SPEECH_BLOCK, enveloped);
            reseed_random_for_tests(b);
            const float f0 = note_to_frequency(p.note, p.a0);
            const bool rising = p.trigger == TRIGGER_RISING_EDGE;
            if (harmonics == 0.0f) {
                naive.render(rising, f0, p.morph, p.timbre, expected_aux.data(),
                             expected_out.data(), scratch.data(), SPEECH_BLOCK);
            } else {
                lpc.render({false, rising, -1, f0, 0.0f, 0.0f, p.morph, p.timbre, 1.0f},
                           expected_aux.data(), expected_out.data(), SPEECH_BLOCK);
            }
            ASSERT_EQ(out, expected_out) << "HARM " << harmonics << " block " << b;
            ASSERT_EQ(aux, expected_aux) << "HARM " << harmonics << " block " << b;
        }
        EXPECT_GT(test::rms(std::vector<float>(out.begin(), out.end()), 0), 1e-4);
    }
}

TEST(SpeechModel, VowelTableTriggerPlaysOneShortSoundThenScansAgain) {
    LpcSpeechSynthController lpc;
    lpc.init(48000.0f);
    std::array<float, SPEECH_BLOCK> out{}, aux{};
    LpcControls c{false, true, -1, 0.01f, 0.0f, 0.0f, 0.25f, 0.5f, 1.0f};
    lpc.render(c, aux.data(), out.data(), SPEECH_BLOCK);
    // (7 x 0.01 + 3 x 0.5 + 0.25) x 8 = 14.56 -> 14 mod 10 = 4: sound 9, then scanning.
    EXPECT_EQ(lpc.playhead(), -1);
    c.trigger = false;
    for (int b = 0; b < 49; ++b) lpc.render(c, aux.data(), out.data(), SPEECH_BLOCK);
    EXPECT_EQ(lpc.playhead(), -1);
}

}  // namespace
}  // namespace quill::treska
