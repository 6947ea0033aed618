// The chord bank, the arpeggiator, the chip oscillators and the CHIP model.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "signal.hpp"
#include "treska/chords/chord_bank.hpp"
#include "treska/engine2/arpeggiator.hpp"
#include "treska/engine2/chiptune_engine.hpp"
#include "treska/oscillator/chip_triangle_oscillator.hpp"
#include "treska/oscillator/sync_square_oscillator.hpp"
#include "treska/utils/random.hpp"

namespace quill::treska {
namespace {

// ---- chord bank ---------------------------------------------------------------------

TEST(ChordBank, IntervalTableRows) {
    ASSERT_EQ(CHORD_INTERVALS.size(), 11u);
    const std::array<float, 4> six_nine = {0.0f, 2.0f, 9.0f, 16.0f};
    const std::array<float, 4> major = {0.0f, 4.0f, 7.0f, 12.0f};
    EXPECT_EQ(CHORD_INTERVALS[7], six_nine);
    EXPECT_EQ(CHORD_INTERVALS[10], major);
    // Each chord starts at its root, so the ratio of its first note is 1 whatever chord is
    // selected.
    for (const auto& chord : CHORD_INTERVALS) EXPECT_EQ(chord[0], 0.0f);
}

TEST(ChordBank, RatiosFollowTheIntervalsAndFoldIntoOneOctaveWhenSorted) {
    ChordBank bank;
    bank.init();
    // Chord 0 is not quite pure: its second note lies about 0.008 semitones above the root and its
    // third about 0.012 below the octave.
    const std::array<float, 4> octave = {1.0f, 1.0004513f, 1.9986467f, 2.0f};
    const std::array<float, 4> fifth = {1.0f, 1.4989834f, 1.4983071f, 2.0f};
    for (std::size_t j = 0; j < 4; ++j) {
        EXPECT_FLOAT_EQ(bank.ratios[0][j], octave[j]) << j;
        EXPECT_FLOAT_EQ(bank.ratios[1][j], fifth[j]) << j;
    }
    EXPECT_EQ(bank.note_counts, CHORD_NOTE_COUNTS);

    // Minor ninth voicing (0, 3, 10, 14): the ninth folds below the third.
    bank.select(5.5f / (11.0f * 1.02f));
    // The value selected above scales back to 5.5 (11 x 1.02 = 11.22), midway between two
    // boundaries, so the hysteresis of 0.075 cannot tip it to a neighbour.
    ASSERT_EQ(bank.current(), 5);
    bank.sort_current();
    // The 14 semitones of the ninth come down by 12 to 2, which turns the order 0, 3, 10, 14 into
    // 0, 2, 3, 10.
    const std::array<float, 4> sorted = {1.0f, std::pow(2.0f, 2.0f / 12.0f),
                                         std::pow(2.0f, 3.0f / 12.0f),
                                         std::pow(2.0f, 10.0f / 12.0f)};
    for (std::size_t j = 0; j < 4; ++j) EXPECT_NEAR(bank.sorted_ratios[j], sorted[j], 1e-3f) << j;
}

TEST(ChordBank, HarmonicsPickTheChordWithHysteresis) {
    struct Case {
        float harmonics;
        std::int32_t chord;
    };
    // One bank walked through in order. The chord is trunc(11.22 HARM -+ 0.075):
    // the boundary above chord 5 lies at 6.075 going up and 5.925 going down.
    const Case cases[] = {
        {0.0f, 0},  {1.0f, 10}, {0.5f, 5},
        {6.05f / 11.22f, 5}, {6.1f / 11.22f, 6},
        {5.95f / 11.22f, 6}, {5.9f / 11.22f, 5},
    };
    ChordBank bank;
    bank.init();
    // The order of the cases matters, as the bank remembers its last chord: 5.95 gives 6 only
    // because 6 was held before (5.95 + 0.075 = 6.025), while 6.05 stays at 5 (6.05 - 0.075 =
    // 5.975). HARM 1 would reach 11 (11.22 - 0.075 = 11.145) and is held to the last chord, 10.
    for (const Case& c : cases) EXPECT_EQ(bank.select(c.harmonics), c.chord) << c.harmonics;
}

// ---- arpeggiator --------------------------------------------------------------------

struct ArpCase {
    const char* name;
    ArpeggiatorMode mode;
    // In octaves; the octave stays below it, from 0 to range - 1.
    std::int32_t range;
    // Passed to every clock; 0 is allowed and leaves the position as it is.
    std::int32_t notes;
    std::vector<std::pair<std::int32_t, std::int32_t>> steps;  // (note, octave) after each clock
};

TEST(Arpeggiator, WalksTheChordInTheOrderOfItsMode) {
    using M = ArpeggiatorMode;
    // The steps leave out the starting position, note 0 of octave 0. Up therefore begins with note
    // 1, and down wraps at once to the top note of the top octave. Up-down does not repeat its
    // ends: two notes over two octaves are four positions, and the walk comes back to the start
    // after 2 x (4 - 1) = 6 clocks.
    const ArpCase cases[] = {
        {"up, one octave", M::Up, 1, 3, {{1, 0}, {2, 0}, {0, 0}, {1, 0}}},
        {"up, two octaves", M::Up, 2, 3, {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 0}}},
        {"up, one note over four octaves", M::Up, 4, 1, {{0, 1}, {0, 2}, {0, 3}, {0, 0}}},
        {"down, one octave", M::Down, 1, 4, {{3, 0}, {2, 0}, {1, 0}, {0, 0}, {3, 0}}},
        {"down, two octaves", M::Down, 2, 2, {{1, 1}, {0, 1}, {1, 0}, {0, 0}, {1, 1}}},
        {"up-down, two notes", M::UpDown, 1, 2, {{1, 0}, {0, 0}, {1, 0}, {0, 0}}},
        {"up-down, three notes", M::UpDown, 1, 3, {{1, 0}, {2, 0}, {1, 0}, {0, 0}, {1, 0}, {2, 0}}},
        {"up-down, two notes over two octaves", M::UpDown, 2, 2,
         {{1, 0}, {0, 1}, {1, 1}, {0, 1}, {1, 0}, {0, 0}, {1, 0}}},
        {"up-down, one note over two octaves", M::UpDown, 2, 1, {{0, 1}, {0, 0}, {0, 1}}},
        {"one note, one octave stays", M::Random, 1, 1, {{0, 0}, {0, 0}}},
        {"no notes changes nothing", M::Up, 2, 0, {{0, 0}, {0, 0}}},
    };
    for (const ArpCase& c : cases) {
        // A new arpeggiator for each case, since position and direction carry over from clock to
        // clock.
        Arpeggiator arp;
        arp.set_mode(c.mode);
        arp.set_range(c.range);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            arp.clock(c.notes);
            EXPECT_EQ(arp.note(), c.steps[i].first) << c.name << ", clock " << i;
            EXPECT_EQ(arp.octave(), c.steps[i].second) << c.name << ", clock " << i;
        }
    }
}

