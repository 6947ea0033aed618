// Engine::process_block for 16 tracks: the cost of one 24-frame block, which
// lasts 500 microseconds at 48 kHz. The goal for the whole sounding mix is
// under 25 microseconds (5 % of the block).
#include <benchmark/benchmark.h>

#include "dsp/flush_denormals.hpp"
#include "engine/audio_handle.hpp"
#include "params/param_defs.hpp"

namespace quill {
namespace {

std::unique_ptr<PlaySnapshot> sixteen_tracks() {
    auto s = std::make_unique<PlaySnapshot>();
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        s->tracks[t].machine = t % 4 == 3 ? Machine::Midi : Machine::Oneshot;
        s->tracks[t].values[pid::CHAN] = std::int16_t(t % 16 + 1);
        s->tracks[t].values[pid::VAL1] = std::int16_t(t);
        s->tracks[t].steps.resize(STEP_COUNT);
    }
    return s;
}

void BM_ProcessBlock16Tracks(benchmark::State& state) {
    ScopedFlushDenormals ftz;
    auto link = connect_engine(sixteen_tracks(), 48000, COMMAND_RING_CAPACITY, true);
    store(link.handle.shared->midi_send_flags, SEND_MIDI_CLOCK | SEND_MIDI_TRANSPORT);
    (void)link.handle.send_command(cmd::StartOrPause{});
    link.engine->drain_commands();
    for (auto _ : state) {
        link.engine->process_block();
        benchmark::DoNotOptimize(link.engine->out_left.data());
        // Keep the MIDI ring from filling, as the "midi-out" thread would.
        while (link.handle.midi->pop()) {
        }
    }
}
BENCHMARK(BM_ProcessBlock16Tracks)->Unit(benchmark::kMicrosecond);

// Sixteen sounding sample tracks (ONESHOT, REPITCH, GRID, SLICE, STRETCH and
// WERP in turn), each through its filter machine (all six in turn), the
// base-width filter, three LFOs and all three sends; the send
// effects and the compressor run on the mix.
std::unique_ptr<PlaySnapshot> sounding_samples() {
    constexpr Machine machines[] = {Machine::Oneshot, Machine::Repitch, Machine::Grid,
                                    Machine::Slice,   Machine::Stretch, Machine::Werp};
    auto s = std::make_unique<PlaySnapshot>();
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        EngineTrack& tr = s->tracks[t];
        tr.machine = machines[t % 6];
        auto& v = tr.values;
        v[pid::MACH] = std::int16_t(t % 6);
        v[pid::FREQ] = 90;
        v[pid::RESO] = 40;
        v[65] = 30;                            // filter envelope depth
        v[68] = 10, v[69] = 100;               // BASE, WIDTH
        v[29] = v[30] = v[31] = 40;            // DEL, REV, CHR sends
        v[pid::PLAY] = 2;                      // WERP: segments repeat
        v[33] = 40, v[36] = 22, v[37] = 1, v[40] = 30;  // LFO 1 sine on FREQ
        v[41] = 20, v[44] = 40, v[45] = 0, v[48] = 20;  // LFO 2 triangle on PAN
        v[49] = 10, v[52] = 41, v[53] = 6, v[56] = 10;  // LFO 3 random on VOL
        tr.steps.resize(STEP_COUNT);
    }
    s->fx[53 + 1] = -1;  // every track through the compressor
    s->fx[27] = 60;      // THR: the compressor works
    return s;
}

void BM_ProcessBlock16SoundingSampleTracks(benchmark::State& state) {
    ScopedFlushDenormals ftz;
    auto link = connect_engine(sounding_samples(), 48000, COMMAND_RING_CAPACITY, false);
    Engine& e = *link.engine;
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
    }
    for (auto _ : state) {
        e.process_block();
        benchmark::DoNotOptimize(e.out_left.data());
    }
    std::size_t sounding = 0;
    for (const auto& v : e.voices) sounding += v->playing;
    state.counters["sounding"] = double(sounding);
}
BENCHMARK(BM_ProcessBlock16SoundingSampleTracks)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quill
