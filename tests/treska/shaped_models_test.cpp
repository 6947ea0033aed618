// Waveshaping, wavetable, wave terrain and chord models: their tables' fixed
// rows and the behaviour of the engines at the edges of their controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "signal.hpp"
#include "treska/chords/chord_bank.hpp"
#include "treska/engine/chord_engine.hpp"
#include "treska/engine/wave_bank.hpp"
#include "treska/engine/waveshaper_tables.hpp"
#include "treska/engine/waveshaping_engine.hpp"
#include "treska/engine/wavetable_engine.hpp"
#include "treska/engine2/wave_terrain_engine.hpp"
#include "treska/voice.hpp"

namespace quill {
namespace {

using namespace treska;

// Used both for the bare engines and for the Voice built in the wavetable test, so buffers of this
// size fit either.
constexpr std::size_t SHAPED_BLOCK = 24;

using test::engine_parameters;

// Renders `blocks` blocks of an engine; returns out (and aux when asked).
std::vector<float> render(SynthEngine& engine, const EngineParameters& p, std::size_t blocks,
                          std::vector<float>* aux_out = nullptr) {
    std::vector<float> out;
    std::array<float, SHAPED_BLOCK> o{}, a{};
    std::uint8_t flag = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        engine.render(p, o.data(), SHAPED_BLOCK, a.data(), SHAPED_BLOCK, flag);
        // These engines do not shape their own amplitude, so the flag that a self-enveloped model
        // raises must still be 0 after the block.
        EXPECT_EQ(flag, 0);
        out.insert(out.end(), o.begin(), o.end());
        if (aux_out) aux_out->insert(aux_out->end(), a.begin(), a.end());
    }
    return out;
}

// ---- tables -------------------------------------------------------------------------

TEST(ShaperTables, FixedRowsAndSymmetry) {
    // Rows sample the upper half of a 257-entry curve in steps of 8: r = 0 reads the centre, index
    // 128, and r = 16 reads the end, index 256. The lower half is covered by the mirror check
    // below.
    const int curve0[] = {0, 12127, 13892, 14720, 15230, 15597, 15890, 16145, 16384,
                          16622, 16877, 17170, 17537, 18047, 18875, 20640, 32767};
    const int curve1[] = {0, 5271, 7538, 9342, 10922, 12374, 13748, 15076, 16384,
                          17691, 19019, 20393, 21845, 23425, 25229, 27496, 32767};
    const int curve3[] = {0, 627, 2454, 5324, 8990, 13136, 17404, 21428, 24861,
                          27407, 28846, 29056, 28018, 22039, 11327, 2752, 0};
    for (std::size_t r = 0; r < 17; ++r) {
        EXPECT_EQ(WAVESHAPER_BANK[0][128 + 8 * r], curve0[r]) << r;
        EXPECT_EQ(WAVESHAPER_BANK[1][128 + 8 * r], curve1[r]) << r;
        EXPECT_EQ(WAVESHAPER_BANK[3][128 + 8 * r], curve3[r]) << r;
    }
    // The crest of curve 3 lies between two sampled rows, 208 (28846) and 216 (29056), so the rows
    // alone would miss it; its height and its index are pinned separately.
    EXPECT_EQ(*std::max_element(WAVESHAPER_BANK[3].begin(), WAVESHAPER_BANK[3].end()), 29125);
    EXPECT_EQ(WAVESHAPER_BANK[3][213], 29125);
    for (std::size_t k = 0; k < WAVESHAPER_SIZE; ++k) {
        const float x = static_cast<float>(k) / 128.0f - 1.0f;
        // lround rounds halves away from zero, which keeps the line odd: k = 192 gives x = 0.5 and
        // 16383.5 becomes 16384, while k = 64 gives -16384.
        EXPECT_EQ(WAVESHAPER_BANK[2][k], std::lround(32767.0 * x)) << k;
        EXPECT_EQ(WAVESHAPER_BANK[4][k], std::lround(32767.0 * std::sin(1.5 * M_PI * x))) << k;
        for (std::size_t c = 0; c < WAVESHAPER_CURVES; ++c) {
            // Odd symmetry about index 128. At k = 128 an entry is compared with its own negative,
            // which forces the centre to 0.
            EXPECT_EQ(WAVESHAPER_BANK[c][256 - k], -WAVESHAPER_BANK[c][k]) << c << " " << k;
        }
    }
    // Curves 0 and 1 rise monotonically.
    for (std::size_t k = 129; k < WAVESHAPER_SIZE; ++k) {
        // Starts at 129 so that the first comparison is against the centre. The lower halves rise
        // as well, because the mirror check above has already tied them to these.
        EXPECT_GT(WAVESHAPER_BANK[0][k], WAVESHAPER_BANK[0][k - 1]);
        EXPECT_GT(WAVESHAPER_BANK[1][k], WAVESHAPER_BANK[1][k - 1]);
    }

    // The fold tables are centred on index 256 and sampled in steps of 16, so the last row reads
    // index 512.
    const float fold_a[] = {0.0f, 0.6202f, -0.2577f, -0.6101f, 0.2501f, 0.4319f, -0.5893f, -0.5065f, 0.3604f,
                            0.1921f, -0.6557f, -0.8303f, -0.9036f, -0.9440f, -0.9695f, -0.9871f, -1.0f};
    const float fold_b[] = {0.0f, 0.7793f, 0.0337f, -0.5030f, 0.2024f, 0.6923f, 0.4557f, 0.4033f, 0.6793f,
                            0.8257f, 0.8260f, 0.8561f, 0.9110f, 0.9436f, 0.9625f, 0.9809f, 0.9981f};
    for (std::size_t r = 0; r < 17; ++r) {
        EXPECT_FLOAT_EQ(FOLD_TABLE_A[256 + 16 * r], fold_a[r]) << r;
        EXPECT_FLOAT_EQ(FOLD_TABLE_B[256 + 16 * r], fold_b[r]) << r;
    }
    for (std::size_t j = 0; j <= 256; ++j) {
        EXPECT_EQ(FOLD_TABLE_A[256 - j], -FOLD_TABLE_A[256 + j]) << j;
        EXPECT_EQ(FOLD_TABLE_B[256 - j], -FOLD_TABLE_B[256 + j]) << j;
    }
    // Indices above 512 have no mirror partner and escape the symmetry loop, so some of them are
    // checked by value.
    EXPECT_FLOAT_EQ(FOLD_TABLE_A[513], -1.0007f);
    EXPECT_FLOAT_EQ(FOLD_TABLE_A[515], -1.0014f);
    EXPECT_FLOAT_EQ(FOLD_TABLE_B[514], 1.0f);
    for (float v : FOLD_TABLE_A) EXPECT_LE(std::fabs(v), 1.1f);
    for (float v : FOLD_TABLE_B) EXPECT_LE(std::fabs(v), 1.1f);
}

TEST(WaveBank, FixedWavesGuardsAndGrids) {
    EXPECT_EQ(WAVE_BANK.size(), 192u * 132u);
    const std::int16_t* w0 = wave_of(WAVE_BANK.data(), 0);
    EXPECT_EQ(std::vector<int>(w0, w0 + 4), (std::vector<int>{-20556, -20706, -20806, -20857}));
    struct Span {
        std::size_t wave;
        int lo, hi;
    };
    // Wave 64 has unequal extremes, so symmetry about zero is not a rule of the bank. Scanning 132
    // entries instead of 128 changes nothing, as the last four repeat the first four.
    for (const Span s : {Span{0, -20857, 20857}, Span{64, -25650, 23620}, Span{191, -8333, 8333}}) {
        const std::int16_t* w = wave_of(WAVE_BANK.data(), s.wave);
        EXPECT_EQ(*std::min_element(w, w + 132), s.lo) << s.wave;
        EXPECT_EQ(*std::max_element(w, w + 132), s.hi) << s.wave;
    }
    for (std::size_t k = 0; k < WAVE_COUNT; ++k) {
        const std::int16_t* w = wave_of(WAVE_BANK.data(), k);
        // The four guard entries continue the cycle past its end, so a reader that interpolates
        // near entry 127 can take its neighbours without wrapping the index.
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(w[128 + i], w[i]) << "wave " << k;
        // Smooth, band-limited waves: no step in the slope is larger than the slope's range.
        int peak = 0, jump = 0;
        // s and t are neighbouring slopes. The range 1 to 130 touches entries 0 to 131, so the
        // seam between entry 127 and the guards is tested like the rest of the wave.
        for (std::size_t i = 1; i < 131; ++i) {
            const int s = w[i + 1] - w[i], t = w[i] - w[i - 1];
            peak = std::max(peak, std::abs(s));
            jump = std::max(jump, std::abs(s - t));
        }
        EXPECT_GT(peak, 100) << "wave " << k;
        EXPECT_LT(jump, peak) << "wave " << k;
    }
    EXPECT_EQ(wave_index(0, 0, 0), 0u);
    EXPECT_EQ(wave_index(7, 7, 2), 191u);
    // In grid 3 the cell's flat index, 1 + 3 x 64 = 193, is scattered over the bank by a stride of
    // 101. 193 is 1 modulo 192, so the result is wave 101.
    EXPECT_EQ(wave_index(1, 0, 3), (101u * 193u) % 192u);
}

// ---- waveshaping ----------------------------------------------------------------------

TEST(Waveshaping, TimbreZeroLeavesAuxThePureSineOfTheTriangle) {
    WaveshapingEngine engine;
    engine.init(48000.0f);
    std::vector<float> aux;
    const auto out = render(engine, engine_parameters(57.0f, 0.5f, 0.0f, 0.5f), 400, &aux);
    const double f = 220.0 / 48000.0;
    // Skipping 4800 of the 9600 samples drops the start-up and leaves exactly 22 periods of 220
    // Hz. With whole periods the harmonics do not leak into one another. A sine of amplitude A
    // measures A / 2, so 0.3 stands for an amplitude of 0.6.
    const double fundamental = test::tone_magnitude(aux, 4800, f);
    EXPECT_GT(fundamental, 0.3);
    for (int k = 2; k <= 5; ++k) EXPECT_LT(test::tone_magnitude(aux, 4800, k * f), fundamental * 0.02) << k;
    for (float x : out) EXPECT_LE(std::fabs(x), 1.01f);
}

TEST(Waveshaping, FullTimbreFoldsIntoOvertones) {
    WaveshapingEngine engine;
    engine.init(48000.0f);
    std::vector<float> aux;
    const auto out = render(engine, engine_parameters(45.0f, 0.2f, 1.0f, 0.3f), 400, &aux);
    const double f = 110.0 / 48000.0;
    double upper = 0.0;
    // The measured part holds 11 whole periods of 110 Hz, so harmonics 3 to 12 are read without
    // leakage from the strong fundamental. Their magnitudes are summed because folding may spread
    // the energy unevenly.
    for (int k = 3; k <= 12; ++k) upper += test::tone_magnitude(out, 4800, k * f);
    EXPECT_GT(upper, 0.1);
    for (float x : aux) EXPECT_LE(std::fabs(x), 1.1f);
}

TEST(Waveshaping, FoldGainFadesWithTheCubeOfTheShapingMeasure) {
    // At note 76 with HARM 0 the shaping measure o is about 0.979; the fold
    // measure takes o cubed, which leaves the fold gain at 0.0594.
    const auto t = WaveshapingEngine::targets(engine_parameters(76.0f, 0.0f, 1.0f, 0.5f));
    // The tolerance is half a unit in the last digit quoted. The targets come from the parameters
    // without an engine instance, so no rendering history enters the value.
    EXPECT_NEAR(t.wavefolder_gain, 0.0594f, 0.00005f);
    EXPECT_NEAR(t.overtone_gain, 1.0f, 1e-6f);
    // Low notes keep the whole fold depth and the full shape.
    const auto low = WaveshapingEngine::targets(engine_parameters(24.0f, 0.0f, 1.0f, 0.5f));
    EXPECT_NEAR(low.wavefolder_gain, 0.49f, 1e-6f);
    EXPECT_NEAR(low.shape, 0.0f, 1e-6f);
}

// ---- wavetable ------------------------------------------------------------------------

TEST(Wavetable, FirstWaveIsASineAndAuxIsQuantised) {
    WavetableEngine engine;
    engine.init(48000.0f);
    std::vector<float> aux;
    const auto out = render(engine, engine_parameters(69.0f, 0.0f, 0.0f, 0.0f), 400, &aux);
    const double f = 440.0 / 48000.0;
    const double fundamental = test::tone_magnitude(out, 4800, f);
    EXPECT_GT(fundamental, 0.4);
    for (int k = 2; k <= 5; ++k) EXPECT_LT(test::tone_magnitude(out, 4800, k * f), fundamental * 0.01) << k;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // trunc rounds towards zero, so both signs lose magnitude: 0.4 gives 12.8, then 12 and
        // 0.375, and -0.4 gives -0.375. Exact comparison works because scaling by 32, a power of
        // two, adds no rounding error.
        EXPECT_EQ(aux[i], std::trunc(32.0f * out[i]) / 32.0f);
    }
}