TEST(Arpeggiator, RandomModeAlwaysMovesAndStaysInRange) {
    reseed_random_for_tests();
    for (std::int32_t range : {1, 2, 4}) {
        for (std::int32_t notes : {1, 2, 3, 4}) {
            // With a single position there is nowhere to move, so the check for a changed position
            // could not hold; the table above covers this case.
            if (range == 1 && notes == 1) continue;
            Arpeggiator arp;
            arp.set_mode(ArpeggiatorMode::Random);
            arp.set_range(range);
            std::set<std::pair<std::int32_t, std::int32_t>> seen;
            for (int i = 0; i < 400; ++i) {
                const auto before = std::make_pair(arp.note(), arp.octave());
                arp.clock(notes);
                const auto after = std::make_pair(arp.note(), arp.octave());
                ASSERT_NE(after, before) << range << " octaves, " << notes << " notes";
                ASSERT_GE(after.first, 0);
                ASSERT_LT(after.first, notes);
                ASSERT_GE(after.second, 0);
                ASSERT_LT(after.second, range);
                seen.insert(after);
            }
            // Every position must have come up, not just legal ones. The largest case has 4 x 4 =
            // 16 positions, so 400 clocks leave about 25 visits for each.
            EXPECT_EQ(seen.size(), static_cast<std::size_t>(range * notes));
        }
    }
}

// ---- oscillators --------------------------------------------------------------------

