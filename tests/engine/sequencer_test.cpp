// Step timing, read through MIDI-machine tracks: every trig becomes a note-on
// in the MIDI ring, exact to the 24-frame block.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/sequencer_probe.hpp"

namespace quill {
namespace {

using test::blocks_of;
using test::BLOCKS_PER_STEP;
using test::Harness;
using test::Hit;
using test::of_track;
using test::probe_every_step;
using test::probe_pattern;
using test::probe_track;
using test::run_blocks;
using test::steps_of;

// Speed codes as the setup fields take them. At 120 BPM a step lasts 3000 frames at SPEED_2X, 4000
// at SPEED_3_2X, 12000 at SPEED_HALF and 48000 at SPEED_EIGHTH, against 6000 at SPEED_1X.
constexpr std::uint8_t SPEED_2X = 6, SPEED_3_2X = 5, SPEED_HALF = 2, SPEED_EIGHTH = 0;

// The start command goes in before the first block, so step 0 sounds in block 0 and expected times
// can be written as plain block numbers. Tests that must set the page mask or the count-in before
// the start build their Harness themselves.
Harness started(std::unique_ptr<PlaySnapshot> s) {
    Harness h(std::move(s));
    h.apply(cmd::StartOrPause{});
    return h;
}

// Swing is the first step's share of a pair, in percent. A pair stays 12000 frames (500 blocks)
// long, so steps 0 and 2 keep their places while steps 1 and 3 move: at 75, 9000 / 24 = 375.
TEST(EngineSequencer, StepsLast6000FramesAt120BpmAndSwingMovesTheOddOnes) {
    struct Case {
        std::int16_t swing;
        std::vector<std::uint64_t> blocks;
    };
    // Each call builds a fresh pattern and engine, so no clock position carries over between swing
    // values. The 1000 blocks end just before step 4 would play, which leaves four hits.
    const auto hits_at = [](std::int16_t swing) {
        auto s = probe_pattern();
        s->swing = swing;
        probe_every_step(*s, 0);
        Harness h = started(std::move(s));
        return run_blocks(h, 0, 1000);
    };
    const Case cases[] = {
        {50, {0, 250, 500, 750}},
        {75, {0, 375, 500, 875}},  // 9000 + 3000 frames a pair
    };
    for (const Case& c : cases) {
        const auto hits = hits_at(c.swing);
        EXPECT_EQ(blocks_of(hits), c.blocks) << "swing " << c.swing;
        EXPECT_EQ(steps_of(hits), (std::vector<int>{0, 1, 2, 3}));
    }
    // Whole hits are compared, blocks included, so equality means the same timing and not just the
    // same steps. At the upper limit of 80 a pair splits into 9600 + 2400 frames; values under 50
    // play straight.
    EXPECT_EQ(hits_at(95), hits_at(80));  // limited to 80
    EXPECT_EQ(hits_at(20), hits_at(50));
}

TEST(EngineSequencer, TrackSpeedsDivideTheStep) {
    auto s = probe_pattern();
    s->setup.per_track = true;
    // The tracks restart every 16 pattern steps, which is block 4000 at this tempo, so no restart
    // falls inside the measured window.
    s->setup.reset = 16;
    const std::uint8_t speeds[] = {SPEED_2X, SPEED_1X, SPEED_3_2X, SPEED_HALF, SPEED_EIGHTH};
    for (std::size_t t = 0; t < 5; ++t) {
        s->setup.tspeed[t] = speeds[t];
        probe_every_step(*s, t);
    }
    Harness h = started(std::move(s));
    // One block more than four pattern steps, so that the trigs due exactly at block 1000 are
    // counted.
    const auto hits = run_blocks(h, 0, 1001);
    EXPECT_EQ(blocks_of(of_track(hits, 0)), (std::vector<std::uint64_t>{0, 125, 250, 375, 500, 625, 750, 875, 1000}));
    EXPECT_EQ(blocks_of(of_track(hits, 1)), (std::vector<std::uint64_t>{0, 250, 500, 750, 1000}));
    // 4000 frames a step: 166.7 blocks.
    EXPECT_EQ(blocks_of(of_track(hits, 2)), (std::vector<std::uint64_t>{0, 166, 333, 500, 666, 833, 1000}));
    EXPECT_EQ(blocks_of(of_track(hits, 3)), (std::vector<std::uint64_t>{0, 500, 1000}));
    // A step at this speed lasts 48000 / 24 = 2000 blocks, so the second trig lies beyond the
    // window.
    EXPECT_EQ(blocks_of(of_track(hits, 4)), (std::vector<std::uint64_t>{0}));
}

// Eight steps of 125 blocks make a track cycle of 1000 blocks, or four pattern steps. The track
// therefore wraps in the same block as each pattern restart, and the cycle count has to survive
// that.
TEST(EngineSequencer, ShortTrackAtDoubleSpeedCountsCyclesAcrossRestarts) {
    auto s = probe_pattern();
    s->setup.per_track = true;
    s->setup.reset = 16;
    s->setup.tlen[0] = 8;
    s->setup.tspeed[0] = SPEED_2X;
    probe_every_step(*s, 0);
    Harness h = started(std::move(s));
    const auto hits = run_blocks(h, 0, 16 * BLOCKS_PER_STEP);
    // Eight steps four times in 16 pattern steps.
    std::vector<int> want;
    for (int round = 0; round < 4; ++round)
        for (int i = 0; i < 8; ++i) want.push_back(i);
    EXPECT_EQ(steps_of(hits), want);
    // The count starts at 0. The run ends at block 3999, one block before the next wrap, so the
    // fourth cycle still reads 3.
    EXPECT_EQ(h.engine().cycle[0], 3u);
    run_blocks(h, 16 * BLOCKS_PER_STEP, 16 * BLOCKS_PER_STEP);
    EXPECT_EQ(h.engine().cycle[0], 7u);  // the restart at step 16 did not reset it
}

TEST(EngineSequencer, AQueuedPatternStartsAtTheEndOfTheRunningOne) {
    auto s = probe_pattern(4);
    probe_every_step(*s, 0);
    Harness h = started(std::move(s));
    auto hits = run_blocks(h, 0, 10);
    // The new pattern differs in pattern number, queue id and note base, so the shared state and
    // the notes can each show which pattern is playing.
    auto next = probe_pattern(4, 5);
    next->queue_id = 77;
    probe_every_step(*next, 0, 100);
    h.apply(cmd::QueuePattern{std::move(next)});
    // Continues at block 10, where the first run stopped, and ends at 1499: after step 1 of the
    // new pattern at 1250 and before its step 2 at 1500.
    const auto more = run_blocks(h, 10, 1490);
    hits.insert(hits.end(), more.begin(), more.end());
    EXPECT_EQ(steps_of(hits), (std::vector<int>{0, 1, 2, 3, 100, 101}));
    EXPECT_EQ(blocks_of(hits), (std::vector<std::uint64_t>{0, 250, 500, 750, 1000, 1250}));
    EXPECT_EQ(load(h.shared().playing_pattern), 5);
    EXPECT_EQ(load(h.shared().playing_tag), 77u);
    // Six steps have started since playback began, but this reads 1, the index of the current step
    // in the new pattern: the count began again at the change.
    EXPECT_EQ(load(h.shared().steps_played), 1u);
    EXPECT_FALSE(h.engine().queued);
}

// With per-track setup the queued pattern waits for a period of RESET or CHANGE instead of the
// pattern's end. Track 0 runs 12 steps against a 16-step pattern, so its position at step 16 shows
// whether a RESET happened: 0 after one, 4 (16 - 12) without.
TEST(EngineSequencer, PerTrackChangeAndResetDecideWhenAQueuedPatternStarts) {
    struct Case {
        std::uint16_t reset, change;
        std::optional<std::uint64_t> starts_at;  // pattern step
        int step_at_16;                          // played by the 12-step track at pattern step 16
    };
    const Case cases[] = {
        {16, 64, 16, 0},           // a CHANGE not shorter than RESET acts at RESET
        {16, 8, 8, 0},             // CHANGE before RESET
        {0, 32, 32, 4},            // RESET INF: the tracks never restart
        {0, 0, std::nullopt, 4},   // no period at all: never starts while playing
    };
    for (const Case& c : cases) {
        auto s = probe_pattern();
        s->setup.per_track = true;
        s->setup.reset = c.reset;
        s->setup.change = c.change;
        s->setup.tlen[0] = 12;
        probe_every_step(*s, 0);
        Harness h = started(std::move(s));
        // One block is played first so that the pattern is already running when the next one is
        // queued. The later run starts at block 1 and is one block shorter, which keeps block
        // numbers equal to time since the start.
        run_blocks(h, 0, 1);
        auto next = probe_pattern(16, 1);
        // Takes over the running setup, so RESET, CHANGE and track lengths are the same on both
        // sides of the change.
        next->setup = h.engine().current->setup;
        // The new pattern has its trigs on track 1, which is silent in the old one. The first hit
        // there marks the change, and its note 100 shows that the pattern began at its step 0.
        probe_every_step(*next, 1, 100);
        h.apply(cmd::QueuePattern{std::move(next)});
        // Long enough to pass the latest expected start, step 32, and to show a lasting silence in
        // the case that never changes.
        const std::uint64_t steps = 40;
        const auto hits = run_blocks(h, 1, steps * BLOCKS_PER_STEP - 1);
        const auto first = of_track(hits, 1);
        if (c.starts_at) {
            ASSERT_FALSE(first.empty()) << "reset " << c.reset << " change " << c.change;
            EXPECT_EQ(first.front().block, *c.starts_at * BLOCKS_PER_STEP);
            EXPECT_EQ(first.front().step, 100);
        } else {
            EXPECT_TRUE(first.empty()) << "reset " << c.reset << " change " << c.change;
        }
        const auto track0 = of_track(hits, 0);
        const auto at16 = std::find_if(track0.begin(), track0.end(),
                                       [](const Hit& x) { return x.block == 16 * BLOCKS_PER_STEP; });
        if (c.starts_at && *c.starts_at <= 16) continue;  // track 0 of the new pattern is silent
        ASSERT_NE(at16, track0.end());
        EXPECT_EQ(at16->step, c.step_at_16) << "reset " << c.reset << " change " << c.change;
    }
}

// The row length of 12 cuts the 16-step pattern short, so steps 12 to 15 do not play. Three
// repeats end at step 36, block 9000, where the row either stops the engine or gives way to the
// cued pattern.
TEST(EngineSequencer, SongRowRepeatsThenStopsOrChanges) {
    const auto row = [](bool stop_at_end) {
        auto s = probe_pattern(16);
        s->stop_at_end = stop_at_end;
        s->row_len = 12;
        s->row_count = 3;
        probe_every_step(*s, 0);
        // LST: only in the last repeat of the row, and only with a change cued.
        probe_track(*s, 1, {0});
        s->tracks[1].values[pid::COND] = 7;
        return s;
    };
    std::vector<int> three_rows;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 12; ++i) three_rows.push_back(i);

