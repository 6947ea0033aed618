// One sound track of a block: note end, LFOs, pitch, filter and amplitude
// envelopes, the source machine, track effects, filters, pan, volume and the
// track's contributions to the buses and taps.
#pragma once

#include "engine/engine.hpp"
#include "engine/mix_block.hpp"
#include "engine/track_chain.hpp"

namespace quill {

// Renders track `t` (not a MIDI-machine track) up to its filters into `b`:
// false for an idle track (no note, envelope idle), which costs nothing and
// keeps its state. The block's filters and finish_track_chain, which adds
// the track to the buses of `out`, follow.
// Thread: audio
bool render_track(Engine& e, std::size_t t, const TrackRouting& routing, MixBlock& out, TrackBlock& b) noexcept;

}  // namespace quill