TEST(SyncSquare, SlaveRatioFollowsTheDuty) {
    // The expected ratios follow 0.51 + 0.98 x duty up to one half and 1 + 16 x (duty - 0.5)^2
    // above it, and both give 1 at one half. A duty of 0.7 gives 1 + 16 x 0.04 = 1.64.
    const std::pair<float, float> cases[] = {
        {0.0f, 0.51f}, {0.4975f, 0.99755f}, {0.5f, 1.0f}, {0.7f, 1.64f}, {0.995f, 4.9204f}};
    for (auto [duty, ratio] : cases) EXPECT_NEAR(sync_square_ratio(duty), ratio, 1e-5f) << duty;
}

TEST(SyncSquare, EvenDutyIsASquareAtTheFrequency) {
    SyncSquareOscillator square;
    std::vector<float> out(48000);
    // The length must be a multiple of 24, here 2000 blocks, or the last block would write past
    // the end.
    for (std::size_t i = 0; i < out.size(); i += 24) square.render(0.01f, 0.5f, &out[i], 24);
    EXPECT_NEAR(test::rising_crossing_frequency(out, 1000), 0.01, 1e-5);
    EXPECT_NEAR(test::mean(out, 1000), 0.0, 0.01);
    // A square with equal halves has no even harmonics, so the tone at twice the frequency must be
    // nearly absent; an uneven duty would bring it out.
    EXPECT_LT(test::tone_magnitude(out, 1000, 0.02), 0.01 * test::tone_magnitude(out, 1000, 0.01));
}

// Fraction of samples sitting exactly on one of the 16 levels of the stepped
// wave, and how many different levels were met.
std::pair<double, std::size_t> stepped_levels(float frequency) {
    ChipTriangleOscillator triangle;
    std::vector<float> out(24 * 400);
    for (std::size_t i = 0; i < out.size(); i += 24) triangle.render(frequency, &out[i], 24);
    std::size_t on_level = 0;
    std::set<int> levels;
    // The first 100 blocks are left out, so the start of the oscillator does not count.
    for (std::size_t i = 2400; i < out.size(); ++i) {
        // Maps -1 to 1 onto 0 to 15, so that each of the 16 levels falls on a whole number.
        const float level = (out[i] + 1.0f) * 7.5f;
        const float nearest = std::round(level);
        if (std::fabs(level - nearest) < 1e-4f) {
            ++on_level;
            levels.insert(static_cast<int>(nearest));
        }
    }
    return {static_cast<double>(on_level) / static_cast<double>(out.size() - 2400), levels.size()};
}

TEST(ChipTriangle, LowNotesAreSteppedAndHighNotesSmooth) {
    // A cycle of 128 samples leaves four for each of the 16 levels on the way up and down, enough
    // to rest on them. At 16 samples a cycle there is not even one for each.
    const auto [low_fraction, low_levels] = stepped_levels(1.0f / 128.0f);
    EXPECT_GT(low_fraction, 0.4);
    EXPECT_EQ(low_levels, 16u);
    const auto [high_fraction, high_levels] = stepped_levels(1.0f / 16.0f);
    EXPECT_LT(high_fraction, 0.1);
}

// ---- the CHIP model -------------------------------------------------------------

TEST(Chiptune, TimbrePicksDirectionAndOctaveRange) {
    using M = ArpeggiatorMode;
    // Step b takes mode b / 3 and the range 1, 2 or 4 by b % 3: step 7 is up-down over two
    // octaves.
    const std::array<std::pair<M, std::int32_t>, 12> expected = {{
        {M::Up, 1}, {M::Up, 2}, {M::Up, 4},
        {M::Down, 1}, {M::Down, 2}, {M::Down, 4},
        {M::UpDown, 1}, {M::UpDown, 2}, {M::UpDown, 4},
        {M::Random, 1}, {M::Random, 2}, {M::Random, 4},
    }};
    for (std::size_t b = 0; b < expected.size(); ++b) {
        // A new engine for each step, so that no mode or range left from the step before can pass
        // for the right one.
        ChiptuneEngine chip;
        // The middle of each twelfth, away from the boundaries where rounding could pick the
        // neighbour: step 7 uses 7.5 / 12 = 0.625.
        const float timbre = (static_cast<float>(b) + 0.5f) / 12.0f;
        test::render_engine(chip, test::engine_parameters(48.0f, 1.0f, timbre, 0.5f), 1, nullptr,
                            TRIGGER_RISING_EDGE);
        EXPECT_EQ(chip.arpeggiator().mode(), expected[b].first) << "step " << b;
        EXPECT_EQ(chip.arpeggiator().range(), expected[b].second) << "step " << b;
    }
}

