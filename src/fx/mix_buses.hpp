// The 24-frame buses one block of the mix passes around, and the routing
// word that says which sources reach the main mix and the sends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quill {

inline constexpr std::size_t FX_BLOCK_FRAMES = 24;
using FxBuffer = std::array<float, FX_BLOCK_FRAMES>;

struct StereoBus {
    FxBuffer l{};
    FxBuffer r{};
};

struct SendBuses {
    StereoBus delay;
    StereoBus reverb;
    StereoBus chorus;
};

// Fields of the mix routing word.
struct MixRouting {
    std::uint64_t word = 0;

    constexpr bool main_trk(std::size_t track) const noexcept { return (word >> track) & 1; }
    constexpr bool main_oth(unsigned bit) const noexcept { return (word >> (16 + bit)) & 1; }
    constexpr bool fx_trk(std::size_t track) const noexcept { return (word >> (24 + track)) & 1; }
    constexpr bool fx_oth(unsigned bit) const noexcept { return (word >> (40 + bit)) & 1; }
};

// main_oth and fx_oth bits.
inline constexpr unsigned MAIN_DELAY_RETURN = 0, MAIN_REVERB_RETURN = 1, MAIN_CHORUS_RETURN = 2,
                          MAIN_INPUT_1 = 3, MAIN_INPUT_2 = 4;
inline constexpr unsigned FX_DELAY_TO_REVERB = 0, FX_CHORUS_TO_OTHERS = 1, FX_INPUT_1 = 2,
                          FX_INPUT_2 = 3;

}  // namespace quill
