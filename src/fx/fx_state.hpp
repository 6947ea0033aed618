// The state of the three send effects (delay, reverb, chorus) and of the
// compressor. Built once with the engine; the lines keep ringing across
// pattern changes and transport stops.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dsp/float_memo.hpp"
#include "fx/reverb_lines.hpp"

namespace quill {

inline constexpr std::size_t REVERB_COMBS = 8;
inline constexpr std::size_t REVERB_ALLPASSES = 4;
// Comb and all-pass lengths in frames at 44100 Hz; the right channel adds 23.
struct ReverbTuning {
    std::array<std::uint32_t, REVERB_COMBS> combs;
    std::array<std::uint32_t, REVERB_ALLPASSES> allpasses;
};
inline constexpr ReverbTuning REVERB_TUNING{{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617},
                                            {556, 441, 341, 225}};
inline constexpr std::uint32_t REVERB_STEREO_SPREAD = 23;

struct FxState {
    // Thread: UI (allocates every line)
    explicit FxState(float rate);

    std::vector<float> delay_line_l, delay_line_r;  // 8.5 s
    std::vector<float> predelay_line;               // 0.5 s + 1 frame
    std::vector<Comb> combs_l, combs_r;
    std::vector<Allpass> allpasses_l, allpasses_r;
    std::vector<float> chorus_line_l, chorus_line_r;  // 50 ms
    std::uint64_t delay_write = 0;
    float delay_hp_l = 0.0f, delay_hp_coef_l = 0.0f, delay_hp_r = 0.0f, delay_hp_coef_r = 0.0f;
    float delay_lp_l = 0.0f, delay_lp_coef_l = 0.0f, delay_lp_r = 0.0f, delay_lp_coef_r = 0.0f;
    std::uint64_t predelay_write = 0;
    float reverb_hp = 0.0f, reverb_hp_coef = 0.0f, reverb_lp = 0.0f, reverb_lp_coef = 0.0f;
    std::uint64_t chorus_write = 0;
    float chorus_hp = 0.0f, chorus_hp_coef = 0.0f;
    float rate = 48000.0f;
    float delay_time = 0.0f;  // smoothed, in frames
    float chorus_phase = 0.0f;

    // Frames since a value other than zero was last written into each
    // effect's lines (counted in whole blocks, saturating): once a count
    // reaches its line's length the line holds only zeros. With silent
    // inputs and zero filter states the effect's output is then silence, and
    // its block only moves the write positions and the smoothed values on.
    // The lines start empty: quiet since ever.
    static constexpr std::uint64_t QUIET_SINCE_EVER = UINT64_MAX / 2;
    std::uint64_t chorus_quiet = QUIET_SINCE_EVER, delay_quiet = QUIET_SINCE_EVER,
                  predelay_quiet = QUIET_SINCE_EVER, tank_quiet = QUIET_SINCE_EVER;
    std::size_t tank_frames = 0;  // the longest comb or all-pass line
    FloatMemo chorus_step_memo;   // the chorus LFO's step per frame, by SPD
    // Block-rate coefficients by their knob (the rate stays): the chorus's
    // high-pass, the delay's filters and stereo width, the reverb's filters.
    FloatMemo chorus_hp_memo, delay_hp_memo, delay_lp_memo, delay_pan_l_memo, delay_pan_r_memo, reverb_hp_memo,
        reverb_lp_memo;
};

// The compressor's block constants, computed from its knobs and the rate.
struct CompConstants {
    float threshold, slope, makeup, mix, quiet_level;
    float fast_up, fast_down, slow_up, slow_down;
    float sc_lp_coef, sc_hp_coef;  // the sidechain filter's, when on
};

// The compressor's sidechain filters and gain reduction (dB).
struct CompState {
    float sc_lp_l = 0.0f, sc_lp_coef_l = 0.0f, sc_lp_r = 0.0f, sc_lp_coef_r = 0.0f;
    float sc_hp_l = 0.0f, sc_hp_coef_l = 0.0f, sc_hp_r = 0.0f, sc_hp_coef_r = 0.0f;
    float reduction = 0.0f;
    float slow_reduction = 0.0f;  // for the automatic release
    // The constants of the last block and the knobs and rate they came from.
    CompConstants constants{};
    std::array<std::int64_t, 8> constants_key{};
    bool constants_valid = false;
};

}  // namespace quill
