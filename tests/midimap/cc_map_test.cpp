/*
 * Checks the tables that tie control change numbers to track targets and fx values, and the
 * lookups in both directions. The tables are tested first by size, sample rows and unique numbers,
 * because the lookups rest on them. Going from a number to a target needs the machine; going from
 * a parameter back to a number also needs the track's values, since the filter machine decides
 * what lies under a FLTR knob. The last test joins both directions for the whole track table.
 */
#include "midimap/cc_map.hpp"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "midimap/cc_lookup.hpp"
#include "params/counts.hpp"
#include "params/fx_defs.hpp"
#include "params/param_defs.hpp"
#include "midimap/print_target.hpp"
#include "midimap/machines.hpp"

namespace quill {
namespace {

// Makes a track's values with everything at 0 except parameter 60, the envelope mode, and MACH,
// the filter machine.
std::vector<std::int16_t> values_with(int mode, int mach) {
    std::vector<std::int16_t> v(PARAM_COUNT, 0);
    v[60] = static_cast<std::int16_t>(mode);
    v[pid::MACH] = static_cast<std::int16_t>(mach);
    return v;
}

TEST(MidiCcMap, TablesHaveTheirRowsInOrder) {
    // Stops the test on a wrong size, as the rows below are read by index up to 67.
    ASSERT_EQ(MIDI_CC_MAP.size(), 68u);
    struct Spot {
        std::size_t row;
        std::uint8_t cc;
        MidiTarget target;
    };
    // Knob indexes count from 0 at knob A, so src_knob(4) is E and fltr_knob(5) is F.
    const Spot spots[] = {
        {0, 94, MidiTarget::mute()},        {1, 95, MidiTarget::level()},
        {2, 3, MidiTarget::param(0)},       {7, 9, MidiTarget::param(86)},
        {11, 20, MidiTarget::src_knob(4)},  {13, 22, MidiTarget::src_knob(6)},
        {14, 23, MidiTarget::param(9)},     {16, 75, MidiTarget::fltr_knob(5)},
        {19, 70, MidiTarget::param(61)},    {27, 111, MidiTarget::param(71)},
        {33, 88, MidiTarget::param(59)},    {40, 56, MidiTarget::param(28)},
        {44, 102, MidiTarget::param(33)},   {51, 109, MidiTarget::param(40)},
        {52, 112, MidiTarget::param(41)},   {60, 78, MidiTarget::param(49)},
        {67, 86, MidiTarget::param(56)},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.row);
        EXPECT_EQ(MIDI_CC_MAP[s.row].cc, s.cc);
        EXPECT_EQ(MIDI_CC_MAP[s.row].target, s.target);
    }
    std::set<int> ccs;
    for (const CcRow& r : MIDI_CC_MAP) {
        EXPECT_LE(r.cc, 127);
        // insert gives false for a number already in the set. A CC in two rows would leave one of
        // them out of reach on lookup.
        EXPECT_TRUE(ccs.insert(r.cc).second) << "CC " << int(r.cc) << " twice";
    }
}

TEST(MidiCcMap, FxRowsNameOnlyRealFxValues) {
    ASSERT_EQ(FX_MIDI_MAP.size(), 33u);
    std::set<int> ccs, lsbs, fxs;
    for (const FxMidiRow& r : FX_MIDI_MAP) {
        SCOPED_TRACE(int(r.fx));
        EXPECT_TRUE(fx_row(r.fx).has_value()) << "an empty fx row has MIDI numbers";
        // Fx numbers below 38 can have a row. Five of them, 7, 15, 16, 24 and 25, have none, which
        // leaves the 33 rows counted above.
        EXPECT_LT(r.fx, 38);
        EXPECT_TRUE(ccs.insert(r.cc).second);
        EXPECT_TRUE(lsbs.insert(r.nrpn_lsb).second);
        EXPECT_TRUE(fxs.insert(r.fx).second);
        // Finding the same fx from the row's own CC and LSB shows that both lookups lead to one
        // row.
        EXPECT_EQ(fx_midi_row_of_cc(r.cc)->fx, r.fx);
        EXPECT_EQ(fx_midi_row_of_lsb(r.nrpn_lsb)->fx, r.fx);
    }
    // Spot rows: delay TIME, delay VOL, reverb VOL, chorus SPD, THR, MOVD, DUAL.
    const std::array<FxMidiRow, 7> spots{{{0, 21, 0}, {8, 28, 7}, {17, 92, 15}, {19, 9, 42},
                                          {27, 111, 16}, {36, 17, 37}, {37, 82, 40}}};
    for (const FxMidiRow& s : spots) {
        const auto r = fx_midi_row_of_fx(s.fx);
        ASSERT_TRUE(r) << int(s.fx);
        EXPECT_EQ(r->cc, s.cc);
        EXPECT_EQ(r->nrpn_lsb, s.nrpn_lsb);
    }
    // The five gaps, then numbers from 38 up, which have no MIDI row.
    for (std::size_t fx : {7u, 15u, 16u, 24u, 25u, 38u, 55u, 56u}) EXPECT_FALSE(fx_midi_row_of_fx(fx)) << fx;
}

TEST(MidiCcMap, ControlChangesReachTheirTargets) {
    struct Case {
        std::uint8_t cc;
        Machine machine;
        std::optional<MidiTarget> want;
    };
    // On the Midi machine CC 70 to 77 lead to parameters 164 to 171, so 74 gives 164 + 4 = 168; 69
    // and 78 lie just outside. Mute and level keep their numbers on that machine too. On Oneshot
    // CC 70 is parameter 61.
    const Case cases[] = {
        {70, Machine::Midi, MidiTarget::param(164)},    {77, Machine::Midi, MidiTarget::param(171)},
        {94, Machine::Midi, MidiTarget::mute()},        {95, Machine::Midi, MidiTarget::level()},
        {69, Machine::Midi, std::nullopt},              {78, Machine::Midi, std::nullopt},
        {74, Machine::Midi, MidiTarget::param(168)},            {70, Machine::Oneshot, MidiTarget::param(61)},
        {20, Machine::Oneshot, MidiTarget::src_knob(4)}, {76, Machine::Treska, MidiTarget::fltr_knob(6)},
        {94, Machine::Werp, MidiTarget::mute()},        {86, Machine::Grid, MidiTarget::param(56)},
        {1, Machine::Oneshot, std::nullopt},            {127, Machine::Slice, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.cc));
        EXPECT_EQ(cc_to_param(c.cc, c.machine), c.want);
    }
}

