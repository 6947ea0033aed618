// The pattern's three send effects: chorus, then delay (which may take the
// chorus), then reverb (which may take both), and their returns to the mix.
// Settings are read from the pattern's fx values once per block.
#pragma once

#include "fx/fx_ids.hpp"
#include "fx/fx_state.hpp"
#include "fx/mix_buses.hpp"

namespace quill {

// The outputs of the three effects for one block, before their return levels.
struct EffectOutputs {
    StereoBus chorus;
    StereoBus delay;
    StereoBus reverb;
};

// Thread: audio
void run_chorus(FxState& s, const FxValues& fx, const StereoBus& send, StereoBus& out) noexcept;

// `chorus_gain` is the chorus-to-delay level (0 when that send is off).
// Thread: audio
void run_delay(FxState& s, const FxValues& fx, float tempo, const StereoBus& send,
               const StereoBus& chorus, float chorus_gain, StereoBus& out) noexcept;

// `delay_gain` and `chorus_gain` are the delay-to-reverb and chorus-to-reverb
// levels (0 when off).
// Thread: audio
void run_reverb(FxState& s, const FxValues& fx, const StereoBus& send, const StereoBus& delay,
                float delay_gain, const StereoBus& chorus, float chorus_gain,
                StereoBus& out) noexcept;

// All three effects on the block's sends; the returns that `routing` lets
// into the main mix are added to `returns`.
// Thread: audio
void run_send_effects(FxState& s, const FxValues& fx, float tempo, MixRouting routing,
                      const SendBuses& sends, EffectOutputs& outputs, StereoBus& returns) noexcept;

// The delay's target time in frames: TIME counts 128th notes at the tempo.
// Thread: any (lock-free)
double delay_target_frames(float time, float tempo, float rate, std::size_t line_frames) noexcept;

}  // namespace quill
