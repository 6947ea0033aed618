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

// A sounding track's block from its source to its output. The chain runs in
// two halves around the filters, so that the block's filters can run
// together (FilterState::process_chains) between them.
struct TrackBlock {
    TrackMix mix;
    TrackTaps taps;
    FxBuffer env, l, r;  // amplitude envelope, the signal

    // The track's filters over `l` and `r`.
    FilterState::Chain filter_chain(TrackVoice& v) noexcept {
        return {&v.filter_l, &v.filter_r, &v.base_width, mix.machine_first, l.data(), r.data()};
    }
};

// The first half: the amplitude envelope and the effects before the filters,
// on the source frames in `b`.
// Thread: audio
void start_track_chain(TrackVoice& v, TrackBlock& b) noexcept;

// The second half, after the filters: the effects after them, volume and pan,
// and the track's output added to `out`. A filter that was left to `defer`
// advances on silence when the block is silenced.
// Thread: audio
void finish_track_chain(TrackVoice& v, TrackBlock& b, MixBlock& out, DeferredSvf& defer) noexcept;

}  // namespace quill
