// Indexes of the pattern's fx values that the send effects, the mixer and the
// master read (rows of SEND_DEFS 0..26 and MIXER_DEFS 27..55).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "params/counts.hpp"

namespace quill {

using FxValues = std::array<std::int16_t, FX_COUNT>;

namespace fxid {
// delay
inline constexpr std::size_t TIME = 0, X = 1, WID = 2, FDBK = 3, DEL_HPF = 4, DEL_LPF = 5,
                             DEL_REV = 6, DEL_VOL = 8;
// reverb
inline constexpr std::size_t PRE = 9, DEC = 10, FREQ = 11, GAIN = 12, REV_HPF = 13, REV_LPF = 14,
                             REV_VOL = 17;
// chorus
inline constexpr std::size_t DPTH = 18, SPD = 19, CHO_HPF = 20, WDTH = 21, CHO_DEL = 22,
                             CHO_REV = 23, CHO_VOL = 26;
// compressor, pattern volume, master overdrive
inline constexpr std::size_t THR = 27, ATK = 28, REL = 29, MUP = 30, RAT = 31, SCS = 32, SCF = 33,
                             MIX = 34, VOL = 35, MOVD = 36;
// input mixer
inline constexpr std::size_t DUAL = 37, IN = 38, BAL = 39, IN_CHO = 40, IN_DEL = 41, IN_REV = 42,
                             IN_L = 43, PAN_L = 44, L_CHO = 45, L_DEL = 46, L_REV = 47, IN_R = 48,
                             PAN_R = 49, R_CHO = 50, R_DEL = 51, R_REV = 52;
// track masks: CONTROL ALL's tracks, the compressor's tracks and its other sources
inline constexpr std::size_t CTRL_ALL = 53, COMP_TRK = 54, COMP_OTH = 55;
}  // namespace fxid

}  // namespace quill
