// The 69 destinations of the LFOs and of the modulation sources.
#pragma once

#include <array>
#include <cstdint>

namespace quill {

// Tells how a and b of a row are read. The two knob kinds name a position, not a parameter, so
// lfo_dest_param resolves them against the track's machine at each call.
enum class LfoDestKind : std::uint8_t {
    None,      // no destination
    LfoField,  // field b of LFO a: parameter 33 + 8a + b
    SrcKnob,   // knob a of the source page (depends on the source machine)
    FltrKnob,  // knob a of the filter page (depends on the filter machine)
    Param,     // the fixed parameter id a
};

// b matters only for LfoField and is 0 in the other rows. lfo_dest_text builds a string view from
// name, so it must not be null.
struct LfoDest {
    LfoDestKind kind;
    std::uint16_t a;
    std::uint16_t b;
    const char* name;
};

// Must equal the number of rows written below: extra rows fail to compile, but missing ones would
// silently become None rows with a null name.
inline constexpr std::size_t LFO_DEST_COUNT = 69;

namespace detail {
// lfo counts from 0: lfo_field(1, 4) is parameter 33 + 8 + 4 = 45.
constexpr LfoDest lfo_field(int lfo, int field, const char* n) {
    return {LfoDestKind::LfoField, static_cast<std::uint16_t>(lfo), static_cast<std::uint16_t>(field), n};
}
// lfo_dest_param narrows the id to 8 bits, so it must stay below 256.
constexpr LfoDest param(int id, const char* n) {
    return {LfoDestKind::Param, static_cast<std::uint16_t>(id), 0, n};
}
}  // namespace detail

// The index is the destination value itself, so moving a row changes what existing values mean.
// dest_page_label also relies on the order: LFO fields in rows 1-7 are labelled LFO1, later ones
// LFO2. Knobs count from A = 0, so SRC E (a = 4) reaches parameter 7 on Oneshot but 13 on Treska.
inline constexpr std::array<LfoDest, LFO_DEST_COUNT> LFO_DESTS{{
    {LfoDestKind::None, 0, 0, "NONE"},
    detail::lfo_field(0, 0, "L1 SPD"), detail::lfo_field(0, 1, "L1 MULT"),
    detail::lfo_field(0, 2, "L1 FADE"), detail::lfo_field(0, 4, "L1 WAVE"),
    detail::lfo_field(0, 5, "L1 SPH"), detail::lfo_field(0, 6, "L1 MODE"),
    detail::lfo_field(0, 7, "L1 DEP"),
    detail::lfo_field(1, 0, "L2 SPD"), detail::lfo_field(1, 1, "L2 MULT"),
    detail::lfo_field(1, 2, "L2 FADE"), detail::lfo_field(1, 4, "L2 WAVE"),
    detail::lfo_field(1, 5, "L2 SPH"), detail::lfo_field(1, 6, "L2 MODE"),
    detail::lfo_field(1, 7, "L2 DEP"),
    detail::param(4, "TUNE"), detail::param(5, "PLAY"), detail::param(6, "SAMP"),
    {LfoDestKind::SrcKnob, 4, 0, "SRC E"}, {LfoDestKind::SrcKnob, 5, 0, "SRC F"},
    {LfoDestKind::SrcKnob, 6, 0, "SRC G"},
    detail::param(9, "LEV"), detail::param(17, "FREQ"),
    {LfoDestKind::FltrKnob, 5, 0, "FLTR F"}, {LfoDestKind::FltrKnob, 6, 0, "FLTR G"},
    detail::param(65, "F.ENV"), detail::param(66, "F.DEL"), detail::param(61, "F.ATK"),
    detail::param(62, "F.DEC"), detail::param(63, "F.SUS"), detail::param(64, "F.REL"),
    detail::param(71, "F.RSET"),
    detail::param(68, "BASE"), detail::param(69, "WIDTH"), detail::param(67, "KEY.T"),
    detail::param(20, "ATK"), detail::param(21, "HOLD"), detail::param(22, "DEC"),
    detail::param(57, "SUS"), detail::param(58, "REL"),
    detail::param(23, "PAN"), detail::param(24, "VOL"),
    detail::param(29, "DEL"), detail::param(30, "REV"), detail::param(31, "CHR"),
    detail::param(25, "BR"), detail::param(27, "SRR"), detail::param(28, "ROUT"),
    detail::param(26, "OVER"),
    detail::param(157, "PB"), detail::param(158, "AT"), detail::param(159, "MW"),
    detail::param(160, "BC"),
    detail::param(164, "CC1"), detail::param(165, "CC2"), detail::param(166, "CC3"),
    detail::param(167, "CC4"), detail::param(168, "CC5"), detail::param(169, "CC6"),
    detail::param(170, "CC7"), detail::param(171, "CC8"), detail::param(172, "CC9"),
    detail::param(173, "CC10"), detail::param(174, "CC11"), detail::param(175, "CC12"),
    detail::param(176, "CC13"), detail::param(177, "CC14"), detail::param(178, "CC15"),
    detail::param(179, "CC16"),
}};

}  // namespace quill
