// The audio of one track through a block, after its source: the amplitude
// envelope, bit and sample-rate reduction, overdrive, the filters, volume and
// pan, then the track's share of the buses and taps. Each step is one pass
// over the 24 frames, so that the plain arithmetic ones vectorise; frame for
// frame every value is the one the frame-by-frame chain gives.
#pragma once

#include "dsp/deferred_svf.hpp"
#include "engine/mix_block.hpp"
#include "engine/track_voice.hpp"

namespace quill {

// The block values of the track's effects, pan, volume and sends.
struct TrackMix {
    float pan_l = 0.0f, pan_r = 0.0f;
    float gain = 0.0f, usb_gain = 0.0f;
    float quantum = 0.0f;               // bit reduction, 0 = off
    float drive = 0.0f, makeup = 1.0f;  // overdrive, drive 0 = off
    float hold = 0.0f;                  // sample-rate reduction frames, 0 = off
    bool srr_after = false, od_after = false, machine_first = false;
    float del = 0.0f, rev = 0.0f, chr = 0.0f;
};

// Where the track's output goes in this block.
struct TrackTaps {
    bool usb_left = false, usb_right = false;  // USB track taps
    bool to_main = false;
    StereoBus* main_bus = nullptr;             // compressor or direct bus
    bool record = false, sidechain = false;
};

// Runs the chain on the source frames `l` and `r` (changed in place) and adds
// the track's output to `out`. A bypassed state-variable filter machine
// leaves its state update to `defer`.
// Thread: audio
void run_track_chain(TrackVoice& v, const TrackMix& m, const TrackTaps& taps, FxBuffer& l,
                     FxBuffer& r, MixBlock& out, DeferredSvf& defer) noexcept;

}  // namespace quill
