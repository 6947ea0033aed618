// The machines that play samples or the synthesiser: every one but MIDI.
#pragma once

#include <array>

#include "params/machine.hpp"

namespace quill::test {

inline constexpr std::array<Machine, 7> SAMPLE_AND_SYNTH_MACHINES{
    Machine::Oneshot, Machine::Treska, Machine::Repitch, Machine::Grid,
    Machine::Slice,   Machine::Stretch, Machine::Werp};

}  // namespace quill::test
