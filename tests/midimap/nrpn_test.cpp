/*
 * Checks the numbering of NRPNs for track targets, from a target to its MSB and LSB and back. Both
 * directions depend on the machine, since the Midi machine has its own set of parameters under
 * numbers that other machines use differently. Two numbers are shared by two targets, and then the
 * table's order decides which one a received number selects. The first two tests check chosen
 * pairs, and the last one sends whole sets through both directions.
 */
#include "midimap/nrpn.hpp"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "midimap/cc_map.hpp"
#include "params/param_defs.hpp"
#include "midimap/print_target.hpp"
#include "midimap/machines.hpp"

namespace quill {
namespace {

TEST(MidiNrpn, TargetsHaveTheirNumbers) {
    struct Case {
        MidiTarget target;
        Machine machine;
        std::optional<Nrpn> want;
    };
    // The numbers do not run on evenly. LFO parameters 33, 48 and 53 are at 42, 57 and 62, nine
    // higher, but 54 and 56 are at 70 and 72, sixteen higher. Likewise 171 on the Midi machine is
    // at 23 and the next one, 172, at 60. A number must therefore come from the table and not from
    // a neighbour's. MSB 3 belongs to the first group, parameters such as 0 and 87; src_knob(8) is
    // one past knob H.
    const Case cases[] = {
        {MidiTarget::param(0), Machine::Oneshot, Nrpn{3, 0}},
        {MidiTarget::param(87), Machine::Oneshot, Nrpn{3, 8}},
        {MidiTarget::param(4), Machine::Treska, Nrpn{1, 0}},
        {MidiTarget::param(9), Machine::Oneshot, Nrpn{1, 7}},
        {MidiTarget::param(17), Machine::Oneshot, Nrpn{1, 20}},
        {MidiTarget::param(64), Machine::Oneshot, Nrpn{1, 19}},
        {MidiTarget::param(31), Machine::Oneshot, Nrpn{1, 35}},
        {MidiTarget::param(60), Machine::Oneshot, Nrpn{1, 40}},
        {MidiTarget::param(59), Machine::Oneshot, Nrpn{1, 41}},
        {MidiTarget::param(33), Machine::Oneshot, Nrpn{1, 42}},  // LFO 1 SPD
        {MidiTarget::param(48), Machine::Oneshot, Nrpn{1, 57}},  // LFO 2 DEP
        {MidiTarget::param(53), Machine::Oneshot, Nrpn{1, 62}},  // LFO 3 WAVE
        {MidiTarget::param(54), Machine::Oneshot, Nrpn{1, 70}},  // LFO 3 SPH
        {MidiTarget::param(56), Machine::Oneshot, Nrpn{1, 72}},  // LFO 3 DEP
        {MidiTarget::param(71), Machine::Oneshot, Nrpn{1, 68}},
        {MidiTarget::param(67), Machine::Oneshot, Nrpn{1, 69}},
        {MidiTarget::src_knob(6), Machine::Oneshot, Nrpn{1, 6}},
        {MidiTarget::fltr_knob(5), Machine::Oneshot, Nrpn{1, 21}},
        {MidiTarget::level(), Machine::Oneshot, Nrpn{1, 100}},
        {MidiTarget::mute(), Machine::Oneshot, Nrpn{1, 101}},
        {MidiTarget::param(164), Machine::Midi, Nrpn{1, 16}},
        {MidiTarget::param(171), Machine::Midi, Nrpn{1, 23}},
        {MidiTarget::param(172), Machine::Midi, Nrpn{1, 60}},
        {MidiTarget::param(179), Machine::Midi, Nrpn{1, 67}},
        {MidiTarget::level(), Machine::Midi, Nrpn{1, 100}},
        {MidiTarget::mute(), Machine::Midi, Nrpn{1, 101}},
        // No number: the list of parameters without one, the Midi machine's knobs
        // and other parameters, and VAL parameters on other machines.
        {MidiTarget::param(3), Machine::Oneshot, std::nullopt},
        {MidiTarget::param(6), Machine::Oneshot, std::nullopt},
        {MidiTarget::param(32), Machine::Oneshot, std::nullopt},
        {MidiTarget::param(66), Machine::Oneshot, std::nullopt},
        {MidiTarget::param(85), Machine::Oneshot, std::nullopt},
        {MidiTarget::param(88), Machine::Oneshot, std::nullopt},
        {MidiTarget::param(164), Machine::Oneshot, std::nullopt},
        {MidiTarget::param(9), Machine::Midi, std::nullopt},
        {MidiTarget::src_knob(4), Machine::Midi, std::nullopt},
        {MidiTarget::src_knob(8), Machine::Oneshot, std::nullopt},
    };
    for (const Case& c : cases) {
        // A target has no name in the test, so its kind and value mark the failing case.
        SCOPED_TRACE(::testing::Message() << int(c.target.kind) << "/" << int(c.target.value));
        EXPECT_EQ(target_nrpn(c.target, c.machine), c.want);
    }
}

TEST(MidiNrpn, NumbersSelectTheFirstTarget) {
    struct Case {
        std::uint8_t msb, lsb;
        Machine machine;
        std::optional<MidiTarget> want;
    };
    // The machine is part of the key: 1, 16 is parameter 164 on the Midi machine and 61 on Treska.
    // Level and mute stay at 1, 100 and 1, 101 on both kinds.
    const Case cases[] = {
        {1, 70, Machine::Oneshot, MidiTarget::param(54)},
        {1, 16, Machine::Midi, MidiTarget::param(164)},
        {1, 16, Machine::Treska, MidiTarget::param(61)},
        {1, 67, Machine::Midi, MidiTarget::param(179)},
        {1, 4, Machine::Oneshot, MidiTarget::src_knob(4)},
        {1, 22, Machine::Oneshot, MidiTarget::fltr_knob(6)},
        {1, 101, Machine::Midi, MidiTarget::mute()},
        {1, 100, Machine::Grid, MidiTarget::level()},
        {3, 7, Machine::Oneshot, MidiTarget::param(86)},
        // BASE and WIDTH come before LFO 2 MULT and FADE in the table and share their numbers.
        {1, 51, Machine::Oneshot, MidiTarget::param(68)},
        {1, 52, Machine::Oneshot, MidiTarget::param(69)},
        {1, 0, Machine::Midi, std::nullopt},
        {1, 3, Machine::Oneshot, std::nullopt},  // SRC knob D has no row
        {2, 0, Machine::Oneshot, std::nullopt},  // the fx MSB is not a track's
        {1, 127, Machine::Oneshot, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.msb) << "," << int(c.lsb));
        EXPECT_EQ(nrpn_to_target(c.msb, c.lsb, c.machine), c.want);
    }
}

// Every target's number selects that target again, except the two LFO 2 fields
// whose numbers BASE and WIDTH reach first.
TEST(MidiNrpn, EveryNumberRoundTrips) {
    for (Machine m : test::SAMPLE_AND_SYNTH_MACHINES) {
        // Collects the targets whose number leads to another target. A new set for each machine
        // keeps one machine's result from hiding a difference on the next.
        std::set<int> shadowed;
        for (const CcRow& row : MIDI_CC_MAP) {
            const auto n = target_nrpn(row.target, m);
            // A target without a number has no way back to test.
            if (!n) continue;
            const auto back = nrpn_to_target(n->msb, n->lsb, m);
            // The next line dereferences the result, so a missing one must stop the test here.
            ASSERT_TRUE(back);
            if (*back != row.target) shadowed.insert(row.target.value);
        }
        // The set must match exactly, so a further clash fails, and so does a change of order in
        // the table. Parameter 42, for example, has number 1, 51, and that number selects 68.
        EXPECT_EQ(shadowed, (std::set<int>{42, 43})) << machine_name(m);
    }
    // Mute, level and the sixteen parameters 164 to 179 make 18 targets. No exception is allowed
    // here: their numbers, 16 to 23, 60 to 67, 100 and 101, do not overlap, so each target must
    // come back as itself.
    std::vector<MidiTarget> midi{MidiTarget::mute(), MidiTarget::level()};
    for (int id = 164; id <= 179; ++id) midi.push_back(MidiTarget::param(id));
    for (const MidiTarget t : midi) {
        const auto n = target_nrpn(t, Machine::Midi);
        ASSERT_TRUE(n);
        EXPECT_EQ(nrpn_to_target(n->msb, n->lsb, Machine::Midi), t);
    }
}

}  // namespace
}  // namespace quill