    {
        Harness h = started(row(true));
        // Runs four steps past the end of the row, so notes played after the stop would show up as
        // extra hits.
        const auto hits = run_blocks(h, 0, 40 * BLOCKS_PER_STEP);
        EXPECT_EQ(steps_of(of_track(hits, 0)), three_rows);
        EXPECT_TRUE(of_track(hits, 1).empty());  // nothing cued: never the last cycle
        EXPECT_EQ(load(h.shared().end_stops), 1u);
        EXPECT_FALSE(h.engine().running);
        EXPECT_EQ(load(h.shared().master_step), -1);
        EXPECT_EQ(load(h.shared().playing_step[0]), -1);
    }
    {
        Harness h = started(row(false));
        auto next = probe_pattern(16, 3);
        probe_every_step(*next, 2, 100);
        // Cued before the first block, yet the row still plays its three repeats. The cue also
        // makes the third repeat the last cycle, so the conditional trig on track 1 sounds at step
        // 24.
        h.apply(cmd::QueuePattern{std::move(next)});
        const auto hits = run_blocks(h, 0, 37 * BLOCKS_PER_STEP);
        EXPECT_EQ(steps_of(of_track(hits, 0)), three_rows);
        EXPECT_EQ(blocks_of(of_track(hits, 1)), (std::vector<std::uint64_t>{24 * BLOCKS_PER_STEP}));
        EXPECT_EQ(blocks_of(of_track(hits, 2)), (std::vector<std::uint64_t>{36 * BLOCKS_PER_STEP}));
        EXPECT_EQ(load(h.shared().end_stops), 0u);
        EXPECT_EQ(load(h.shared().playing_pattern), 3);
    }
}

TEST(EngineSequencer, PageMaskPlaysTheSelectedPagesInTurn) {
    auto s = probe_pattern(64);
    s->bpm = 1000.0f;  // 720 frames a step: 30 blocks
    probe_every_step(*s, 0);
    Harness h(std::move(s));
    // The mask is in place before the start, so it already governs the first page.
    store(h.shared().page_mask, 0b101u | 0x100u);  // pages 1 and 3; bits above 8 mean nothing
    h.apply(cmd::StartOrPause{});
    const auto first_half = run_blocks(h, 0, 35 * 30);
    // The raw step counts straight on, while the playing step is mapped through the mask. Step 34
    // is 2 steps into the page slot with index 2; with two pages selected, slot 2 wraps to the
    // first of them, giving step 2. Step 16, in slot 1, maps to step 32.
    EXPECT_EQ(load(h.shared().raw_step[0]), 34);
    EXPECT_EQ(load(h.shared().playing_step[0]), 2);  // third page turn: back on page 1
    // 35 + 29 steps make the 64 of one pattern length, which holds two passes over the two
    // selected pages.
    const auto rest = run_blocks(h, 35 * 30, 29 * 30);
    std::vector<int> want;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 16; ++i) want.push_back(i);
        for (int i = 32; i < 48; ++i) want.push_back(i);
    }
    auto got = steps_of(first_half);
    const auto more = steps_of(rest);
    got.insert(got.end(), more.begin(), more.end());
    EXPECT_EQ(got, want);
}

