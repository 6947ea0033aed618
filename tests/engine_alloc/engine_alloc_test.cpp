// The engine allocates and frees nothing on the thread that renders and
// drains commands; the one exception is the counted retire overflow.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <bitset>
#include <thread>
#include <vector>

#include "counting_new.hpp"
#include "engine/engine_harness.hpp"
#include "engine/sounding_tracks.hpp"
#include "support/sanitized.hpp"

namespace quill {
namespace {

using test::CountAllocations;
using test::Harness;
using test::make_midi_track;
using test::sample_of;
using test::snapshot;

// Runs the engine on the test's own thread inside scopes where a guard counts allocations and
// frees, and expects none outside the retire overflow. Snapshots, buffers and rings are built and
// sent before such a scope opens, because building them allocates; draining and rendering happen
// inside it. Objects the engine gives up go through the retire path, so a test has to empty it or
// stay within its room. Checks on sound, MIDI, pattern number or models show that the counted
// blocks did real work. Two tests check the counter itself.
std::unique_ptr<RecordBuffer> record_buffer(std::uint64_t length) {
    auto b = std::make_unique<RecordBuffer>();
    b->source_mode = RECORD_MAIN;
    b->left.assign(length, 0.0f);
    b->right.assign(length, 0.0f);
    b->length = length;
    return b;
}

// One of every command kind, built on the user-interface side.
std::vector<EngineCommand> every_command(std::vector<RingEnds<StereoFrame>>& rings) {
    // The order matters, because the test drains the whole list in one go. The second
    // QueuePattern, StartRecording and SetInputRing each follow one of their own kind, so they
    // meet the state the earlier one left.
    std::vector<EngineCommand> c;
    c.emplace_back(cmd::RefreshPattern{snapshot(0)});
    c.emplace_back(cmd::StartOrPause{});
    c.emplace_back(cmd::TriggerTrack{std::int16_t{62}, std::int16_t{90}, 0});
    c.emplace_back(cmd::QueuePattern{snapshot(1)});
    c.emplace_back(cmd::QueuePattern{snapshot(2)});
    c.emplace_back(cmd::SkipStep{1, 3});
    c.emplace_back(cmd::StartRecording{record_buffer(100)});
    c.emplace_back(cmd::StartRecording{record_buffer(5000)});
    c.emplace_back(cmd::SetRecordSource{RECORD_TRACK, 2});
    c.emplace_back(cmd::PreviewSample{true, 3, 0, 100, sample_of(50)});
    c.emplace_back(cmd::PreviewSample{false, 3, 10, 20, sample_of(50)});
    c.emplace_back(cmd::PreviewSample{false, 20, 10, 20, sample_of(50)});
    c.emplace_back(cmd::StopPreview{3});
    c.emplace_back(cmd::SetFill{true});
    c.emplace_back(cmd::ArmFill{});
    c.emplace_back(cmd::CancelQueuedPattern{});
    c.emplace_back(cmd::SetPreroll{1});
    c.emplace_back(cmd::TriggerWithLocks{5, {}, sample_of(8)});
    c.emplace_back(cmd::NoteOn{60, 100, 0});
    c.emplace_back(cmd::NoteOn{64, 100, 0});
    c.emplace_back(cmd::NoteOff{64, 0});
    c.emplace_back(cmd::NoteOff{60, 0});
    for (int i = 0; i < 2; ++i) {
        // The command takes one end of the ring and the other stays in the caller's vector, so
        // both ends exist while the engine uses it.
        rings.push_back(new_stereo(64));
        c.emplace_back(cmd::SetInputRing{std::make_unique<StereoConsumer>(std::move(rings.back().consumer))});
    }
    rings.push_back(new_stereo(64));
    c.emplace_back(cmd::SetUsbOutRing{std::make_unique<StereoProducer>(std::move(rings.back().producer))});
    rings.push_back(new_stereo(64));
    c.emplace_back(cmd::SetUsbInRing{std::make_unique<StereoConsumer>(std::move(rings.back().consumer))});
    // Null takes away the ring set one line earlier, so removal is drained as well as replacement.
    c.emplace_back(cmd::SetUsbInRing{nullptr});
    c.emplace_back(cmd::SetPerformValue{0.5f, 4, 3});
    c.emplace_back(cmd::StopRecording{});
    c.emplace_back(cmd::StopPlayback{});
    return c;
}

TEST(EngineAllocation, TheCounterSeesAllocationsOnItsThreadOnly) {
    // Declared outside the guard's scope, so the worker's int is freed only after the counting has
    // ended.
    std::unique_ptr<int> other;
    test::AllocationCounts counts;
    {
        CountAllocations guard;
        std::thread worker([&] { other = std::make_unique<int>(2); });
        worker.join();
        // Starting a std::thread can itself allocate on this thread. This reading is the baseline
        // that is subtracted below, which leaves just the new and delete of `mine`: one of each.
        const auto after_thread = guard.counts();
        int* volatile mine = new int(1);  // volatile: not elided
        delete mine;
        counts = guard.counts();
        counts.allocations -= after_thread.allocations;
        counts.frees -= after_thread.frees;
    }
    EXPECT_TRUE(other);
    EXPECT_EQ(counts.allocations, 1u);
    EXPECT_EQ(counts.frees, 1u);
}

TEST(EngineAllocation, DrainingEveryCommandAndRenderingAllocateNothing) {
    auto s = snapshot(0);
    make_midi_track(*s, 0, 1);
    s->tracks[0].values[pid::PB] = 0;
    Harness h(std::move(s));
    store(h.shared().midi_send_flags, SEND_MIDI_CLOCK | SEND_MIDI_TRANSPORT);
    std::vector<RingEnds<StereoFrame>> rings;
    auto commands = every_command(rings);
    for (auto& c : commands) ASSERT_TRUE(h.send(std::move(c)));
    // Destroys the moved-from commands before the guard exists, so that whatever they still own is
    // not counted as the engine's.
    commands.clear();

    test::AllocationCounts counts;
    {
        CountAllocations guard;
        h.engine().drain_commands();
        for (int i = 0; i < 2000; ++i) {
            // The first drain already took the whole list; these 20 further ones (at i = 0, 100,
            // ... 1900) run with nothing new sent.
            if (i % 100 == 0) h.engine().drain_commands();
            h.engine().process_block();
        }
        // The counts are copied out so that the checks run after the guard is gone; a failing
        // gtest check allocates its message.
        counts = guard.counts();
    }
    EXPECT_EQ(counts.allocations, 0u);
    EXPECT_EQ(counts.frees, 0u);
    EXPECT_EQ(load(h.shared().retire_overflows), 0u);
    // Replaced objects did come back for the other side to free, so the zero above is not the
    // result of nothing having been given up.
    EXPECT_FALSE(h.retired().empty());
    EXPECT_FALSE(h.midi().empty());
}

// Every machine, trigs on every step with micro timing, conditions,
// probability, retrigs, lock trigs and sample locks; swing, track speeds and
// page selection; a count-in and cued pattern changes.
std::unique_ptr<PlaySnapshot> busy_pattern(std::uint64_t pattern) {
    auto s = snapshot(pattern);
    s->length = 32;
    s->swing = 60;
    s->metro_on = true;
    s->setup.per_track = true;
    s->setup.reset = 32;
    s->setup.change = 16;
    s->samples = {sample_of(4000), sample_of(9000)};
    const Machine machines[] = {Machine::Oneshot, Machine::Repitch, Machine::Grid, Machine::Slice,
                                Machine::Stretch, Machine::Werp,    Machine::Treska, Machine::Midi};
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        EngineTrack& track = s->tracks[t];
        track.machine = machines[t % 8];
        track.values[pid::SAMP] = 1;
        track.sample = s->samples[0];
        // The second slice ends at 4000, the size given to the first sample, which is the one the
        // track starts with.
        track.slices = {{0, 1000, 0}, {1000, 4000, 1500}};
        track.values[pid::CHAN] = std::int16_t(t % 16 + 1);
        // The three divisors differ so that the settings overlap on some tracks and stand alone on
        // others: track 3 has only the lower probability, track 1 only the condition, track 6 both
        // and the retrig.
        track.values[pid::PROB] = std::int16_t(t % 3 == 0 ? 60 : 100);
        track.values[pid::COND] = std::int16_t(t % 5 == 1 ? 9 : 0);
        track.values[pid::RTRG] = std::int16_t(t % 4 == 2 ? 1 : 0);
        track.values[pid::LEN] = 4;
        // Lengths run from 12 to 27 and speeds from 0 to 6, so tracks wrap at different times
        // within the 32-step pattern.
        s->setup.tlen[t] = std::uint8_t(12 + t);
        s->setup.tspeed[t] = std::uint8_t(t % 7);
        track.steps.resize(STEP_COUNT);
        for (std::size_t i = 0; i < STEP_COUNT; ++i) {
            Trig& trig = track.steps[i];
            trig.on = true;
            // Cycles through -27, -18, -9, 0, 9, 18 and 27, so neighbouring trigs are shifted by
            // different amounts, both early and late.
            trig.micro = std::int8_t(int(i % 7) * 9 - 27);
            trig.lock_trig = i % 11 == 5;
            // Cycles through 1, 2 and 3 while the list holds two samples, so a lock on a slot
            // beyond the list is played too.
            trig.set_lock(pid::SAMP, std::int16_t(1 + i % 3));
            trig.set_lock(pid::NOTE, std::int16_t(40 + i));
        }
    }
    return s;
}

TEST(EngineAllocation, PlayingAPatternAllocatesNothing) {
    Harness h(busy_pattern(0));
    store(h.shared().page_mask, 0b01u);
    std::vector<EngineCommand> commands;
    commands.emplace_back(cmd::SetPreroll{1});
    commands.emplace_back(cmd::StartOrPause{});
    for (std::uint64_t p = 1; p <= 4; ++p) commands.emplace_back(cmd::QueuePattern{busy_pattern(p)});
    commands.emplace_back(cmd::ArmFill{});
    commands.emplace_back(cmd::NoteOn{60, 100, 6});
    commands.emplace_back(cmd::SkipStep{0, 3});

    test::AllocationCounts total;
    std::size_t next_command = 0;
    // One command goes out per chunk, so the nine are spread over the first nine chunks and land
    // while the pattern plays. The guard covers only the engine's part of a chunk; sending and
    // emptying the rings stay outside it, and the totals are summed over the chunks.
    for (int chunk = 0; chunk < 40; ++chunk) {
        if (next_command < commands.size()) {
            ASSERT_TRUE(h.send(std::move(commands[next_command++])));
        }
        {
            CountAllocations guard;
            h.engine().drain_commands();
            for (int i = 0; i < 500; ++i) h.engine().process_block();
            const auto counts = guard.counts();
            total.allocations += counts.allocations;
            total.frees += counts.frees;
        }
        // The user interface's side: empty the rings.
        h.retired();
        h.midi();
    }
    EXPECT_EQ(total.allocations, 0u);
    EXPECT_EQ(total.frees, 0u);
    EXPECT_EQ(load(h.shared().retire_overflows), 0u);
    // The last cued pattern has taken over, so pattern changes happened inside the counted blocks.
    EXPECT_EQ(load(h.shared().playing_pattern), 4);
}

TEST(EngineAllocation, SixteenSoundingTracksWithEffectsAllocateNothing) {
    Harness h(test::sounding_snapshot());
    test::start_sounding_voices(h.engine());
    store(h.shared().input_monitor, std::uint8_t{0});
    auto input = new_stereo(4096);
    auto usb = new_stereo(4096);
    h.apply(cmd::SetInputRing{std::make_unique<StereoConsumer>(std::move(input.consumer))});
    h.apply(cmd::SetUsbOutRing{std::make_unique<StereoProducer>(std::move(usb.producer))});
    // Packs three fields beside the main-out bit: 3 at bit 0, 2 at bit 2 and 5 at bit 6, which is
    // 3 + 8 + 320 = 331.
    store(h.shared().routing, ROUTING_MAIN_OUT_BIT | 3u | (2u << 2) | (5u << 6));
    h.apply(cmd::SetRecordSource{RECORD_TRACK, 4});
    h.apply(cmd::StartRecording{record_buffer(100000)});
    h.engine().current->fx[fxid::SCS] = 5;
    h.engine().current->fx[fxid::IN] = 100;
    h.blocks(10);  // the synthesis voices settle their models first

    test::AllocationCounts counts;
    {
        CountAllocations guard;
        for (int i = 0; i < 2000; ++i) {
            // Feeding the input ring and emptying the USB ring happen under the guard, so push and
            // pop must not allocate either. Both are done for each block, since 2,000 blocks would
            // bring 48,000 input frames to a ring made for 4,096.
            for (int k = 0; k < 24; ++k) (void)input.producer.push(StereoFrame{0.1f, -0.1f});
            h.engine().process_block();
            while (usb.consumer.pop()) {
            }
        }
        counts = guard.counts();
    }
    EXPECT_EQ(counts.allocations, 0u);
    EXPECT_EQ(counts.frees, 0u);
    EXPECT_GT(load(h.shared().output_level), 0.0f);
    EXPECT_GT(load(h.shared().comp_reduction), 0.0f);
    for (float x : h.engine().out_left) EXPECT_TRUE(std::isfinite(x));
}

TEST(EngineAllocation, OnlyTheRetireOverflowFreesOnTheAudioThread) {
    // The test never calls retired(), so retirements pile up across both rounds. The first 150
    // fit; the second round brings the total to 300 against room for 288. Emptying the ring in
    // between would remove the overflow.
    Harness h;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 150; ++i) ASSERT_TRUE(h.send(cmd::RefreshPattern{snapshot(0)}));
        // Made after the sends, because building 150 snapshots allocates.
        CountAllocations guard;
        h.engine().drain_commands();
        const auto counts = guard.counts();
        EXPECT_EQ(counts.allocations, 0u);
        // 300 retirements: the 12 beyond the ring and the spare slots are freed.
        if (round == 1) EXPECT_GT(counts.frees, 0u);
        else EXPECT_EQ(counts.frees, 0u);
    }
    // Counts retired objects, not frees: one snapshot can own several heap blocks, which is why
    // the frees above are only checked to be more than zero.
    EXPECT_EQ(load(h.shared().retire_overflows), 12u);
}

