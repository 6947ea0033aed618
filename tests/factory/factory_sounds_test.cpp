/*
 * Pins the table of factory sounds and the two functions that turn a row into something playable.
 * The table tests check counts, distinct names, ranges and a selection of rows in full. The others
 * give step counts to factory_len_for_steps and rows to factory_sound_project, which takes the LEN
 * value as a separate argument. The tests only read the table or change a local copy of a row, so
 * they do not depend on their order.
 */
#include "factory/factory_sounds.hpp"
#include "factory/make_factory_samples.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "params/machine.hpp"
#include "params/param_defs.hpp"
#include "treska/model_table.hpp"

namespace quill {
namespace {

TEST(FactorySounds, TableHoldsFortyRenderedRowsAndThreeNames) {
    EXPECT_EQ(FACTORY_SOUNDS.size(), 43u);
    std::set<std::string> names;
    std::size_t rendered = 0;
    for (const FactorySound& row : FACTORY_SOUNDS) {
        names.insert(row.name);
        // Name-only rows must skip the checks below: CAJON has 0 steps, for which there is no LEN,
        // and a model of -1.
        if (row.model == FACTORY_NAME_ONLY) continue;
        ++rendered;
        EXPECT_GE(row.model, 0) << row.name;
        EXPECT_LT(row.model, 24) << row.name;
        // Tests only that a LEN exists. LEN 0 (0.125 steps) passes too, because an optional
        // holding 0 is still true.
        EXPECT_TRUE(factory_len_for_steps(row.steps)) << row.name;
        EXPECT_GT(row.seconds, 0.0f) << row.name;
    }
    EXPECT_EQ(rendered, 40u);
    EXPECT_EQ(names.size(), 43u);  // every name is a distinct file and reference

    // The last three rows carry only names.
    for (std::size_t i = 40; i < 43; ++i) EXPECT_EQ(FACTORY_SOUNDS[i].model, FACTORY_NAME_ONLY);
    EXPECT_STREQ(FACTORY_SOUNDS[40].name, "CAJON");
    EXPECT_STREQ(FACTORY_SOUNDS[42].name, "EP CHORD MAJ");
}

TEST(FactorySounds, OneRowPerModelInModelOrder) {
    for (std::size_t m = 0; m < SYNTH_MODEL_COUNT; ++m) {
        // The per-model block starts at index 16, so model 0 is row 17 and model 23 is index 39,
        // the last row before the name-only ones. Inserting a row earlier in the table shifts the
        // block and fails here.
        const FactorySound& row = FACTORY_SOUNDS[16 + m];
        char prefix[8];
        // Model 0 gives "P01 ": the number is one higher than the model and padded to two digits.
        // With the terminator that takes five of the eight bytes.
        std::snprintf(prefix, sizeof prefix, "P%02zu ", m + 1);
        EXPECT_EQ(std::string(row.name), std::string(prefix) + std::string(SYNTH_MODEL_NAMES[m]));
        EXPECT_EQ(row.model, static_cast<int>(m));
    }
}

TEST(FactorySounds, SpotRows) {
    struct Spot {
        std::size_t row;  // 1-based
        const char* name;
        int model;
        float note, steps, seconds;
        std::array<std::int16_t, 5> values;
    };
    const Spot spots[] = {
        {1, "KICK", 21, 60, 1, 1.5f, {40, 50, 60, 64, 64}},
        {5, "NOISE", 17, 84, 1, 1.5f, {80, 70, 60, 35, 64}},
        {8, "BASS", 0, 60, 4, 2, {64, 64, 64, 64, 64}},
        {9, "CHORD MAJ", 14, 72, 4, 2.5f, {127, 64, 64, 80, 64}},
        {15, "CHORD MIN", 14, 72, 4, 2.5f, {37, 64, 64, 80, 64}},
        {16, "CHORD M7", 14, 72, 4, 2.5f, {112, 64, 64, 80, 64}},
        {31, "P15 CHORD", 14, 60, 4, 2, {127, 64, 64, 64, 64}},
        {38, "P22 BD", 21, 48, 1, 1.5f, {64, 64, 64, 64, 64}},
        {40, "P24 HH", 23, 72, 1, 1, {64, 64, 64, 64, 64}},
        {41, "CAJON", -1, 60, 0, 0, {0, 0, 0, 0, 0}},
    };
    for (const Spot& s : spots) {
        const FactorySound& row = FACTORY_SOUNDS[s.row - 1];
        SCOPED_TRACE(s.name);
        EXPECT_STREQ(row.name, s.name);
        EXPECT_EQ(row.model, s.model);
        // Exact float comparison works here because values such as 1.5 and 2.5 have an exact
        // binary form.
        EXPECT_EQ(row.note, s.note);
        EXPECT_EQ(row.steps, s.steps);
        EXPECT_EQ(row.seconds, s.seconds);
        EXPECT_EQ(row.values, s.values);
    }
}

// A step count has to equal an entry exactly; nothing is rounded to the nearest one. That is why
// 1.0001 gives no LEN although 1 gives 6. Infinity is a real entry (21), while NaN, which equals
// nothing, has none.
TEST(FactorySounds, StepsChooseLenByExactMatch) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float steps;
        std::optional<std::int16_t> len;
    };
    const Case cases[] = {{0.125f, 0}, {0.1875f, 1}, {1.0f, 6},       {1.5f, 7},
                          {4.0f, 10},  {128.0f, 20}, {inf, 21},       {2.5f, std::nullopt},
                          {0.0f, std::nullopt},      {-1.0f, std::nullopt},
                          {1.0001f, std::nullopt},   {nan, std::nullopt}};
    // The optionals are compared whole, so returning 0 for an unknown step count would not pass
    // for "no LEN".
    for (const Case& c : cases) EXPECT_EQ(factory_len_for_steps(c.steps), c.len) << c.steps;
}

