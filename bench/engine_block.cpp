// Engine::process_block for 16 tracks: the cost of one 24-frame block, which
// lasts 500 microseconds at 48 kHz: idle, with a playing pattern, and with 16
// sounding tracks. The goal for the sixteen sounding sample tracks is 7
// microseconds (1.4 % of the block).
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

// Starts the transport and times one block per iteration.
void play_blocks(benchmark::State& state, EngineConnection& link) {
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

void BM_ProcessBlock16Tracks(benchmark::State& state) {
    ScopedFlushDenormals ftz;
    auto link = connect_engine(sixteen_tracks(), 48000, COMMAND_RING_CAPACITY, true);
    store(link.handle.shared->midi_send_flags, SEND_MIDI_CLOCK | SEND_MIDI_TRANSPORT);
    play_blocks(state, link);
}
BENCHMARK(BM_ProcessBlock16Tracks)->Unit(benchmark::kMicrosecond);

// A playing pattern: every step of every track trigs, with micro timing,
// probability, retrigs and sample locks, across all machines.
std::unique_ptr<PlaySnapshot> playing_pattern() {
    auto s = std::make_unique<PlaySnapshot>();
    s->swing = 60;
    s->samples.push_back(std::make_shared<SampleData>(
        SampleData{std::vector<float>(48000, 0.1f), std::vector<float>(48000, 0.1f)}));
    const Machine machines[] = {Machine::Oneshot, Machine::Repitch, Machine::Grid, Machine::Slice,
                                Machine::Stretch, Machine::Werp,    Machine::Treska, Machine::Midi};
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        EngineTrack& track = s->tracks[t];
        track.machine = machines[t % 8];
        track.values[pid::SAMP] = 1;
        track.sample = s->samples[0];
        track.slices = {{0, 24000, 0}, {24000, 48000, 24000}};
        track.values[pid::CHAN] = std::int16_t(t + 1);
        track.values[pid::PROB] = 75;
        track.values[pid::RTRG] = std::int16_t(t % 4 == 0 ? 1 : 0);
        track.steps.resize(STEP_COUNT);
        for (std::size_t i = 0; i < STEP_COUNT; ++i) {
            track.steps[i].on = true;
            track.steps[i].micro = std::int8_t(int(i % 5) * 6 - 12);
            track.steps[i].set_lock(pid::NOTE, std::int16_t(48 + i % 24));
        }
    }
    return s;
}

void BM_ProcessBlockPlayingPattern(benchmark::State& state) {
    ScopedFlushDenormals ftz;
    auto link = connect_engine(playing_pattern(), 48000, COMMAND_RING_CAPACITY, true);
    // 300 BPM: a step every 2400 frames, so trigs land in many blocks.
    link.engine->current->bpm = 300.0f;
    play_blocks(state, link);
}
BENCHMARK(BM_ProcessBlockPlayingPattern)->Unit(benchmark::kMicrosecond);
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
