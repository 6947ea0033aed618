// Sixteen sounding tracks for whole-mix tests and the engine benchmark: every
// source machine, every filter machine, the base-width filter, LFOs on filter,
// pan and volume, all three sends and a working compressor.
#pragma once

#include <memory>

#include "engine/engine.hpp"
#include "fx/fx_ids.hpp"

namespace quill::test {

inline constexpr Machine SOUNDING_MACHINES[] = {Machine::Oneshot, Machine::Repitch, Machine::Grid,
                                                Machine::Slice,   Machine::Stretch, Machine::Werp,
                                                Machine::Treska};

// With `samples_only` the tracks take the six sample machines in turn.
inline std::unique_ptr<PlaySnapshot> sounding_snapshot(bool samples_only = false) {
    auto s = std::make_unique<PlaySnapshot>();
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        EngineTrack& tr = s->tracks[t];
        tr.machine = SOUNDING_MACHINES[t % (samples_only ? 6 : 7)];
        tr.steps.resize(STEP_COUNT);
        auto& v = tr.values;
        v[pid::MACH] = std::int16_t(t % 6);
        v[pid::FREQ] = 90;
        v[pid::RESO] = 40;
        v[65] = 30;                 // filter envelope depth
        v[68] = 10;                 // BASE
        v[69] = 100;                // WIDTH
        v[29] = v[30] = v[31] = 40; // sends
        v[pid::PLAY] = 2;           // WERP: segments repeat
        v[33] = 40, v[36] = 22, v[37] = 1, v[40] = 30;  // LFO 1 on FREQ
        v[41] = 20, v[44] = 40, v[45] = 0, v[48] = 20;  // LFO 2 on PAN
        v[49] = 10, v[52] = 41, v[53] = 6, v[56] = 10;  // LFO 3 on VOL
    }
    s->fx[fxid::THR] = 60;
    return s;
}

// Starts every track's voice as a long note on a looping noise-like sample.
inline void start_sounding_voices(Engine& e) {
    auto sample = std::make_shared<SampleData>();
    std::uint32_t seed = 7;
    for (int i = 0; i < 96000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float x = float(seed >> 8) / float(1 << 24) - 0.5f;
        sample->left.push_back(x);
        sample->right.push_back(-x);
    }
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        TrackVoice& v = *e.voices[t];
        v.machine = e.current->tracks[t].machine;
        v.sample = sample;
        v.start = v.pos = 0.0;
        v.end = 96000.0;
        v.loop_start = 1000.0;
        v.looping = true;
        v.playing = true;
        v.gate_on = true;
        v.gate_left = GATE_FOREVER;
        v.amp_env.stage = ENV_ATTACK;
        v.amp_env.hold_forever = 1;
        v.synth_mod.trigger = 1.0f;
        v.synth_mod.level = 1.0f;
    }
}

}  // namespace quill::test
