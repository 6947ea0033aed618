// The six sample machines: ONESHOT, REPITCH, GRID and SLICE share one playback
// loop; STRETCH keeps the pitch with two overlapping grains; WERP cuts the
// sample into segments timed by the tempo.
//
// The trig sets the voice's sample, range, loop point, direction and pitch;
// once per block the machine fills 24 frames per channel from them. Frames it
// does not reach are left as they are (the caller passes zeros).
#pragma once

#include <span>
#include <vector>

#include "engine/track_voice.hpp"

namespace quill {

// The values a machine reads once per block.
struct SampleBlockValues {
    float gain = 1.0f;    // LEV/100 times the trig's velocity gain
    int bars = 1;         // BARS, 1..16: the sample's length in bars
    float loop = 0.0f;    // LOOP, for a loop point that follows the parameter
    int segment = 2;      // WERP: SEG 0..6
    int play = 0;         // WERP: PLAY 0..3 orders the segments
    int mode = 0;         // WERP: MODE 0..3 plays inside a segment
    double pitch = 0.0;   // REPITCH: semitones (note, glide and bend)
    float tempo = 120.0f; // BPM
    float rate = 48000.0f;
    // STRETCH's grain window sin(pi * age / L) at whole ages (grain_window);
    // empty: computed every frame.
    std::span<const double> window{};
};

// Thread: audio
void render_sample_machine(TrackVoice& v, const SampleBlockValues& p,
                           std::span<float, BLOCK_FRAMES> left,
                           std::span<float, BLOCK_FRAMES> right) noexcept;

// STRETCH's grain length in frames at a sample rate.
// Thread: any (lock-free)
double stretch_grain_frames(float rate) noexcept;

// sin(pi * age / L) for the whole ages 0 .. L - 1 of a grain of length L at
// `rate`: the values the grains' weights take every frame.
// Thread: UI (allocates)
std::vector<double> grain_window(float rate);

}  // namespace quill
