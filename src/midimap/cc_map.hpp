// The fixed MIDI implementation of the track and fx parameters: the control-change
// rows of the tracks (searched first match first, so the order matters) and the CC
// and NRPN numbers of the pattern's fx values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "midimap/midi_target.hpp"

namespace quill {

struct CcRow {
    std::uint8_t cc;
    MidiTarget target;
};

namespace detail {
constexpr CcRow cc_param(int cc, int id) noexcept { return {static_cast<std::uint8_t>(cc), MidiTarget::param(id)}; }
constexpr CcRow cc_src(int cc, int knob) noexcept { return {static_cast<std::uint8_t>(cc), MidiTarget::src_knob(knob)}; }
constexpr CcRow cc_fltr(int cc, int knob) noexcept { return {static_cast<std::uint8_t>(cc), MidiTarget::fltr_knob(knob)}; }
}  // namespace detail

inline constexpr std::size_t MIDI_CC_ROW_COUNT = 68;

// The track mute and level: the same numbers on every machine, MIDI included.
inline constexpr std::uint8_t MUTE_CC = 94;
inline constexpr std::uint8_t LEVEL_CC = 95;

// Every machine but Midi; the Midi machine has its own short list (cc_to_param).
inline constexpr std::array<CcRow, MIDI_CC_ROW_COUNT> MIDI_CC_MAP{{
    {MUTE_CC, MidiTarget::mute()},
    {LEVEL_CC, MidiTarget::level()},
    // trig: NOTE, VEL, LEN; FLT.T, LFO.T, PTIM, PORT
    detail::cc_param(3, 0), detail::cc_param(4, 1), detail::cc_param(5, 2),
    detail::cc_param(13, 79), detail::cc_param(14, 78), detail::cc_param(9, 86), detail::cc_param(65, 87),
    // source: TUNE, PLAY, knobs E-G, LEV
    detail::cc_param(16, 4), detail::cc_param(17, 5),
    detail::cc_src(20, 4), detail::cc_src(21, 5), detail::cc_src(22, 6),
    detail::cc_param(23, 9),
    // filter: FREQ, knobs F-G, ENV, ATK DEC SUS REL, DEL KEY.T BASE WIDTH RSET
    detail::cc_param(74, 17),
    detail::cc_fltr(75, 5), detail::cc_fltr(76, 6),
    detail::cc_param(77, 65),
    detail::cc_param(70, 61), detail::cc_param(71, 62), detail::cc_param(72, 63), detail::cc_param(73, 64),
    detail::cc_param(91, 66), detail::cc_param(92, 67), detail::cc_param(26, 68), detail::cc_param(27, 69),
    detail::cc_param(111, 71),
    // amp: ATK HOLD DEC SUS REL, RSET MODE, PAN VOL
    detail::cc_param(79, 20), detail::cc_param(80, 21), detail::cc_param(81, 22), detail::cc_param(82, 57),
    detail::cc_param(83, 58),
    detail::cc_param(88, 59), detail::cc_param(87, 60),
    detail::cc_param(90, 23), detail::cc_param(89, 24),
    // fx: BR OVER SRR ROUT, DEL REV CHR sends
    detail::cc_param(54, 25), detail::cc_param(57, 26), detail::cc_param(55, 27), detail::cc_param(56, 28),
    detail::cc_param(84, 29), detail::cc_param(85, 30), detail::cc_param(12, 31),
    // LFO 1: SPD MULT FADE DEST WAVE SPH MODE DEP
    detail::cc_param(102, 33), detail::cc_param(103, 34), detail::cc_param(104, 35), detail::cc_param(105, 36),
    detail::cc_param(106, 37), detail::cc_param(107, 38), detail::cc_param(108, 39), detail::cc_param(109, 40),
    // LFO 2
    detail::cc_param(112, 41), detail::cc_param(113, 42), detail::cc_param(114, 43), detail::cc_param(115, 44),
    detail::cc_param(116, 45), detail::cc_param(117, 46), detail::cc_param(118, 47), detail::cc_param(119, 48),
    // LFO 3
    detail::cc_param(78, 49), detail::cc_param(52, 50), detail::cc_param(53, 51), detail::cc_param(28, 52),
    detail::cc_param(29, 53), detail::cc_param(30, 54), detail::cc_param(31, 55), detail::cc_param(86, 56),
}};

// One fx value of the pattern with MIDI numbers; its NRPN MSB is always FX_NRPN_MSB.
struct FxMidiRow {
    std::uint8_t fx;        // fx value index 0-55
    std::uint8_t cc;
    std::uint8_t nrpn_lsb;
};

inline constexpr std::uint8_t FX_NRPN_MSB = 2;
inline constexpr std::size_t FX_MIDI_ROW_COUNT = 33;

// Fx values 7, 15, 16, 24, 25 (empty send rows) and 38-55 have no MIDI numbers.
inline constexpr std::array<FxMidiRow, FX_MIDI_ROW_COUNT> FX_MIDI_MAP{{
    // delay: TIME X WID FDBK HPF LPF REV, VOL
    {0, 21, 0}, {1, 22, 1}, {2, 23, 2}, {3, 24, 3}, {4, 25, 4}, {5, 26, 5}, {6, 27, 6},
    {8, 28, 7},
    // reverb: PRE DEC FREQ GAIN HPF LPF, VOL
    {9, 29, 8}, {10, 30, 9}, {11, 31, 10}, {12, 89, 11}, {13, 90, 12}, {14, 91, 13},
    {17, 92, 15},
    // chorus: DPTH SPD HPF WDTH DEL REV, VOL
    {18, 16, 41}, {19, 9, 42}, {20, 70, 43}, {21, 71, 44}, {22, 12, 45}, {23, 13, 46},
    {26, 14, 47},
    // mixer: THR ATK REL MUP RAT SCS SCF MIX VOL, MOVD, DUAL
    {27, 111, 16}, {28, 112, 17}, {29, 113, 18}, {30, 114, 19}, {31, 115, 20}, {32, 116, 21},
    {33, 117, 22}, {34, 118, 23}, {35, 119, 24},
    {36, 17, 37},
    {37, 82, 40},
}};

// The row of fx value `fx`, of CC `cc`, or of NRPN LSB `lsb` (MSB FX_NRPN_MSB); none
// without one.
// Thread: any (lock-free)
constexpr std::optional<FxMidiRow> fx_midi_row_of_fx(std::size_t fx) noexcept {
    for (const FxMidiRow& r : FX_MIDI_MAP)
        if (r.fx == fx) return r;
    return std::nullopt;
}
constexpr std::optional<FxMidiRow> fx_midi_row_of_cc(std::uint8_t cc) noexcept {
    for (const FxMidiRow& r : FX_MIDI_MAP)
        if (r.cc == cc) return r;
    return std::nullopt;
}
constexpr std::optional<FxMidiRow> fx_midi_row_of_lsb(std::uint8_t lsb) noexcept {
    for (const FxMidiRow& r : FX_MIDI_MAP)
        if (r.nrpn_lsb == lsb) return r;
    return std::nullopt;
}

}  // namespace quill