// One bar of 3/4 is 12 steps, or 3000 blocks, with a click every 4 steps. The first beat of the
// bar clicks at 2000 Hz and the others at 1000 Hz. Block 3000 brings the first trig and no further
// click.
TEST(EngineSequencer, CountInClicksThenThePatternStartsWhereItEnds) {
    auto s = probe_pattern();
    s->steps_per_beat = 4;  // 3/4
    s->steps_per_bar = 12;
    probe_track(*s, 0, {0});
    Harness h(std::move(s));
    h.apply(cmd::SetPreroll{1});
    h.apply(cmd::StartOrPause{});
    Engine& e = h.engine();
    std::vector<std::pair<std::uint64_t, float>> clicks;
    std::vector<Hit> hits;
    for (std::uint64_t b = 0; b < 3100; ++b) {
        // A click shows as a rise of click_amp across a block, so the level is read before each
        // block and the blocks are run one at a time.
        const float before = e.click_amp;
        const auto got = run_blocks(h, b, 1);
        hits.insert(hits.end(), got.begin(), got.end());
        if (e.click_amp > before) clicks.emplace_back(b, e.click_freq);
    }
    EXPECT_EQ(clicks, (std::vector<std::pair<std::uint64_t, float>>{{0, 2000.0f}, {1000, 1000.0f}, {2000, 1000.0f}}));
    EXPECT_EQ(blocks_of(hits), (std::vector<std::uint64_t>{12 * BLOCKS_PER_STEP}));
}