TEST(Chiptune, EachRisingEdgePlaysTheNextNoteOfTheChord) {
    // HARM 1: major triad (0, 4, 7 of 0, 4, 7, 12); TIMB 0: up over one
    // octave; MORP 0.5025: duty 0.5, a plain square at the note.
    ChiptuneEngine chip;
    const EngineParameters p = test::engine_parameters(57.0f, 1.0f, 0.0f, 0.5025f);
    // Note 57 is the A at 220 Hz; frequencies here are in cycles per sample at 48 kHz.
    const double f = 220.0 / 48000.0;
    // The first edge already moves on from the root, so the third is heard first (about 277.2 Hz),
    // then the fifth, then the root and the third again.
    const double expected[] = {f * std::pow(2.0, 4.0 / 12.0), f * std::pow(2.0, 7.0 / 12.0), f,
                               f * std::pow(2.0, 4.0 / 12.0)};
    // The same engine serves all four rounds, because the place in the chord must survive from one
    // edge to the next.
    for (double frequency : expected) {
        std::vector<float> aux;
        const auto out =
            test::render_engine(chip, p, 200, &aux, TRIGGER_RISING_EDGE, TRIGGER_HIGH);
        EXPECT_NEAR(test::rising_crossing_frequency(out, 240), frequency, frequency * 2e-3);
        // The triangle stays an octave below the root.
        EXPECT_NEAR(test::rising_crossing_frequency(aux, 240), f / 2, f * 2e-3);
    }
}

TEST(Chiptune, ShapesItsOwnEnvelopeOnceTheVoiceSetsTheDecay) {
    ChiptuneEngine chip;
    std::array<float, 24> out{}, aux{};
    EngineParameters p = test::engine_parameters(60.0f, 0.0f, 0.0f, 0.3f);
    // Starts at 0, so the 1 expected below can only have been written by render.
    std::uint8_t flag = 0;
    p.trigger = TRIGGER_RISING_EDGE;
    chip.render(p, out.data(), 24, aux.data(), 24, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(chip.envelope(), 1.0f);  // off until the voice writes a decay

    // A decay of 0.05 is the slowest; the envelope falls by a constant
    // factor per sample that grows with the decay.
    float previous_level = 1.0f;
    for (float decay : {0.05f, 0.2f, 0.5f}) {
        chip.set_decay(decay);
        // The edge brings the envelope back to full, so each decay is measured over the same time
        // from the same level.
        p.trigger = TRIGGER_RISING_EDGE;
        chip.render(p, out.data(), 24, aux.data(), 24, flag);
        // Only the first block carries the edge; repeating it would restart the envelope in every
        // block.
        p.trigger = TRIGGER_HIGH;
        // Counts from 1 because the block with the edge is the first of the 2000, which together
        // make 48000 samples.
        for (int b = 1; b < 2000; ++b) chip.render(p, out.data(), 24, aux.data(), 24, flag);
        EXPECT_LT(chip.envelope(), previous_level) << decay;
        previous_level = chip.envelope();
    }
    // 48000 samples at 0.05: (1 - 0.1 x 2^(3/12) / 48000)^48000.
    chip.set_decay(0.05f);
    p.trigger = TRIGGER_RISING_EDGE;
    chip.render(p, out.data(), 24, aux.data(), 24, flag);
    p.trigger = TRIGGER_HIGH;
    for (int b = 1; b < 2000; ++b) chip.render(p, out.data(), 24, aux.data(), 24, flag);
    // For so many samples the power is close to e^-(0.1 x 2^(3/12)) = e^-0.119, about 0.888.
    EXPECT_NEAR(chip.envelope(), std::exp(-0.1 * std::pow(2.0, 0.25)), 5e-3);
}

TEST(Chiptune, VoiceBypassesItsGate) {
    Voice voice(24, 48000.0f);
    voice.init();
    Patch patch;
    patch.model = 7;
    const auto out = test::render_held(voice, patch, 1.0f, 100);
    // The gate's level stays at 0 while the output below is clearly audible, so the sound cannot
    // have passed through the gate.
    EXPECT_EQ(voice.lpg_level(), 0.0f);
    EXPECT_GT(test::rms(out, 24 * 10), 0.05);
}

}  // namespace
}  // namespace quill::treska
