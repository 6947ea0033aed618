// One sound track of a block: note end, LFOs, pitch, filter and amplitude
// envelopes, the source machine, track effects, filters, pan, volume and the
// track's contributions to the buses and taps.
#pragma once

#include "engine/engine.hpp"
#include "engine/mix_block.hpp"

namespace quill {

// Renders track `t` (not a MIDI-machine track) into the block's buses. An
// idle track (no note, envelope idle) costs nothing and keeps its state.
// Thread: audio
void render_track(Engine& e, std::size_t t, const TrackRouting& routing, MixBlock& out) noexcept;

}  // namespace quill