TEST(EngineSequencer, MetronomeClicksOnBeatsWhileOn) {
    auto s = probe_pattern();
    s->metro_on = true;
    s->metro_vol = 127;
    Harness h = started(std::move(s));
    Engine& e = h.engine();
    std::vector<std::pair<std::uint64_t, float>> clicks;
    // One step more than a 16-step bar, so the run includes the next bar's first beat at block
    // 4000 and its higher click.
    for (std::uint64_t b = 0; b < 17 * BLOCKS_PER_STEP; ++b) {
        const float before = e.click_amp;
        e.process_block();
        if (e.click_amp > before) clicks.emplace_back(b, e.click_freq);
    }
    EXPECT_EQ(clicks, (std::vector<std::pair<std::uint64_t, float>>{
                          {0, 2000.0f}, {1000, 1000.0f}, {2000, 1000.0f}, {3000, 1000.0f}, {4000, 2000.0f}}));
}

TEST(EngineSequencer, MicroTimingAndQuantizeShiftTrigsByWholeBlocks) {
    struct Case {
        std::int8_t micro;
        std::uint8_t ptn, trk, speed;
        std::uint64_t block;  // of step 1's note; unshifted at 250
    };
    // One unit of micro is 1/24 of a step at the current speed, 250 frames at 1X, and the result
    // is rounded down to a block: 6000 + 250 = 6250 frames, / 24 = 260.4, block 260. The two
    // quantize amounts scale the shift by (127 - ptn) x (127 - trk) / 16129, so 127 in either one
    // cancels it. At 64 and 64, 7500 frames give block 312 and 4500 give 187.
    const Case cases[] = {
        {12, 0, 0, SPEED_1X, 375},    // half an unswung step late
        {-12, 0, 0, SPEED_1X, 125},   // half a step early, decided on step 0
        {24, 64, 64, SPEED_1X, 312},  // 63 x 63 / 16129 of 24 = 6: 1500 frames
        {-24, 64, 64, SPEED_1X, 187},
        {24, 127, 0, SPEED_1X, 250},  // full pattern quantize
        {24, 0, 127, SPEED_1X, 250},  // full track quantize
        {12, 0, 0, SPEED_2X, 187},    // 3000 + 1500 frames at 2X
        {1, 0, 0, SPEED_1X, 260},     // 250 frames late
    };
    for (const Case& c : cases) {
        auto s = probe_pattern();
        s->quant.ptn = c.ptn;
        s->quant.trk[0] = c.trk;
        s->setup.speed = c.speed;
        probe_track(*s, 0, {1});
        s->tracks[0].steps[1].micro = c.micro;
        Harness h = started(std::move(s));
        // Shorter than one pass of the pattern even at 2X (2000 blocks), so step 1 can play once
        // and a second hit would be an error.
        const auto hits = run_blocks(h, 0, 500);
        EXPECT_EQ(blocks_of(hits), (std::vector<std::uint64_t>{c.block}))
            << "micro " << int(c.micro) << " quantize " << int(c.ptn) << '/' << int(c.trk);
    }
}