TEST(FactorySounds, ProjectPlaysTheRowOnTrackOne) {
    const FactorySound& row = FACTORY_SOUNDS[1];  // SNARE
    // The 6 is the LEN for one step, passed in by the caller.
    const Project p = factory_sound_project(row, 6);
    EXPECT_EQ(p.bpm, 120.0f);
    EXPECT_EQ(p.length, 64u);
    const Track& t = p.tracks[0];
    EXPECT_EQ(t.machine, Machine::Treska);
    EXPECT_EQ(t.level, 100);
    // The values are written out instead of being read from the row, so a changed SNARE row fails
    // here as well as a changed project builder.
    const std::pair<int, std::int16_t> expected[] = {
        {pid::NOTE, 72}, {pid::VEL, 127}, {pid::LEN, 6},  {pid::TUNE, 0},  {pid::MODL, 22},
        {11, 60},        {12, 70},        {13, 60},       {14, 64},        {15, 64},
        {16, 0},         {pid::FREQ, 127}, {pid::RESO, 0}, {20, 0},        {21, 126},
        {22, 127},       {pid::PAN, 0},   {pid::VOL, 100}};
    for (auto [id, value] : expected) EXPECT_EQ(t.values[std::size_t(id)], value) << "id " << id;

    EXPECT_TRUE(t.steps[0].on);
    EXPECT_FALSE(t.steps[0].lock_trig);
    EXPECT_TRUE(t.steps[0].locks.empty());
    EXPECT_FALSE(t.steps[0].preset);
    EXPECT_EQ(t.steps[0].micro, 0);
    // ASSERT ends the test at the first step that is not empty, instead of reporting each one.
    for (std::size_t s = 1; s < t.steps.size(); ++s) ASSERT_TRUE(t.steps[s].is_empty()) << s;
    for (std::size_t k = 1; k < p.tracks.size(); ++k) EXPECT_EQ(p.tracks[k].machine, Machine::Oneshot);
}

// The order matters: 1e9 must be limited to 32767 before the conversion, since converting a float
// outside the integer's range is undefined. Truncation goes towards zero, so 60.9 becomes 60 and
// -0.5 becomes 0. NaN has no place in the range and gives 0.
TEST(FactorySounds, NoteIsTruncatedAfterSaturating) {
    const std::pair<float, std::int16_t> cases[] = {
        {60.9f, 60}, {-0.5f, 0}, {-1e9f, -32768}, {1e9f, 32767}, {std::nanf(""), 0}};
    for (auto [note, expected] : cases) {
        FactorySound row = FACTORY_SOUNDS[0];
        row.note = note;
        EXPECT_EQ(factory_sound_project(row, 6).tracks[0].values[pid::NOTE], expected) << note;
    }
}

}  // namespace
}  // namespace quill
