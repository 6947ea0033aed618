// Renumbering of parameter values written by older model versions.
#pragma once

#include <cstdint>
#include <vector>

namespace quill {

// The LFO destination number v of a model of the given version, in the current
// numbering. Versions 3 and up keep v; results are not clamped to the table.
std::int16_t upgrade_lfo_dest(std::int16_t v, std::uint32_t version) noexcept;

// Renumbers the three LFO DEST values (ids 36, 44, 52) that the list holds.
void upgrade_param_values(std::vector<std::int16_t>& values, std::uint32_t version) noexcept;

}  // namespace quill