TEST(EngineSequencer, EarlyFirstStepPlaysOnItsStepAfterStartAndPatternChange) {
    auto s = probe_pattern(4);
    probe_track(*s, 0, {0});
    s->tracks[0].steps[0].micro = -12;
    // Copied before the original is moved into the engine. It keeps the early trig on step 0, so
    // both patterns face the same situation at their start.
    auto again = std::make_unique<PlaySnapshot>(*s);
    again->pattern = 1;
    Harness h = started(std::move(s));
    // Started: step 0 plays on its step; the next time round it is early.
    auto hits = run_blocks(h, 0, 1000);
    EXPECT_EQ(blocks_of(hits), (std::vector<std::uint64_t>{0, 875}));
    // Step 0 at 1000 was played early at 875. With a change cued before step
    // 3, the look-ahead into the coming pattern is not made, and the new
    // pattern's first step plays on its step.
    EXPECT_TRUE(run_blocks(h, 1000, 100).empty());
    // Block 1100 is in step 0 of the second pass, well ahead of step 3 at 1750, where an early
    // step 0 would be decided.
    h.apply(cmd::QueuePattern{std::move(again)});
    hits = run_blocks(h, 1100, 1900);
    // The pattern changes at 2000. From there the new pattern repeats the course after a start:
    // step 0 on time, then 125 blocks early for the next pass, 3000 - 125 = 2875.
    EXPECT_EQ(blocks_of(hits), (std::vector<std::uint64_t>{2000, 2875}));
    EXPECT_EQ(load(h.shared().playing_pattern), 1);
}