// Sixteen synthesiser tracks whose every step locks another model, so that each
// track goes through all 24 models (and the six-operator banks and saved states
// that some of them load) while it plays; the C allocation functions are
// counted too, where the build allows.
TEST(EngineAllocation, SixteenSynthTracksThroughEveryModelAllocateNothing) {
    constexpr std::size_t MODELS = 24;
    auto s = snapshot(0);
    s->bpm = 300.0f;
    s->length = 32;
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        EngineTrack& track = s->tracks[t];
        track.machine = Machine::Treska;
        track.values[pid::MODL] = std::int16_t(t);
        track.values[pid::LEN] = 3;
        track.steps.resize(STEP_COUNT);
        for (std::size_t i = 0; i < 32; ++i) {
            Trig& trig = track.steps[i];
            trig.on = true;
            // Track 2 goes 2, 7, 12, 17, 22, then 27 % 24 = 3, and so on. Changing the 5 to a
            // number that shares a divisor with 24 would leave some models out.
            trig.set_lock(pid::MODL, std::int16_t((t + i * 5) % MODELS));
            trig.set_lock(pid::NOTE, std::int16_t(36 + (t * 7 + i * 3) % 48));
            if (i % 3 == 0) trig.set_lock(pid::MODL + 1, std::int16_t((i * 17) % 128));  // HARM
        }
    }
    Harness h(std::move(s));
    ASSERT_TRUE(h.send(cmd::StartOrPause{}));

    // Steps of 0.05 s: 100 blocks each. Every track meets every model within
    // 24 steps (5 and 24 have no common divisor).
    const int blocks = test_support::sized(32 * 100, 25 * 100);
    std::array<std::bitset<MODELS>, TRACK_COUNT> seen{};
    test::AllocationCounts counts;
    {
        CountAllocations guard;
        h.engine().drain_commands();
        for (int b = 0; b < blocks; ++b) {
            h.engine().process_block();
            // This runs under the guard, which is fine because a bitset in an array uses no heap.
            // The modulo keeps the index in range, since set() throws beyond the last bit.
            for (std::size_t t = 0; t < TRACK_COUNT; ++t) seen[t].set(h.voice(t).synth_patch.model % MODELS);
        }
        counts = guard.counts();
    }
    EXPECT_EQ(counts.allocations, 0u);
    EXPECT_EQ(counts.frees, 0u);
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) EXPECT_TRUE(seen[t].all()) << t << ": " << seen[t];
    bool sounded = false;
    // Looks at the last block only; isfinite rejects both NaN and infinity.
    for (float x : h.engine().out_left) {
        EXPECT_TRUE(std::isfinite(x));
        sounded = sounded || x != 0.0f;
    }
    EXPECT_TRUE(sounded);
}

TEST(EngineAllocation, TheCounterSeesTheCAllocationFunctions) {
    if (!test::counts_c_allocations()) GTEST_SKIP() << "the sanitizer's allocator is not replaced";
    test::AllocationCounts counts;
    {
        CountAllocations guard;
        void* volatile p = std::malloc(10);
        // A moving or growing realloc counts as one allocation and one free. With malloc and
        // posix_memalign that makes three allocations, and with the two free calls three frees.
        p = std::realloc(p, 100);
        std::free(p);
        void* q = nullptr;
        // The alignment must be a power of two and a multiple of the pointer size, or the call
        // fails.
        ASSERT_EQ(::posix_memalign(&q, 64, 100), 0);
        std::free(q);
        counts = guard.counts();
    }
    EXPECT_EQ(counts.allocations, 3u);
    EXPECT_EQ(counts.frees, 3u);
}

}  // namespace
}  // namespace quill
