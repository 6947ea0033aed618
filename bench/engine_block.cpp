// Engine::process_block for 16 tracks: the cost of one 24-frame block, which
// lasts 500 microseconds at 48 kHz. The goal for the whole sounding mix is
// under 25 microseconds (5 % of the block).
#include <benchmark/benchmark.h>

#include "dsp/flush_denormals.hpp"
#include "engine/audio_handle.hpp"
#include "engine/sounding_tracks.hpp"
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
// base-width filter, three LFOs and all three sends; the send effects and the
// compressor run on the mix.
void BM_ProcessBlock16SoundingSampleTracks(benchmark::State& state) {
    ScopedFlushDenormals ftz;
    auto link = connect_engine(test::sounding_snapshot(true), 48000, COMMAND_RING_CAPACITY, false);
    Engine& e = *link.engine;
    test::start_sounding_voices(e);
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