TEST(EngineSequencer, SkipStepSkipsOnePassOnly) {
    auto s = probe_pattern(8);
    probe_every_step(*s, 0);
    Harness h = started(std::move(s));
    // Names track 0 and step 5. The run covers two passes of 8 steps: the first leaves step 5 out,
    // the second plays it again, and the pending skip then reads -1, meaning none.
    h.apply(cmd::SkipStep{0, 5});
    const auto hits = run_blocks(h, 0, 16 * BLOCKS_PER_STEP);
    EXPECT_EQ(steps_of(hits), (std::vector<int>{0, 1, 2, 3, 4, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(h.engine().skip_step[0], -1);
}

TEST(EngineSequencer, PausedClocksStandStillAndResumeOnTime) {
    auto s = probe_pattern();
    probe_every_step(*s, 0);
    Harness h = started(std::move(s));
    // Stops 50 blocks into step 1, which leaves 200 blocks of that step to play after the pause.
    auto hits = run_blocks(h, 0, 300);
    h.apply(cmd::StartOrPause{});  // pause
    EXPECT_TRUE(run_blocks(h, 300, 1000).empty());
    h.apply(cmd::StartOrPause{});  // resume
    // Block numbers count processed blocks, paused ones included, so step 2 is expected at 1300 +
    // 200 and not at 500.
    hits = run_blocks(h, 1300, 300);
    EXPECT_EQ(blocks_of(hits), (std::vector<std::uint64_t>{1300 + 200}));
    EXPECT_EQ(steps_of(hits), (std::vector<int>{2}));
}

TEST(EngineSequencer, FillTrigsPlayWhileFillIsHeldOrForOneArmedCycle) {
    auto s = probe_pattern(4);
    probe_track(*s, 0, {0});
    s->tracks[0].values[pid::FILL] = 1;  // FILL: only during a fill
    probe_track(*s, 1, {0});
    s->tracks[1].values[pid::FILL] = 2;  // !FILL: only outside one
    Harness h = started(std::move(s));
    auto hits = run_blocks(h, 0, 1000);
    EXPECT_EQ(steps_of(of_track(hits, 0)).size(), 0u);
    EXPECT_EQ(of_track(hits, 1).size(), 1u);
    // Given between blocks 999 and 1000, just before the pattern wraps, so the cycle that starts
    // at 1000 is the one it fills. During it the two tracks swap roles; from 2000 on the !FILL
    // track plays again.
    h.apply(cmd::ArmFill{});
    hits = run_blocks(h, 1000, 3000);  // armed, active for the cycle at 1000 only
    EXPECT_EQ(blocks_of(of_track(hits, 0)), (std::vector<std::uint64_t>{1000}));
    EXPECT_EQ(blocks_of(of_track(hits, 1)), (std::vector<std::uint64_t>{2000, 3000}));
    // Unlike the armed fill, this one is not used up by a cycle: fill_active still reads 1 after
    // the whole cycle from 4000 to 4999.
    h.apply(cmd::SetFill{true});
    hits = run_blocks(h, 4000, 1000);
    EXPECT_EQ(of_track(hits, 0).size(), 1u);
    EXPECT_EQ(load(h.shared().fill_active), 1u);
}

}  // namespace
}  // namespace quill
