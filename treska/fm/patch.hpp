// Six-operator FM patches: the packed 128-byte form of the built-in banks and
// the unpacked form the voice plays, one byte per field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quill::treska {

inline constexpr std::size_t FM_OPERATOR_COUNT = 6;
inline constexpr std::size_t FM_PACKED_PATCH_SIZE = 128;
inline constexpr std::size_t FM_PATCHES_PER_BANK = 32;
inline constexpr std::size_t FM_PACKED_BANK_SIZE = FM_PACKED_PATCH_SIZE * FM_PATCHES_PER_BANK;
inline constexpr std::size_t FM_NAME_LENGTH = 10;

struct FmOperatorPatch {
    std::array<std::uint8_t, 4> rate{};   // envelope rates 1-4, 0..99
    std::array<std::uint8_t, 4> level{};  // envelope levels 1-4, 0..99
    std::uint8_t left_depth = 0;          // level scaling, 0..99
    std::uint8_t right_depth = 0;
    std::uint8_t left_curve = 0;          // 0..3
    std::uint8_t right_curve = 0;
    std::uint8_t break_point = 0;         // 0..99
    std::uint8_t rate_scaling = 0;        // 0..7
    std::uint8_t amp_mod_sensitivity = 0; // 0..3
    std::uint8_t velocity_sensitivity = 0;// 0..7
    std::uint8_t level_out = 0;           // output level, 0..99
    std::uint8_t mode = 0;                // 1: fixed frequency
    std::uint8_t coarse = 0;              // 0..31
    std::uint8_t fine = 0;                // 0..99
    std::uint8_t detune = 0;              // 0..14, 7 is in tune

    bool operator==(const FmOperatorPatch&) const = default;
};

struct FmPatch {
    std::array<std::uint8_t, 4> pitch_rate{};   // 0..99
    std::array<std::uint8_t, 4> pitch_level{};  // 0..99, 50 is no shift
    std::array<FmOperatorPatch, FM_OPERATOR_COUNT> op{};
    std::array<std::uint8_t, FM_NAME_LENGTH> name{};
    std::uint8_t algorithm = 0;        // 0..31
    std::uint8_t feedback = 0;         // 0..7
    std::uint8_t reset_phase = 0;      // oscillators restart at note start
    std::uint8_t lfo_delay = 0;        // 0..99
    std::uint8_t lfo_rate = 0;         // 0..99
    std::uint8_t lfo_pitch_depth = 0;  // 0..99
    std::uint8_t lfo_amp_depth = 0;    // 0..99
    std::uint8_t lfo_reset = 0;        // LFO restarts at note start
    std::uint8_t lfo_waveform = 0;     // 0..5
    std::uint8_t pitch_mod_sensitivity = 0;  // 0..7
    std::uint8_t transpose = 0;        // 0..48
    std::uint8_t active = 63;

    bool operator==(const FmPatch&) const = default;
};

// One patch from its 128 packed bytes: value bytes are masked to 7 bits,
// 0..99 fields are held at 99, detune at 14, the LFO waveform at 5 and the
// transpose at 48.
FmPatch unpack_fm_patch(std::span<const std::uint8_t, FM_PACKED_PATCH_SIZE> packed) noexcept;

}  // namespace quill::treska
