// Engine::process_block for 16 tracks: the cost of one 24-frame block, which
// lasts 500 microseconds at 48 kHz.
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

}  // namespace
}  // namespace quill
