// The mixer around the send effects: the external input's channels, the
// compressor with its sidechain, and the master overdrive and volume.
#pragma once

#include "fx/fx_ids.hpp"
#include "fx/fx_state.hpp"
#include "fx/mix_buses.hpp"
#include "params/value_tables.hpp"

namespace quill {

// The buses an input channel can reach.
struct InputTargets {
    StereoBus& compressor;
    StereoBus& direct;
    SendBuses& sends;
    FxBuffer& channel_1;  // mono sums, for the sidechain
    FxBuffer& channel_2;
};

// Forms the external mixer's one stereo channel (DUAL off) or two mono
// channels (DUAL on) from the input and routes them.
// Thread: audio
void mix_external_input(const FxValues& fx, MixRouting routing, const StereoBus& input,
                        InputTargets out) noexcept;

// Compresses `bus` in place, driven by `sidechain`; returns the largest gain
// reduction of the block in dB. A reduction that turns infinite or NaN resets
// the state and counts as 0.
// Thread: audio
float run_compressor(CompState& s, const FxValues& fx, float rate, const StereoBus& sidechain,
                     StereoBus& bus) noexcept;

// Master overdrive (MOVD) and pattern volume (VOL) on the main mix.
// Thread: audio
void run_master(const FxValues& fx, StereoBus& main) noexcept;

// Sidechain sources.
inline constexpr int SCS_COMPRESSOR_BUS = 0, SCS_DIRECT_BUS = 1, SCS_MAIN = 2, SCS_TRACK_1 = 3,
                     SCS_INPUTS = 19, SCS_INPUT_1 = 20, SCS_INPUT_2 = 21;

// The compressor's ratios (COMP_RATIOS) and attack times in ms
// (COMP_ATTACK_TIMES) are the parameter tables'; its release times in seconds
// cover every REL value: the parameter table's six, then the two automatic modes
// A1 and A2.
inline constexpr std::array<float, 8> COMP_RELEASE_S = [] {
    std::array<float, 8> out{};
    for (std::size_t i = 0; i < COMP_RELEASE_TIMES.size(); ++i) out[i] = COMP_RELEASE_TIMES[i];
    out[6] = 0.08f;
    out[7] = 0.2f;
    return out;
}();

}  // namespace quill
