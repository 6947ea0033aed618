/*
 * Gives control targets their NRPN numbers and finds the target for a received number. The forward
 * direction is computed from ranges and a small table. The reverse keeps no table of its own: it
 * tries candidate targets through target_nrpn until one yields the wanted number, so a number
 * changed in the forward direction changes in both.
 */
#include "midimap/nrpn.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#include "midimap/cc_map.hpp"
#include "params/param_defs.hpp"

namespace quill {

namespace {

constexpr Nrpn LEVEL_NRPN{1, 100};
constexpr Nrpn MUTE_NRPN{1, 101};
constexpr int MIDI_VAL_COUNT = 16;

struct ParamNrpn {
    std::uint8_t id;
    Nrpn nrpn;
};

// Track parameters outside the LFOs that have an NRPN number (not on Midi tracks).
constexpr std::array<ParamNrpn, 30> PARAM_NRPNS{{
    {0, {3, 0}},   {1, {3, 1}},   {2, {3, 2}},   {86, {3, 7}},  {87, {3, 8}},
    {4, {1, 0}},   {5, {1, 1}},   {9, {1, 7}},   {17, {1, 20}},
    {61, {1, 16}}, {62, {1, 17}}, {63, {1, 18}}, {64, {1, 19}}, {65, {1, 23}},
    {20, {1, 30}}, {21, {1, 31}}, {22, {1, 32}}, {57, {1, 33}}, {58, {1, 34}},
    {29, {1, 36}}, {30, {1, 37}}, {31, {1, 35}},
    {23, {1, 38}}, {24, {1, 39}}, {60, {1, 40}}, {59, {1, 41}},
    {68, {1, 51}}, {69, {1, 52}}, {71, {1, 68}}, {67, {1, 69}},
}};


// LFO parameters are numbered by formula, the rest by table. The distance from LFO1_SPD splits
// into the LFO (quotient) and the value within it (remainder). LFO 1 counts from 42 and LFO 2 from
// 50. LFO 3 has a gap: its first five values take 58 to 62, and the sixth (j = 5) jumps to 65 + 5
// = 70.
std::optional<Nrpn> param_nrpn(int id) noexcept {
    if (id >= pid::LFO1_SPD && id <= pid::LFO3_DEP) {
        const int lfo = (id - pid::LFO1_SPD) / pid::LFO_STRIDE;
        const int j = (id - pid::LFO1_SPD) % pid::LFO_STRIDE;
        int lsb = 0;
        if (lfo == 0) lsb = 42 + j;
        else if (lfo == 1) lsb = 50 + j;
        else lsb = j < 5 ? 58 + j : 65 + j;
        return Nrpn{1, static_cast<std::uint8_t>(lsb)};
    }
    for (const ParamNrpn& p : PARAM_NRPNS)
        if (p.id == id) return p.nrpn;
    return std::nullopt;
}

// The sixteen values sit in two separate blocks under MSB 1: VAL1-VAL8 take LSB 16 to 23 and
// VAL9-VAL16 take 60 to 67. VAL10, for instance, is 60 + 9 - 8 = 61. Knob targets have no number
// on this machine.
std::optional<Nrpn> midi_machine_nrpn(MidiTarget target) noexcept {
    switch (target.kind) {
        case MidiTargetKind::Level: return LEVEL_NRPN;
        case MidiTargetKind::Mute: return MUTE_NRPN;
        case MidiTargetKind::Param: {
            const int id = target.value;
            if (id >= pid::VAL1 && id < pid::VAL1 + 8) return Nrpn{1, static_cast<std::uint8_t>(16 + id - pid::VAL1)};
            if (id >= pid::VAL1 + 8 && id < pid::VAL1 + MIDI_VAL_COUNT)
                return Nrpn{1, static_cast<std::uint8_t>(60 + id - pid::VAL1 - 8)};
            return std::nullopt;
        }
        case MidiTargetKind::SrcKnob:
        case MidiTargetKind::FltrKnob: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Nrpn> target_nrpn(MidiTarget target, Machine machine) noexcept {
    if (machine == Machine::Midi) return midi_machine_nrpn(target);
    switch (target.kind) {
        case MidiTargetKind::Param: return param_nrpn(target.value);
        case MidiTargetKind::SrcKnob:
            if (target.value > 7) return std::nullopt;
            return Nrpn{1, target.value};
        case MidiTargetKind::FltrKnob:
            // FLTR knobs start at LSB 16, so knob 5 is 21. A knob number past 7 is refused here,
            // as for SRC, so that it cannot run on into other numbers.
            if (target.value > 7) return std::nullopt;
            return Nrpn{1, static_cast<std::uint8_t>(target.value + 16)};
        case MidiTargetKind::Level: return LEVEL_NRPN;
        case MidiTargetKind::Mute: return MUTE_NRPN;
    }
    return std::nullopt;
}

std::optional<MidiTarget> nrpn_to_target(std::uint8_t msb, std::uint8_t lsb, Machine machine) noexcept {
    const Nrpn wanted{msb, lsb};
    if (machine == Machine::Midi) {
        // All sixteen values are tried, although only the first eight can be reached by CC.
        for (int id = pid::VAL1; id < pid::VAL1 + MIDI_VAL_COUNT; ++id)
            if (target_nrpn(MidiTarget::param(id), machine) == wanted) return MidiTarget::param(id);
        for (const MidiTarget t : {MidiTarget::mute(), MidiTarget::level()})
            if (target_nrpn(t, machine) == wanted) return t;
        return std::nullopt;
    }
    // Only targets with a row in MIDI_CC_MAP can be found. Row order settles shared numbers: 1/51
    // belongs to parameter 68 and also to the second value of LFO 2, and the row of 68 comes
    // first.
    for (const CcRow& row : MIDI_CC_MAP)
        if (target_nrpn(row.target, machine) == wanted) return row.target;
    return std::nullopt;
}

}  // namespace quill