TEST(MidiCcMap, ParametersFindTheirControlChange) {
    const auto plain = values_with(0, 0);
    struct Case {
        int param;
        Machine machine;
        std::optional<std::uint8_t> want;
    };
    // A parameter's own row is tried first, then the row of the knob that holds it on this
    // machine. That is why 7 finds CC 20 on Oneshot while 13 finds the same CC on Treska.
    const Case cases[] = {
        {pid::LEV, Machine::Oneshot, 23},   // its own row, before any knob row
        {pid::PROB, Machine::Oneshot, std::nullopt},
        {pid::SAMP, Machine::Oneshot, std::nullopt},
        {7, Machine::Oneshot, 20},          // STRT on SRC knob E
        {88, Machine::Oneshot, 22},         // LOOP on SRC knob G
        {13, Machine::Treska, 20},          // MORP on SRC knob E
        {16, Machine::Treska, std::nullopt},  // AUX on knob H, which has no row
        {pid::RESO, Machine::Oneshot, 75},  // FLTR knob F of MULTI-MODE
        {pid::FREQ, Machine::Oneshot, 74},
        {164, Machine::Midi, 70},
        {171, Machine::Midi, 77},
        {172, Machine::Midi, std::nullopt},
        {pid::LEV, Machine::Midi, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        EXPECT_EQ(param_to_cc(c.param, c.machine, plain), c.want);
    }
    // The FLTR knobs follow the filter machine: MACH 2 puts GAIN (73) on knob F.
    EXPECT_EQ(param_to_cc(73, Machine::Oneshot, values_with(0, 2)), 75);
    // With MACH 0 no knob holds GAIN, so it has no control change to send.
    EXPECT_EQ(param_to_cc(73, Machine::Oneshot, plain), std::nullopt);
}

// Every row that reaches a parameter is the row that sends it back, on every
// machine, filter machine and envelope mode.
TEST(MidiCcMap, EveryRowRoundTrips) {
    // Seven machines, six filter machines, two modes and 68 rows make 5712 combinations, so the
    // trace names the machine, MACH and CC of a failure.
    for (Machine m : test::SAMPLE_AND_SYNTH_MACHINES) {
        for (int mach = 0; mach <= 5; ++mach) {
            for (int mode = 0; mode <= 1; ++mode) {
                const auto values = values_with(mode, mach);
                for (const CcRow& row : MIDI_CC_MAP) {
                    SCOPED_TRACE(::testing::Message() << machine_name(m) << " MACH " << mach << " CC " << int(row.cc));
                    EXPECT_EQ(cc_to_param(row.cc, m), row.target);
                    const auto p = target_param(row.target, m, values);
                    // A row can lead to no parameter, for instance a knob with nothing under it on
                    // this machine; then there is nothing to send back.
                    if (p) {
                        EXPECT_EQ(param_to_cc(*p, m, values), row.cc);
                    }
                }
            }
        }
    }
    // The Midi machine's numbers do not come from the rows above, so they are checked here one by
    // one: 70 gives parameter 164, and 164 must give 70 again.
    for (std::uint8_t cc = 70; cc <= 77; ++cc) {
        const auto t = cc_to_param(cc, Machine::Midi);
        ASSERT_TRUE(t);
        EXPECT_EQ(param_to_cc(t->value, Machine::Midi, values_with(0, 0)), cc);
    }
}

}  // namespace
}  // namespace quill
