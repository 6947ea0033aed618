// NRPN numbers of the control targets, per source machine, in both directions.
#pragma once

#include <optional>

#include "midimap/midi_target.hpp"
#include "params/machine.hpp"

namespace quill {

// The NRPN number of a target on a track of this machine, or none.
// Thread: any (lock-free)
std::optional<Nrpn> target_nrpn(MidiTarget target, Machine machine) noexcept;

// The target that has this NRPN number on a track of this machine, or none. When
// several targets share a number the first candidate wins: for Midi VAL1-VAL16,
// then the mute, then the level; for the other machines the MIDI_CC_MAP rows in
// table order.
// Thread: any (lock-free)
std::optional<MidiTarget> nrpn_to_target(std::uint8_t msb, std::uint8_t lsb, Machine machine) noexcept;

}  // namespace quill
