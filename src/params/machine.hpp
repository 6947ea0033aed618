// A track's source machine and the parameter pages of the panel.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quill {

// Stored in files by variant name.
enum class Machine : std::uint8_t { Oneshot = 0, Treska = 1, Repitch = 2, Grid = 3, Slice = 4, Stretch = 5, Werp = 6, Midi = 7 };

// Must keep the order of Machine, since both lookups below convert between index and enum value.
inline constexpr std::array<std::string_view, 8> MACHINE_NAMES{
    "Oneshot", "Treska", "Repitch", "Grid", "Slice", "Stretch", "Werp", "Midi",
};

// The mask keeps a value outside the enum inside the table: 9 reads entry 1.
constexpr std::string_view machine_name(Machine m) noexcept {
    return MACHINE_NAMES[static_cast<std::size_t>(m) & 7];
}

// The match is exact, including case; an unknown or empty name gives no machine.
constexpr std::optional<Machine> machine_from_name(std::string_view s) noexcept {
    for (std::size_t i = 0; i < MACHINE_NAMES.size(); ++i)
        if (MACHINE_NAMES[i] == s) return static_cast<Machine>(i);
    return std::nullopt;
}

// The values pick the column in SUBPAGE_COUNTS.
enum class Page : std::uint8_t { Trig = 0, Src = 1, Fltr = 2, Amp = 3, Fx = 4, Mod = 5 };

// In the order of Page, because page_from_name casts the index.
inline constexpr std::array<std::string_view, 6> PAGE_NAMES{"Trig", "Src", "Fltr", "Amp", "Fx", "Mod"};

constexpr std::optional<Page> page_from_name(std::string_view s) noexcept {
    for (std::size_t i = 0; i < PAGE_NAMES.size(); ++i)
        if (PAGE_NAMES[i] == s) return static_cast<Page>(i);
    return std::nullopt;
}

}  // namespace quill
