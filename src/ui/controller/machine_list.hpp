// The MACHINE list's source rows and the machines' names as the panel shows
// them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "params/machine.hpp"

namespace quill {

// Row -> machine of the source tab.
inline constexpr std::array<Machine, 8> MACHINE_LIST_ORDER{
    Machine::Oneshot, Machine::Werp, Machine::Stretch, Machine::Repitch,
    Machine::Slice,   Machine::Grid, Machine::Midi,    Machine::Treska,
};

// The machine names by Machine value.
inline constexpr std::array<std::string_view, 8> MACHINE_LABELS{
    "ONESHOT", "TRESKA", "REPITCH", "GRID", "SLICE", "STRETCH", "WERP", "MIDI",
};

constexpr std::string_view machine_label(Machine m) noexcept {
    return MACHINE_LABELS[static_cast<std::size_t>(m) & 7];
}

// The row of a machine on the source tab (0 for a value outside the list).
constexpr std::uint64_t machine_list_row(Machine m) noexcept {
    for (std::size_t i = 0; i < MACHINE_LIST_ORDER.size(); ++i)
        if (MACHINE_LIST_ORDER[i] == m) return i;
    return 0;
}

}  // namespace quill
