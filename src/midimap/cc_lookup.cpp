/*
 * Maps control-change numbers to track targets and parameters back to numbers, with a fixed block
 * for Midi tracks and a search of MIDI_CC_MAP for the other machines. Both directions walk the
 * same table from the top, so reordering its rows can change either answer. The way back runs each
 * row through target_param, because a knob row names a position and not a parameter.
 */
#include "midimap/cc_lookup.hpp"

#include "midimap/cc_map.hpp"
#include "params/page_map.hpp"
#include "params/param_defs.hpp"

namespace quill {

namespace {

constexpr std::uint8_t MIDI_VAL_FIRST_CC = 70;
constexpr std::uint8_t MIDI_VAL_LAST_CC = 77;

}  // namespace

std::optional<MidiTarget> cc_to_param(std::uint8_t cc, Machine machine) noexcept {
    if (machine == Machine::Midi) {
        // The block is contiguous, so the offset picks the value: CC 72 is 72 - 70 = 2 past VAL1,
        // which is VAL3.
        if (cc >= MIDI_VAL_FIRST_CC && cc <= MIDI_VAL_LAST_CC)
            return MidiTarget::param(pid::VAL1 + (cc - MIDI_VAL_FIRST_CC));
        if (cc == MUTE_CC) return MidiTarget::mute();
        if (cc == LEVEL_CC) return MidiTarget::level();
        return std::nullopt;
    }
    for (const CcRow& row : MIDI_CC_MAP)
        if (row.cc == cc) return row.target;
    return std::nullopt;
}

std::optional<std::uint8_t> target_param(MidiTarget target, Machine machine,
                                         std::span<const std::int16_t> values) noexcept {
    switch (target.kind) {
        case MidiTargetKind::Param: return target.value;
        case MidiTargetKind::SrcKnob:
            // The knob number indexes the page's eight knobs directly, so anything above 7 must
            // stop here.
            if (target.value > 7) return std::nullopt;
            return page_knobs(Page::Src, machine, 0, values)[target.value];
        case MidiTargetKind::FltrKnob:
            if (target.value > 7) return std::nullopt;
            return page_knobs(Page::Fltr, machine, 0, values)[target.value];
        case MidiTargetKind::Level:
        case MidiTargetKind::Mute: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> param_to_cc(int param, Machine machine, std::span<const std::int16_t> values) noexcept {
    if (machine == Machine::Midi) {
        if (param >= pid::VAL1 && param < pid::VAL1 + 8)
            return static_cast<std::uint8_t>(MIDI_VAL_FIRST_CC + (param - pid::VAL1));
        return std::nullopt;
    }
    for (const CcRow& row : MIDI_CC_MAP) {
        // Level and mute rows resolve to none and are passed over. Parameter 4 stops at the row of
        // CC 16, before any knob row is tried.
        const std::optional<std::uint8_t> p = target_param(row.target, machine, values);
        if (p && *p == param) return row.cc;
    }
    return std::nullopt;
}

}  // namespace quill
