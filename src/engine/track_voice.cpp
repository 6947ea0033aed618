/*
 * Builds a track's synthesis voice, with trigger and level patched so that start_sound's values
 * count.
 */
#include "engine/track_voice.hpp"

namespace quill {

TrackVoice::TrackVoice(float rate) : voice(std::make_unique<Voice>(BLOCK_FRAMES, rate)) {
    voice->init();
    synth_mod.trigger_patched = true;
    synth_mod.level_patched = true;
    midi_sent.fill(MIDI_NOTHING_SENT);
}

}  // namespace quill