TEST(Wavetable, EveryCornerOfTheControlsStaysInsideTheBank) {
    // Controls at 1 put the positions at 6.9999 and snapping can reach 7.0:
    // the lower index never passes the last cell.
    for (float h : {0.0f, 3.0f / 7.0f, 4.0f / 7.0f, 1.0f}) {
        // The sevenths above land on whole grid positions, 3 and 4, where rounding can tip a
        // position to either side of a cell border.
        for (float t : {0.0f, 1.0f}) {
            for (float m : {0.0f, 0.999f, 1.0f}) {
                WavetableEngine engine;
                engine.init(48000.0f);
                // The three notes share one engine, so the later ones start from a running state
                // and include the leap in pitch.
                for (float note : {0.0f, 60.0f, 120.0f}) {
                    const auto out = render(engine, engine_parameters(note, h, t, m), 60);
                    for (float x : out) ASSERT_TRUE(std::isfinite(x) && std::fabs(x) < 2.0f);
                }
            }
        }
    }
    WavetableEngine engine;
    EXPECT_EQ(engine.waves(), WAVE_BANK.data());
    // The voice puts the bank back on selection.
    Voice voice(SHAPED_BLOCK, 48000.0f);
    voice.init();
    // The reference form of dynamic_cast throws if slot 13 holds another engine, so a changed
    // model order ends the test here instead of checking the wrong object.
    auto& wt = dynamic_cast<WavetableEngine&>(*voice.engine_slot(13).engine);
    const std::int16_t other[WAVE_BANK_SIZE] = {};
    // Swapped in after init and before the first render, so that the render below is the step that
    // has to bring the bank back. The check compares addresses, not contents.
    wt.set_waves(other);
    std::array<float, SHAPED_BLOCK> out{}, aux{};
    Patch patch;
    patch.model = 13;
    voice.render(patch, 0.0f, 0.0f, out, aux);
    EXPECT_EQ(wt.waves(), WAVE_BANK.data());
}

