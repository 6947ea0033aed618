// Snapshot swaps, queueing, transport and the retire ring.
#include <gtest/gtest.h>

#include <optional>
#include <variant>

#include "engine/engine_harness.hpp"

namespace quill {
namespace {

using test::Harness;
using test::marker;
using test::snapshot;

// One situation and its outcome. With both replaces flags false the refreshed snapshot itself is
// retired. The checks read replaces_current first, so a row should set at most one of the two.
struct RefreshCase {
    const char* name;
    bool running;
    bool paused;
    std::optional<std::uint64_t> queued;  // pattern of the queued snapshot
    std::uint64_t refresh;                // pattern of the refreshed snapshot
    bool replaces_current;
    bool replaces_queued;
};

// Playing pattern 3 (marker 1), queued snapshot marker 2, refreshed marker 9.
TEST(EngineRefreshPattern, ReplacesCurrentOrQueuedOrIsRetiredUnplayed) {
    // In these rows pattern 3 renews the current snapshot and pattern 5 the queued one. A snapshot
    // of another pattern, 7, is taken up only when the engine isn't running and nothing is queued;
    // the last row shows that a queued pattern keeps it out even during a pause.
    const RefreshCase cases[] = {
        {"same pattern while running", true, false, std::nullopt, 3, true, false},
        {"same pattern with another queued", true, false, 5, 3, true, false},
        {"queued pattern while running", true, false, 5, 5, false, true},
        {"third pattern while running", true, false, 5, 7, false, false},
        {"other pattern, running, nothing queued", true, false, std::nullopt, 7, false, false},
        {"other pattern while paused", true, true, std::nullopt, 7, true, false},
        {"other pattern while stopped", false, false, std::nullopt, 7, true, false},
        {"other pattern, paused, one queued", true, true, 5, 7, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(snapshot(3, 1));
        // The order matters: a pattern queued while the engine is stopped would become current at
        // once and retire marker 1. So the engine is started first, and the second StartOrPause
        // then pauses it with the queue kept.
        if (c.running) h.apply(cmd::StartOrPause{});
        if (c.queued) h.apply(cmd::QueuePattern{snapshot(*c.queued, 2)});
        if (c.paused) h.apply(cmd::StartOrPause{});
        // No snapshot in this test is given the serial 77, so finding it unchanged at the end
        // shows that nothing was published over it.
        store(h.shared().playing_tag, 77u);
        h.apply(cmd::RefreshPattern{snapshot(c.refresh, 9)});

        const auto retired = h.retired();
        ASSERT_EQ(retired.size(), 1u);
        ASSERT_EQ(retire_tag(retired[0]), RetireTag::Snapshot);
        const auto& gone = *std::get<std::unique_ptr<PlaySnapshot>>(retired[0]);
        Engine& e = h.engine();
        if (c.replaces_current) {
            EXPECT_EQ(marker(*e.current), 9u);
            EXPECT_EQ(marker(gone), 1u);
            EXPECT_EQ(load(h.shared().playing_pattern), std::int32_t(c.refresh));
        } else if (c.replaces_queued) {
            ASSERT_TRUE(e.queued);
            EXPECT_EQ(marker(*e.queued), 9u);
            EXPECT_EQ(marker(gone), 2u);
        } else {
            EXPECT_EQ(marker(gone), 9u);
            EXPECT_EQ(marker(*e.current), 1u);
        }
        // A refresh never publishes a queue serial.
        EXPECT_EQ(load(h.shared().playing_tag), 77u);
    }
}

TEST(EngineRefreshPattern, KeepsThePositionsOfTheRunningPattern) {
    Harness h(snapshot(3, 1));
    h.apply(cmd::StartOrPause{});
    Engine& e = h.engine();
    // No block is processed here, so only the refresh could move these positions; resetting them
    // would make the running pattern jump.
    e.track_pos[2] = 5;
    e.pattern_step = 21;
    h.apply(cmd::RefreshPattern{snapshot(3, 2)});
    EXPECT_EQ(marker(*e.current), 2u);
    EXPECT_EQ(e.track_pos[2], 5u);
    EXPECT_EQ(e.pattern_step, 21u);
    EXPECT_TRUE(e.running);
}

// Follows the serials 11, 12 and 13. The first is published at once because the engine is stopped;
// 12 waits in the queue and is displaced by 13 before it plays, so it is never published, and 13
// appears only on the stop.
TEST(EngineQueuePattern, QueuesWhileRunningAndStartsAtOnceOtherwise) {
    Harness h(snapshot(0, 1));
    auto s = snapshot(4, 2);
    s->queue_id = 11;
    h.apply(cmd::QueuePattern{std::move(s)});
    EXPECT_EQ(marker(*h.engine().current), 2u);
    EXPECT_EQ(load(h.shared().playing_pattern), 4);
    EXPECT_EQ(load(h.shared().playing_tag), 11u);

    h.apply(cmd::StartOrPause{});
    auto q1 = snapshot(5, 3);
    q1->queue_id = 12;
    h.apply(cmd::QueuePattern{std::move(q1)});
    auto q2 = snapshot(6, 4);
    q2->queue_id = 13;
    h.apply(cmd::QueuePattern{std::move(q2)});
    EXPECT_EQ(marker(*h.engine().queued), 4u);
    EXPECT_EQ(load(h.shared().playing_tag), 11u);

    // Stopping makes the queued snapshot current and publishes its serial.
    h.apply(cmd::StopPlayback{});
    EXPECT_FALSE(h.engine().queued);
    EXPECT_EQ(marker(*h.engine().current), 4u);
    EXPECT_EQ(load(h.shared().playing_pattern), 6);
    EXPECT_EQ(load(h.shared().playing_tag), 13u);

    const auto retired = h.retired();  // the initial snapshot, q1, then snapshot 2
    ASSERT_EQ(retired.size(), 3u);
    EXPECT_EQ(marker(*std::get<std::unique_ptr<PlaySnapshot>>(retired[0])), 1u);
    EXPECT_EQ(marker(*std::get<std::unique_ptr<PlaySnapshot>>(retired[1])), 3u);
    EXPECT_EQ(marker(*std::get<std::unique_ptr<PlaySnapshot>>(retired[2])), 2u);
}

TEST(EngineQueuePattern, CancelRetiresTheQueuedSnapshot) {
    Harness h(snapshot(0, 1));
    h.apply(cmd::StartOrPause{});
    h.apply(cmd::QueuePattern{snapshot(2, 2)});
    h.apply(cmd::CancelQueuedPattern{});
    EXPECT_FALSE(h.engine().queued);
    const auto retired = h.retired();
    ASSERT_EQ(retired.size(), 1u);
    EXPECT_EQ(marker(*std::get<std::unique_ptr<PlaySnapshot>>(retired[0])), 2u);
    h.apply(cmd::CancelQueuedPattern{});  // nothing queued: nothing happens
    EXPECT_TRUE(h.retired().empty());
}

TEST(EngineTransport, StartPauseResumeStopSendTransportBytes) {
    Harness h;
    store(h.shared().midi_send_flags, SEND_MIDI_TRANSPORT);
    Engine& e = h.engine();

    h.apply(cmd::StartOrPause{});
    EXPECT_TRUE(e.started && e.running);
    EXPECT_EQ(load(h.shared().playing), 1);
    e.track_pos[0] = 9;  // as if the pattern had played a while
    h.apply(cmd::StartOrPause{});
    EXPECT_TRUE(e.started && !e.running);
    EXPECT_EQ(load(h.shared().playing), 0);
    h.apply(cmd::StartOrPause{});
    EXPECT_TRUE(e.running);
    EXPECT_EQ(e.track_pos[0], 9u);  // the pause kept the position
    store(h.shared().playing_step[3], 5);
    h.apply(cmd::StopPlayback{});
    EXPECT_FALSE(e.started || e.running);
    EXPECT_EQ(load(h.shared().playing_step[3]), -1);
    EXPECT_EQ(load(h.shared().master_step), -1);

    // One byte for each of the four commands: start, pause, resume, stop. A pause sends MIDI_STOP
    // just as a stop does, but started stays true, and the next command then sends MIDI_CONTINUE
    // instead of MIDI_START.
    const std::vector<PackedMidi> want{PackedMidi::one(MIDI_START), PackedMidi::one(MIDI_STOP),
                                       PackedMidi::one(MIDI_CONTINUE), PackedMidi::one(MIDI_STOP)};
    EXPECT_EQ(h.midi(), want);
    EXPECT_EQ(want[0].bits, 0xFA01u);

    // Without the transport flag nothing is sent.
    store(h.shared().midi_send_flags, SEND_MIDI_CLOCK);
    h.apply(cmd::StartOrPause{});
    EXPECT_TRUE(h.midi().empty());
}

TEST(EngineTransport, PrerollCountsInOnceFromTheBarLength) {
    Harness h;  // 4/4: 16 steps a bar
    Engine& e = h.engine();
    // Two bars of 16 steps give 32. The start uses the setting up, leaving preroll_bars at 0, so
    // the second start has no count-in; the stop also clears the steps still left.
    h.apply(cmd::SetPreroll{2});
    h.apply(cmd::StartOrPause{});
    EXPECT_EQ(e.count_in_steps, 32u);
    EXPECT_EQ(e.preroll_bars, 0u);
    h.apply(cmd::StopPlayback{});
    EXPECT_EQ(e.count_in_steps, 0u);
    h.apply(cmd::StartOrPause{});
    EXPECT_EQ(e.count_in_steps, 0u);
}

TEST(EngineTransport, StartResetsTheSequencerState) {
    Harness h;
    Engine& e = h.engine();
    // Each field gets a value that differs from its start value, so one that the start leaves
    // alone is caught. This is a start from the stopped state; a resume after a pause keeps the
    // position instead.
    e.cycle[4] = 3;
    e.page_counter[4] = 2;
    e.first_cycle[4] = false;
    e.last_condition[4] = 1;
    e.early_played[4] = true;
    e.pending_trigs[4][1].armed = true;
    e.next_step[4] = 100.0;
    h.apply(cmd::StartOrPause{});
    EXPECT_EQ(e.cycle[4], 0u);
    EXPECT_EQ(e.page_counter[4], -1);
    EXPECT_TRUE(e.first_cycle[4]);
    EXPECT_EQ(e.last_condition[4], 2);
    EXPECT_FALSE(e.early_played[4]);
    EXPECT_FALSE(e.pending_trigs[4][1].armed);
    EXPECT_EQ(e.next_step[4], 0.0);
}

// 300 retirements while the user interface never empties the ring: 256 go
// into the ring, 32 are parked, 12 are freed on the audio thread and counted.
// The parked ones follow, in order, once the ring has room.
TEST(EngineRetire, RingThenSpareSlotsThenCountedOverflow) {
    Harness h(snapshot(0, 1000));
    for (std::uint64_t i = 0; i < 300; ++i) {
        // A full command ring is drained and the command sent again. The snapshot is built anew,
        // as the failed send has already taken the first one, and draining before the retry keeps
        // the snapshots in the order of i.
        if (!h.send(cmd::RefreshPattern{snapshot(0, i)})) {
            h.engine().drain_commands();
            ASSERT_TRUE(h.send(cmd::RefreshPattern{snapshot(0, i)}));
        }
    }
    // Refresh 0 retires the initial snapshot and refresh i the snapshot i - 1, so 300 refreshes
    // retire 300 and leave 299 current: 256 + 32 + 12 = 300.
    h.engine().drain_commands();
    EXPECT_EQ(load(h.shared().retire_overflows), 12u);
    for (const auto& slot : h.engine().spare_retired) EXPECT_TRUE(slot.has_value());

    // The retired order: the initial snapshot, then 0..254 in the ring,
    // 255..286 parked; 287..298 were freed.
    auto first = h.retired();
    ASSERT_EQ(first.size(), 256u);
    EXPECT_EQ(marker(*std::get<std::unique_ptr<PlaySnapshot>>(first[0])), 1000u);
    EXPECT_EQ(marker(*std::get<std::unique_ptr<PlaySnapshot>>(first[255])), 254u);

    // Emptying the ring doesn't bring the parked entries along; they move on the engine's next
    // drain, even with no command waiting.
    h.engine().drain_commands();  // flushes the parked entries
    auto second = h.retired();
    ASSERT_EQ(second.size(), 32u);
    for (std::size_t i = 0; i < second.size(); ++i)
        EXPECT_EQ(marker(*std::get<std::unique_ptr<PlaySnapshot>>(second[i])), 255u + i);
    for (const auto& slot : h.engine().spare_retired) EXPECT_FALSE(slot.has_value());
    EXPECT_EQ(marker(*h.engine().current), 299u);
    EXPECT_EQ(load(h.shared().retire_overflows), 12u);
}

// Nothing is drained, so four commands fill the four slots and the fifth is refused. The command
// is passed by value, so a refused one is destroyed on the sender's side together with its
// snapshot and samples.
TEST(EngineCommandRing, AFullRingDropsTheCommandAndReleasesItsPayload) {
    Harness h(snapshot(0), true, 4);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(h.send(cmd::StartOrPause{}));
    auto sample = std::make_shared<const SampleData>();
    std::weak_ptr<const SampleData> watch = sample;
    auto s = snapshot(1);
    // Moved, so the snapshot holds the only owning reference; a copy kept here would stop the
    // weak_ptr from expiring.
    s->samples.push_back(std::move(sample));
    EXPECT_FALSE(h.send(cmd::RefreshPattern{std::move(s)}));
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace quill
