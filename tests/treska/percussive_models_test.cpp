// The models that shape their own amplitude: the plucked strings, the modal
// resonator and the three drums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "signal.hpp"
#include "treska/engine/string_engine.hpp"
#include "treska/physical_modelling/modal_voice.hpp"
#include "treska/utils/random.hpp"

namespace quill {
namespace {

constexpr std::size_t PERC_BLOCK = 24;

// RMS of consecutive windows of `window` samples.
std::vector<double> window_levels(const std::vector<float>& x, std::size_t window) {
    std::vector<double> levels;
    for (std::size_t i = 0; i + window <= x.size(); i += window) {
        double s = 0.0;
        for (std::size_t j = i; j < i + window; ++j) s += static_cast<double>(x[j]) * x[j];
        levels.push_back(std::sqrt(s / static_cast<double>(window)));
    }
    return levels;
}

// Windows at which the level rises above half the peak after having fallen
// below a tenth of it.
std::vector<std::size_t> onsets(const std::vector<double>& levels) {
    const double peak = *std::max_element(levels.begin(), levels.end());
    std::vector<std::size_t> found;
    bool armed = true;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (armed && levels[i] > 0.5 * peak) {
            found.push_back(i);
            armed = false;
        } else if (levels[i] < 0.1 * peak) {
            armed = true;
        }
    }
    return found;
}

struct StrikeCase {
    unsigned model;
    float note, harmonics, timbre, morph;
};

// Two notes 1.5 s apart, each gate held for 4 blocks: out and aux sound once
// per note, starting with the delayed trigger, and die away before the next.
// At 8000 Hz the snare's pulse decay time rounds to 0 samples.
TEST(PercussiveModels, EachTriggerSoundsOnceAndDecays) {
    const StrikeCase cases[] = {
        {19, 48.0f, 0.5f, 0.5f, 0.3f},  // STRING
        {20, 48.0f, 0.5f, 0.5f, 0.3f},  // MODAL
        {21, 36.0f, 0.5f, 0.5f, 0.3f},  // BD
        {22, 48.0f, 0.5f, 0.5f, 0.3f},  // SD
        {23, 60.0f, 0.5f, 0.5f, 0.3f},  // HH
    };
    for (float rate : {48000.0f, 8000.0f}) {
        const auto blocks_per_note = static_cast<std::size_t>(1.5f * rate) / PERC_BLOCK;
        const std::size_t window = static_cast<std::size_t>(rate) / 100;  // 10 ms
        for (const StrikeCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "model " << c.model << " at " << rate);
            treska::reseed_random_for_tests();
            Voice voice(PERC_BLOCK, rate);
            voice.init();
            const Patch patch{c.model, c.note, c.harmonics, c.timbre, c.morph, 0.5f, 0.5f};
            std::vector<float> out, aux;
            std::vector<float> out_block(PERC_BLOCK), aux_block(PERC_BLOCK);
            for (std::size_t note = 0; note < 2; ++note) {
                for (std::size_t b = 0; b < blocks_per_note; ++b) {
                    const float gate = b < 4 ? 1.0f : 0.0f;
                    voice.render(patch, gate, gate, out_block, aux_block);
                    out.insert(out.end(), out_block.begin(), out_block.end());
                    aux.insert(aux.end(), aux_block.begin(), aux_block.end());
                }
            }
            const std::size_t note_windows = blocks_per_note * PERC_BLOCK / window;
            const std::size_t first_window = 7 * PERC_BLOCK / window;
            for (const auto* signal : {&out, &aux}) {
                SCOPED_TRACE(signal == &out ? "out" : "aux");
                ASSERT_TRUE(std::all_of(signal->begin(), signal->end(),
                                        [](float v) { return std::isfinite(v); }));
                const auto levels = window_levels(*signal, window);
                for (std::size_t n = 0; n < 2; ++n) {
                    const std::vector<double> note(
                        levels.begin() + static_cast<std::ptrdiff_t>(n * note_windows),
                        levels.begin() + static_cast<std::ptrdiff_t>((n + 1) * note_windows));
                    const auto found = onsets(note);
                    ASSERT_EQ(found.size(), 1u) << "note " << n;
                    EXPECT_GE(found[0], first_window);
                    EXPECT_LE(found[0], first_window + 3);
                    // The last 100 ms of each note are far below its peak.
                    const double peak = *std::max_element(note.begin(), note.end());
                    for (std::size_t i = note.size() - 10; i < note.size(); ++i) {
                        EXPECT_LT(note[i], 0.05 * peak) << "note " << n << " window " << i;
                    }
                }
            }
        }
    }
}

TEST(StringModel, EachPluckMovesToTheNextStringWhileTheOthersRing) {
    treska::StringEngine engine(PERC_BLOCK);
    engine.init(48000.0f);
    EXPECT_EQ(engine.active_voice(), 2u);
    auto p = test::engine_parameters(48.0f, 0.25f, 0.5f, 0.5f);
    p.accent = 1.0f;
    for (std::size_t expected : {0u, 1u, 2u, 0u}) {
        test::render_engine(engine, p, 200, nullptr, TRIGGER_RISING_EDGE);
        EXPECT_EQ(engine.active_voice(), expected);
        p.note += 5.0f;
    }
    // The strings plucked at notes 53 and 58 ring on at their own pitches.
    const auto out = test::render_engine(engine, p, 200);
    for (double note : {53.0, 58.0}) {
        const double f = 55.0 / 48000.0 * 0.25 * std::pow(2.0, (note - 9.0) / 12.0);
        EXPECT_GT(test::tone_magnitude(out, 0, f), 0.001) << "note " << note;
    }
}

TEST(StringModel, NotesAboveAQuarterOfTheRateStillSound) {
    // 2637 Hz at 8000 Hz: the string ticks less than once per sample.
    treska::reseed_random_for_tests();
    treska::StringEngine engine(PERC_BLOCK);
    engine.init(8000.0f);
    auto p = test::engine_parameters(100.0f, 0.25f, 0.8f, 0.8f);
    p.a0 = 55.0f / 8000.0f;
    p.accent = 1.0f;
    const auto out = test::render_engine(engine, p, 100, nullptr, TRIGGER_RISING_EDGE);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return std::isfinite(v); }));
    EXPECT_GT(test::rms(out, 0), 0.003);
}

TEST(ModalModel, WithoutStiffnessThePartialsAreWholeMultiples) {
    treska::ModalEngine engine(PERC_BLOCK);
    engine.init(48000.0f);
    // HARM 0.27 reads the zero-stiffness entries; let the smoothing settle.
    auto p = test::engine_parameters(36.0f, 0.27f, 0.7f, 0.8f);
    p.accent = 1.0f;
    test::render_engine(engine, p, 1000);
    const auto out = test::render_engine(engine, p, 400, nullptr, TRIGGER_RISING_EDGE);
    const double f0 = 55.0 / 48000.0 * 0.25 * std::pow(2.0, (36.0 - 9.0) / 12.0);
    for (double harmonic : {1.0, 2.0, 3.0, 4.0}) {
        const double on = test::tone_magnitude(out, 0, harmonic * f0);
        const double between = test::tone_magnitude(out, 0, (harmonic + 0.5) * f0);
        EXPECT_GT(on, 5.0 * between) << "harmonic " << harmonic;
    }
}

}  // namespace
}  // namespace quill