// ---- wave terrain ---------------------------------------------------------------------

TEST(WaveTerrain, HeightsStayBoundedEvenOffTheTerrain) {
    // Between renormalisations the orbit can reach a norm of sqrt(2): the
    // grid terrains hold their reads at the grid's edge.
    const float points[] = {-1.5f, -1.0f, -0.3f, 0.0f, 0.7f, 1.0f, 1.42f};
    // Each terrain is read at 49 points. 1.42 lies just above sqrt(2), and -1.5 goes further out,
    // so both sides of the grid's edge are covered.
    for (std::size_t t = 0; t < 8; ++t) {
        for (float x : points) {
            for (float y : points) {
                const float h = terrain_height(t, x, y);
                ASSERT_TRUE(std::isfinite(h)) << t;
                EXPECT_LE(std::fabs(h), 1.6f) << "terrain " << t << " at " << x << ", " << y;
            }
        }
    }
}

TEST(WaveTerrain, RepeatsAtTheNoteFrequencyOnEveryTerrain) {
    for (float harmonics : {0.0f, 0.3f, 0.6f, 1.0f}) {
        WaveTerrainEngine engine(SHAPED_BLOCK);
        engine.init(48000.0f);
        const auto out = render(engine, engine_parameters(57.0f, harmonics, 0.8f, 0.4f), 800);
        // Period of 220 Hz at 48 kHz: 218.18 samples; compare one period apart.
        const std::size_t from = 9600;
        double diff = 0.0, energy = 0.0;
        // A lag of 436 misses two true periods by 0.36 samples, a phase error near 0.01 rad for
        // the fundamental and ten times that for the tenth harmonic. The difference energy grows
        // with the square of this error, so the 5% limit leaves room for it, while unrelated
        // signals would give about twice the energy.
        for (std::size_t i = from; i + 437 < out.size(); ++i) {
            const double d = out[i + 436] - out[i];  // two periods: 436.36 samples
            diff += d * d;
            energy += out[i] * out[i];
        }
        EXPECT_GT(energy, 1.0) << harmonics;
        EXPECT_LT(diff, energy * 0.05) << harmonics;
    }
}

