/*
 * Checks the constant tables for parameters, effects, LFO destinations, scales and trig conditions
 * against literal values, so that a shifted, missing or edited row fails here. Chosen rows are
 * compared by number, and loops then check rules that hold across a table. The static_assert lines
 * stop a build in which a table's size has changed. The tests share no state and need no order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "params/fx_defs.hpp"
#include "params/lfo_dests.hpp"
#include "params/param_defs.hpp"
#include "params/scales.hpp"
#include "params/trig_condition.hpp"

namespace quill {
namespace {

TEST(ParamDefs, SpotRowsAcrossTheTable) {
    struct Row { int id; const char* name; int min, max, def; ParamFmt fmt; };
    const Row rows[] = {
        {0, "NOTE", 0, 127, 60, ParamFmt::Note},
        {6, "SAMP", 0, 1016, 0, ParamFmt::Sample},
        {15, "LPG", 0, 127, 64, ParamFmt::Number},
        {33, "SPD", -64, 63, 32, ParamFmt::Signed},
        {52, "DEST", 0, 68, 0, ParamFmt::LfoDest},
        {56, "DEP", -64, 63, 0, ParamFmt::Depth},
        {72, "MACH", 0, 5, 0, ParamFmt::FilterMachine},
        {83, "VFAD", -64, 64, 0, ParamFmt::Signed},  // the one signed range ending at 64
        {85, "RATE", 0, 16, 9, ParamFmt::RetrigRate},
        {97, "VELOCITY TO VOL", 0, 4, 2, ParamFmt::Choice},
        {148, "DEST", 0, 68, 0, ParamFmt::LfoDest},
        {152, "DEP", -64, 63, 0, ParamFmt::Depth},
        {157, "PB", -65, 63, -65, ParamFmt::MidiValue},
        {163, "NOT4", -24, 24, 0, ParamFmt::Signed},
        {179, "VAL16", -1, 127, -1, ParamFmt::MidiValue},
        {180, "SEL1", 0, 127, 70, ParamFmt::Number},
        {195, "SEL16", 0, 127, 85, ParamFmt::Number},
    };
    for (const auto& r : rows) {
        // The id is simply the position in the table, so a row inserted or removed early shifts
        // all later ones, and the first id that fails shows roughly where.
        const ParamDef& d = PARAM_DEFS[r.id];
        EXPECT_STREQ(d.name, r.name) << r.id;
        EXPECT_EQ(d.min, r.min) << r.id;
        EXPECT_EQ(d.max, r.max) << r.id;
        EXPECT_EQ(d.def, r.def) << r.id;
        EXPECT_EQ(d.fmt, r.fmt) << r.id;
    }
}

TEST(ParamIds, NameTheRowsOfTheirParameters) {
    using namespace pid;
    struct Row { int id; const char* name; };
    const Row rows[] = {
        {NOTE, "NOTE"}, {VEL, "VEL"}, {LEN, "LEN"}, {PROB, "PROB"}, {TUNE, "TUNE"}, {PLAY, "PLAY"},
        {SAMP, "SAMP"}, {STRT, "STRT"}, {SLEN, "LEN"}, {LEV, "LEV"}, {MODL, "MODL"}, {HARM, "HARM"},
        {TIMB, "TIMB"}, {MORP, "MORP"}, {SYN_DEC, "DEC"}, {LPG, "LPG"}, {AUX, "AUX"}, {FREQ, "FREQ"},
        {RESO, "RESO"}, {TYPE, "TYPE"}, {ATK, "ATK"}, {HOLD, "HOLD"}, {DEC, "DEC"}, {PAN, "PAN"},
        {VOL, "VOL"}, {BR, "BR"}, {OVER, "OVER"}, {SRR, "SRR"}, {ROUT, "ROUT"}, {DEL, "DEL"}, {REV, "REV"},
        {CHR, "CHR"}, {OD_RT, "OD.RT"}, {AMP_SUS, "SUS"}, {AMP_REL, "REL"}, {AMP_RSET, "RSET"},
        {AMP_MODE, "MODE"}, {FLT_ATK, "ATK"}, {FLT_DEC, "DEC"}, {FLT_SUS, "SUS"}, {FLT_REL, "REL"},
        {FLT_ENV, "ENV"}, {FLT_DEL, "DEL"}, {KEY_T, "KEY.T"}, {BASE, "BASE"}, {WIDTH, "WIDTH"},
        {BW_RT, "BW.RT"}, {FLT_RSET, "RSET"}, {MACH, "MACH"}, {EQ_GAIN, "GAIN"}, {EQ_Q, "Q"},
        {FDBK, "FDBK"}, {LPF, "LPF"}, {LEGACY_TYPE, "TYPE"}, {LFO_T, "LFO.T"}, {FLT_T, "FLT.T"},
        {FILL, "FILL"}, {COND, "COND"}, {RTRG, "RTRG"}, {VFAD, "VFAD"}, {RLEN, "LEN"}, {RATE, "RATE"},
        {PTIM, "PTIM"}, {PORT, "PORT"}, {LOOP, "LOOP"}, {BARS, "BARS"}, {SLICE, "SLICE"},
        {SLICE_LEN, "LEN"}, {GRID, "GRID"}, {SEG, "SEG"}, {WERP_MODE, "MODE"}, {LEGATO, "LEGATO"},
        {NOTE_PRIORITY, "NOTE PRIORITY"}, {VEL_TO_VOL, "VELOCITY TO VOL"}, {OCTAVE, "OCTAVE"},
        {PITCH_BEND_DEPTH, "PITCH BEND DEPTH"}, {SLOPE, "SLOPE"}, {AMOUNT, "AMOUNT"}, {STYLE, "STYLE"},
        {LEGATO_ONLY, "LEGATO ONLY"}, {GATING, "GATING"}, {CHAN, "CHAN"}, {BANK, "BANK"}, {SBNK, "SBNK"},
        {PROG, "PROG"}, {PB, "PB"}, {AT, "AT"}, {MW, "MW"}, {BC, "BC"}, {NOT2, "NOT2"}, {NOT3, "NOT3"},
        {NOT4, "NOT4"}, {VAL1, "VAL1"}, {VAL1 + 15, "VAL16"}, {SEL1, "SEL1"}, {SEL1 + 15, "SEL16"},
    };
    // Names repeat across rows: LEN is the name for LEN, SLEN, RLEN and SLICE_LEN. The id printed
    // on failure tells them apart.
    for (const auto& r : rows) EXPECT_STREQ(PARAM_DEFS[r.id].name, r.name) << r.id;
    // The LFOs' and the modulation sources' blocks.
    const char* const lfo[] = {"SPD", "MULT", "FADE", "DEST", "WAVE", "SPH", "MODE", "DEP"};
    // Field k of LFO n sits at LFO1_SPD + LFO_STRIDE * n + k. With the first block at row 33 and a
    // stride of 8, the DEST of the second LFO (n = 1, k = 3) is row 33 + 8 + 3 = 44.
    for (int n = 0; n < 3; ++n)
        for (int k = 0; k < 8; ++k) EXPECT_STREQ(PARAM_DEFS[LFO1_SPD + LFO_STRIDE * n + k].name, lfo[k]) << n << k;
    // The ids of the later LFOs must agree with the stride arithmetic, since code may reach a
    // field either way.
    EXPECT_EQ(LFO2_DEST, LFO1_DEST + LFO_STRIDE);
    EXPECT_EQ(LFO3_MODE, LFO1_MODE + 2 * LFO_STRIDE);
    // Six sources with four destination rows and four depth rows each. The formats are compared
    // here, so a stride that is off by one lands on a row of the wrong kind.
    for (int s = 0; s < 6; ++s) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(PARAM_DEFS[MOD_DEST + MOD_STRIDE * s + k].fmt, ParamFmt::LfoDest) << s << k;
            EXPECT_EQ(PARAM_DEFS[MOD_DEP + MOD_STRIDE * s + k].fmt, ParamFmt::Depth) << s << k;
        }
    }
    // The last depth of the last source lies directly before CHAN, which leaves no room for a
    // stray row between the blocks.
    EXPECT_EQ(MOD_DEP + MOD_STRIDE * 5 + 3, CHAN - 1);
}

TEST(ParamDefs, EveryRowIsConsistentAndChoicesHaveTheirLists) {
    static_assert(PARAM_DEFS.size() == 196);
    for (std::size_t i = 0; i < PARAM_DEFS.size(); ++i) {
        const ParamDef& d = PARAM_DEFS[i];
        EXPECT_LE(d.min, d.def) << i;
        EXPECT_LE(d.def, d.max) << i;
        // A choice value indexes its list from 0, so the list needs max + 1 entries: VELOCITY TO
        // VOL with a maximum of 4 needs five. Rows of other formats must carry no list.
        if (d.fmt == ParamFmt::Choice)
            EXPECT_EQ(d.choices.size(), static_cast<std::size_t>(d.max + 1)) << i;
        else
            EXPECT_TRUE(d.choices.empty()) << i;
    }
    // The lookup returns the address of the table's own row, and a null pointer on either side of
    // the valid ids 0 to 195.
    EXPECT_EQ(param_def(195), &PARAM_DEFS[195]);
    EXPECT_EQ(param_def(196), nullptr);
    EXPECT_EQ(param_def(-1), nullptr);
    for (int id = 164; id <= 179; ++id) EXPECT_EQ(PARAM_DEFS[id].def, -1);
    // Row 157 (PB) is left out because -1 is an ordinary value in its range; its default is its
    // minimum, -65.
    for (int id : {154, 155, 156, 158, 159, 160}) EXPECT_EQ(PARAM_DEFS[id].def, -1);
    int sound = 0;
    // Each true result adds 1, so the sum counts the sound parameters: 182 of the 196 rows.
    for (int id = 0; id < 196; ++id) sound += is_sound_param(id);
    EXPECT_EQ(sound, 196 - 4 - 10);
}

TEST(FxDefs, DefaultFxMatchesTheDocumentedVector) {
    // Too many initialisers would not compile, but too few would leave zeros at the end, so keep
    // the list at 56 values.
    const std::int16_t expected[FX_COUNT] = {
        32, 0, 0, 50, 0, 127, 0, 0, 100, 8, 64, 100, 64, 0, 127, 0, 0, 100,
        64, 32, 0, 127, 0, 0, 0, 0, 100, 127, 3, 3, 0, 1, 0, 0, 127, 100, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, 7};
    constexpr auto fx = default_fx();
    static_assert(fx.size() == 56);
    for (std::size_t i = 0; i < FX_COUNT; ++i) EXPECT_EQ(fx[i], expected[i]) << i;
    // These indices lie inside the vector and hold 0 there, yet have no row. Callers must
    // therefore test the result even for an index below FX_COUNT.
    for (std::size_t empty : {7u, 15u, 16u, 24u, 25u}) EXPECT_FALSE(fx_row(empty).has_value()) << empty;
    EXPECT_STREQ(fx_row(53)->name, "CTRL ALL");
    EXPECT_EQ(fx_row(32)->fmt, SendFmt::SidechainSource);
    EXPECT_FALSE(fx_row(56).has_value());
}

TEST(LfoDests, RowsAndTheirTargets) {
    static_assert(LFO_DESTS.size() == 69);
    EXPECT_STREQ(LFO_DESTS[0].name, "NONE");
    EXPECT_STREQ(LFO_DESTS[25].name, "F.ENV");
    EXPECT_EQ(LFO_DESTS[25].a, 65);
    EXPECT_STREQ(LFO_DESTS[53].name, "CC1");
    // For a parameter target, a is the parameter id: 179 is the row of VAL16.
    EXPECT_EQ(LFO_DESTS[68].a, 179);
    EXPECT_EQ(LFO_DESTS[48].a, 26);  // OVER
    // Rows 1-14 reach only LFOs 1 and 2, and never an LFO's own DEST field.
    for (int i = 1; i <= 14; ++i) {
        // Here a is the LFO counted from 0 and b the field within its block, where 3 is DEST.
        // Eight fields without DEST leave seven per LFO, and two LFOs give the 14 rows.
        EXPECT_EQ(LFO_DESTS[i].kind, LfoDestKind::LfoField);
        EXPECT_LT(LFO_DESTS[i].a, 2);
        EXPECT_NE(LFO_DESTS[i].b, 3);
    }
    for (const auto& d : LFO_DESTS) {
        if (d.kind != LfoDestKind::Param) continue;
        // A parameter target could also reach a DEST field by its plain id, so the DEST rows of
        // all three LFOs are ruled out here too.
        for (int dest : {36, 44, 52}) EXPECT_NE(d.a, dest);
    }
}

TEST(Scales, CountsNamesAndIntervals) {
    static_assert(SCALES.size() == 36);
    EXPECT_STREQ(SCALES[0].name, "CHROMATIC");
    EXPECT_EQ(SCALES[0].count, 12);
    EXPECT_STREQ(SCALES[1].name, "IONIAN (MAJOR)");
    EXPECT_STREQ(SCALES[35].name, "LOCRIAN bb3 bb7");
    // Index 4 is the fifth degree, which in a Locrian scale is diminished: 6 semitones above the
    // root.
    EXPECT_EQ(SCALES[35].intervals[4], 6);
    for (const auto& s : SCALES) {
        EXPECT_EQ(s.intervals[0], 0) << s.name;
        // Strictly rising intervals also rule out duplicates. Only the first count entries belong
        // to the scale, so the loop stops there.
        for (int i = 1; i < s.count; ++i) EXPECT_LT(s.intervals[i - 1], s.intervals[i]) << s.name;
    }
    EXPECT_EQ(TRACK_SPEEDS.size(), 7u);
    EXPECT_DOUBLE_EQ(TRACK_SPEEDS[3].factor, 0.75);
    EXPECT_STREQ(TRACK_SPEEDS[4].label, "1X");
    EXPECT_STREQ(ROW_LABELS[11], "OUTRO");
}

TEST(TrigCondition, DecodesEveryValue) {
    using K = TrigCondKind;
    struct Case { int v; K kind; bool neg; int a, b; };
    // Values go in pairs, plain then negated: 1 to 8 cover the four named kinds, and ratios a:b
    // start at 9 with b from 2 to 8 and a from 1 to b. So 9 is 1:2, 11 is 2:2 and 13 is 1:3. Zero
    // and below mean no condition; above 78 the result stays at the negated 8:8.
    const Case cases[] = {
        {0, K::None, false, 0, 0},  {-5, K::None, false, 0, 0}, {1, K::Pre, false, 0, 0},
        {2, K::Pre, true, 0, 0},    {4, K::Nei, true, 0, 0},    {5, K::First, false, 0, 0},
        {8, K::Last, true, 0, 0},   {9, K::Ratio, false, 1, 2}, {12, K::Ratio, true, 2, 2},
        {13, K::Ratio, false, 1, 3}, {19, K::Ratio, false, 1, 4}, {77, K::Ratio, false, 8, 8},
        {78, K::Ratio, true, 8, 8}, {79, K::Ratio, true, 8, 8},  {32767, K::Ratio, true, 8, 8},
    };
    for (const auto& c : cases) {
        const TrigCondition t = decode_trig_condition(c.v);
        EXPECT_EQ(t.kind, c.kind) << c.v;
        EXPECT_EQ(t.negated, c.neg) << c.v;
        EXPECT_EQ(t.a, c.a) << c.v;
        EXPECT_EQ(t.b, c.b) << c.v;
    }
    // 39 distinct conditions, each as a plain odd value followed by its negation.
    std::set<std::string> seen;
    // The key omits the negation and the set drops duplicates, so two odd values that decode alike
    // would lower the count. Four named kinds plus 2 + 3 + ... + 8 = 35 ratios make 39.
    for (int v = 1; v <= 78; v += 2) {
        const auto t = decode_trig_condition(v);
        seen.insert(std::to_string(int(t.kind)) + ":" + std::to_string(t.a) + ":" + std::to_string(t.b));
    }
    EXPECT_EQ(seen.size(), 39u);
}

}  // namespace
}  // namespace quill
