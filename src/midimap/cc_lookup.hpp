// Control-change numbers to targets and parameters back to control-change numbers,
// per source machine.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "midimap/midi_target.hpp"
#include "params/machine.hpp"

namespace quill {

// The target a received control change reaches on a track of this machine, or none.
// Midi: CC 70-77 are VAL1-VAL8, CC 94 the mute, CC 95 the level. Other machines:
// the first MIDI_CC_MAP row of that CC.
// Thread: any (lock-free)
std::optional<MidiTarget> cc_to_param(std::uint8_t cc, Machine machine) noexcept;

// The CC number that sends parameter `param` of a track, or none. Midi: VAL1-VAL8
// as CC 70-77. Other machines: the first MIDI_CC_MAP row that is this parameter
// or a SRC/FLTR knob holding it (first sub-page, for these values); the level
// and mute rows never match.
// Thread: any (lock-free)
std::optional<std::uint8_t> param_to_cc(int param, Machine machine, std::span<const std::int16_t> values) noexcept;

// The parameter id a target reaches on a track, through the knob maps for the
// knob kinds; none for level, mute and a knob without a parameter.
// Thread: any (lock-free)
std::optional<std::uint8_t> target_param(MidiTarget target, Machine machine,
                                         std::span<const std::int16_t> values) noexcept;

}  // namespace quill