// ---- chord bank and chord engine -----------------------------------------------------------

TEST(ChordBank, RatiosSelectionAndSorting) {
    ChordBank bank;
    bank.init();
    // The inner notes are slightly detuned against pure doublings. In the second chord the two
    // fifths differ by a factor of about 1.00045, so they beat slowly instead of fusing.
    const float octave[] = {1.0f, 1.0004513f, 1.9986467f, 2.0f};
    const float fifth[] = {1.0f, 1.4989834f, 1.4983071f, 2.0f};
    for (std::size_t n = 0; n < 4; ++n) {
        EXPECT_FLOAT_EQ(bank.ratios[0][n], octave[n]);
        EXPECT_FLOAT_EQ(bank.ratios[1][n], fifth[n]);
    }
    EXPECT_EQ(bank.select(0.0f), 0);
    // 1.0 x 1.02 x 11 = 11.22 lies past the last of the 11 chords and is held at index 10.
    EXPECT_EQ(bank.select(1.0f), 10);
    // Hysteresis: hovering at the boundary between chords 4 and 5 keeps the chord.
    const float boundary = 5.0f / 11.0f / 1.02f;
    // select keeps the previous choice, so the order of these calls matters. In units of chords
    // (value x 1.02 x 11) they ask for about 4.44, 5.04, 5.11 and 4.96: 5.04 is not far enough
    // past 5 to leave chord 4, 5.11 is, and 4.96 is not far enough back to leave chord 5.
    EXPECT_EQ(bank.select(boundary - 0.05f), 4);
    EXPECT_EQ(bank.select(boundary + 0.004f), 4);
    EXPECT_EQ(bank.select(boundary + 0.01f), 5);
    EXPECT_EQ(bank.select(boundary - 0.004f), 5);
    bank.sort_current();
    const auto& sorted = bank.sorted_ratios;  // minor ninth: 0, 3, 10, 14 -> 14 folds down
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    // Relies on the last select having left chord 5 current. 14 semitones fold down to 2, which
    // sorts between the root and 3, hence position 1.
    EXPECT_FLOAT_EQ(sorted[1], bank.ratios[5][3] * 0.5f);
    for (float r : sorted) EXPECT_LE(r, 2.0f);
}

