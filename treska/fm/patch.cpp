/*
 * Turns 128 packed bytes into an FmPatch by masking, shifting and clamping, so that bad bytes
 * still give fields within their ranges. The six operator blocks come first, 17 bytes each, and
 * the settings shared by the whole patch start at byte 102. Nothing is rejected and no state is
 * kept.
 */
#include "treska/fm/patch.hpp"

#include <algorithm>

namespace quill::treska {
namespace {

constexpr std::size_t OPERATOR_BLOCK_SIZE = 17;

std::uint8_t seven_bits(std::uint8_t b) noexcept { return b & 0x7F; }

// A 0..99 field.
std::uint8_t percent(std::uint8_t b) noexcept { return std::min<std::uint8_t>(seven_bits(b), 99); }

FmOperatorPatch unpack_operator(const std::uint8_t* p) noexcept {
    FmOperatorPatch op;
    for (std::size_t k = 0; k < 4; ++k) {
        op.rate[k] = percent(p[k]);
        op.level[k] = percent(p[4 + k]);
    }
    op.break_point = percent(p[8]);
    op.left_depth = percent(p[9]);
    op.right_depth = percent(p[10]);
    op.left_curve = p[11] & 0x03;
    op.right_curve = (p[11] >> 2) & 0x03;
    op.rate_scaling = p[12] & 0x07;
    // Bits 3 to 6 hold the detune. Four bits reach 15, one past the top of the range, hence the
    // hold at 14.
    op.detune = std::min<std::uint8_t>((p[12] >> 3) & 0x0F, 14);
    op.amp_mod_sensitivity = p[13] & 0x03;
    op.velocity_sensitivity = (p[13] >> 2) & 0x07;
    op.level_out = percent(p[14]);
    op.mode = p[15] & 0x01;
    op.coarse = (p[15] >> 1) & 0x1F;
    op.fine = percent(p[16]);
    return op;
}

}  // namespace

FmPatch unpack_fm_patch(std::span<const std::uint8_t, FM_PACKED_PATCH_SIZE> packed) noexcept {
    const std::uint8_t* p = packed.data();
    FmPatch patch;
    for (std::size_t k = 0; k < FM_OPERATOR_COUNT; ++k) {
        patch.op[k] = unpack_operator(p + OPERATOR_BLOCK_SIZE * k);
    }
    // Six blocks of 17 bytes end at 102, so the fixed offsets from here on depend on both sizes.
    for (std::size_t k = 0; k < 4; ++k) {
        patch.pitch_rate[k] = percent(p[102 + k]);
        patch.pitch_level[k] = percent(p[106 + k]);
    }
    patch.algorithm = p[110] & 0x1F;
    patch.feedback = p[111] & 0x07;
    patch.reset_phase = (p[111] >> 3) & 0x01;
    patch.lfo_rate = percent(p[112]);
    patch.lfo_delay = percent(p[113]);
    patch.lfo_pitch_depth = percent(p[114]);
    patch.lfo_amp_depth = percent(p[115]);
    // Byte 116 packs three fields: 0x35 gives reset 1, waveform 2 and pitch modulation sensitivity
    // 3.
    patch.lfo_reset = p[116] & 0x01;
    patch.lfo_waveform = std::min<std::uint8_t>((p[116] >> 1) & 0x07, 5);
    patch.pitch_mod_sensitivity = (seven_bits(p[116]) >> 4) & 0x07;
    patch.transpose = std::min<std::uint8_t>(seven_bits(p[117]), 48);
    for (std::size_t k = 0; k < FM_NAME_LENGTH; ++k) patch.name[k] = seven_bits(p[118 + k]);
    patch.active = 63;
    return patch;
}

}  // namespace quill::treska
