// The three LFOs and the performance matrix of a track voice: once per block
// they rebuild the voice's `modulation` (one value per parameter id, in
// parameter units), which every parameter read of the engine adds.
#pragma once

#include "dsp/lfo.hpp"
#include "engine/play_snapshot.hpp"
#include "engine/track_voice.hpp"

namespace quill {

inline constexpr std::size_t LFO_COUNT = 3;

// The eight values of LFO n (0..2): the lock if set, else the track value,
// plus modulation, each clamped to its parameter's range.
// Thread: audio
LfoValues lfo_param_value(const TrackVoice& v, const EngineTrack& track, std::size_t n) noexcept;

// One block of the three LFOs and the performance matrix for one track; the
// pattern track gives the values and the source machine.
// Thread: audio
void step_lfos(TrackVoice& v, const EngineTrack& track, float rate, float tempo) noexcept;

// What a trig with LFO.T on does to the LFOs, LFO 1 first.
// Thread: audio
void lfo_trig_restart(TrackVoice& v, const EngineTrack& track) noexcept;

}  // namespace quill