TEST(ChordBank, VoicingInversions) {
    const std::array<float, 4> r = {1.0f, 1.25f, 1.5f, 2.0f};
    struct Case {
        float c;
        std::array<float, 5> ratio, amplitude;
        std::array<bool, 5> root;
    };
    // A step is 0.05 wide, so the control spans 20 steps. The amplitudes add up to 1 in each case:
    // a note holds 0.25, and the note on the move splits its 0.25 between two voices. The root
    // flags mark the voices that carry note 0.
    const Case cases[] = {
        // No inversion: two octaves down on voices 0..3, note 0 an octave up at 0 on voice 4.
        {0.0f, {0.25f, 0.3125f, 0.375f, 0.5f, 0.5f}, {0.25f, 0.25f, 0.25f, 0.25f, 0.0f},
         {true, false, false, false, true}},
        // Half way into the first step: note 0 crossfades between its two octaves.
        {0.025f, {0.25f, 0.3125f, 0.375f, 0.5f, 0.5f}, {0.125f, 0.25f, 0.25f, 0.25f, 0.125f},
         {true, false, false, false, true}},
        // Step 1: note 0 has moved up; note 1 now sits on two voices.
        {0.05f, {0.625f, 0.3125f, 0.375f, 0.5f, 0.5f}, {0.0f, 0.25f, 0.25f, 0.25f, 0.25f},
         {false, false, false, false, true}},
    };
    for (const auto& c : cases) {
        const ChordVoicing v = chord_voicing(r, c.c);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_FLOAT_EQ(v.ratio[i], c.ratio[i]) << c.c << " voice " << i;
            EXPECT_NEAR(v.amplitude[i], c.amplitude[i], 1e-6f) << c.c << " voice " << i;
            EXPECT_EQ(v.root[i], c.root[i]) << c.c << " voice " << i;
        }
    }
    // Full inversion: notes 0..2 eight times up, note 3 between four and eight times.
    const ChordVoicing top = chord_voicing(r, 0.999f);
    // 0.999 falls in step 19, the last. Nineteen moves lift notes 0 to 2 five times, from a
    // quarter to 8 times their ratio (8, 10, 12), and note 3 four times, so it sounds at 8 while
    // fading towards 16. Sorting makes the check independent of which voice holds which note.
    std::vector<float> ratios(top.ratio.begin(), top.ratio.end());
    std::sort(ratios.begin(), ratios.end());
    EXPECT_EQ(ratios, (std::vector<float>{8.0f, 8.0f, 10.0f, 12.0f, 16.0f}));
}

TEST(ChordEngine, OrganAndWavetableHalvesAndTheRootOnAux) {
    for (float morph : {0.0f, 0.3f, 0.7f, 1.0f}) {
        ChordEngine engine;
        engine.init(48000.0f);
        std::vector<float> aux;
        const auto out = render(engine, engine_parameters(60.0f, 1.0f, 0.0f, morph), 400, &aux);
        double out_energy = 0.0, aux_energy = 0.0;
        for (std::size_t i = 4800; i < out.size(); ++i) {
            out_energy += out[i] * out[i];
            aux_energy += aux[i] * aux[i];
            ASSERT_LE(std::fabs(out[i]), 2.0f);
        }
        // Dividing the energy by 9 scales aux to a third of its amplitude, the level at which the
        // root is compared with out. The factor 1.2 asks for at least a fifth more energy from the
        // other notes.
        EXPECT_GT(out_energy, aux_energy / 9.0 * 1.2) << morph;  // more than the root alone
        EXPECT_GT(aux_energy, 1.0) << morph;
    }
    ChordEngine engine;
    engine.init(48000.0f);
    render(engine, engine_parameters(60.0f, 0.5f, 0.5f, 0.5f), 10);
    engine.reset();
    // Reset follows rendering, so it starts from a used bank; afterwards the sorted list must
    // begin with the root at ratio 1.
    EXPECT_EQ(engine.bank().sorted_ratios[0], 1.0f);
}

}  // namespace
}  // namespace quill
