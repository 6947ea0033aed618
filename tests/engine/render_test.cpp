// The block render as it stands: silence, MIDI clock, the MIDI machine, and
// the offline drivers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "engine/engine_harness.hpp"
#include "engine/reverb_lines.hpp"
#include "render/offline_render.hpp"

namespace quill {
namespace {

using test::Harness;
using test::make_midi_track;
using test::note_off;
using test::note_on;
using test::snapshot;

TEST(EngineRender, ANewEngineRendersExactZeros) {
    Harness h;
    EXPECT_EQ(h.engine().frame_index, BLOCK_FRAMES);  // the first frame renders a block
    h.apply(cmd::StartOrPause{});
    std::vector<float> buffer(1024), left, right;
    for (int i = 0; i < 100; ++i) render_offline_frames(buffer, h.engine(), left, right);
    ASSERT_EQ(left.size(), 51200u);
    for (std::size_t i = 0; i < left.size(); ++i) {
        ASSERT_EQ(left[i], 0.0f) << i;
        ASSERT_EQ(right[i], 0.0f) << i;
    }
    EXPECT_EQ(load(h.shared().output_level), 0.0f);
}

std::size_t clocks(const std::vector<PackedMidi>& m) {
    std::size_t n = 0;
    for (auto p : m) n += p == PackedMidi::one(MIDI_CLOCK);
    return n;
}

TEST(EngineMidiClock, TicksAtTheTempoOnlyWhileRunningWithClockSending) {
    struct Case {
        float bpm;
        std::size_t want;  // ticks in 24000 frames (1000 blocks)
    };
    const Case cases[] = {
        {120.0f, 24},  // a tick every 1000 frames
        {60.0f, 12},
        {std::numeric_limits<float>::infinity(), 200},  // played at 1000 BPM
        {std::numeric_limits<float>::quiet_NaN(), 0},   // played at 1 BPM
        {1e9f, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bpm);
        auto s = snapshot(0);
        s->bpm = c.bpm;
        Harness h(std::move(s));
        store(h.shared().midi_send_flags, SEND_MIDI_CLOCK);
        h.apply(cmd::StartOrPause{});
        h.blocks(1000);
        EXPECT_EQ(clocks(h.midi()), c.want);
    }

    Harness h;
    h.apply(cmd::StartOrPause{});
    h.blocks(1000);  // clock sending off
    EXPECT_EQ(clocks(h.midi()), 0u);
    store(h.shared().midi_send_flags, SEND_MIDI_CLOCK);
    h.apply(cmd::StartOrPause{});  // paused
    h.blocks(1000);
    EXPECT_EQ(clocks(h.midi()), 0u);
    EXPECT_EQ(h.engine().midi_clock_acc, 0.0);
}

TEST(EngineMidiMachine, SendsControllerChangesOnlyWhenTheyChange) {
    auto s = snapshot(0);
    make_midi_track(*s, 0, 3);
    auto& v = s->tracks[0].values;
    v[pid::PB] = 0;       // centre: 8192
    v[159] = 40;          // MW
    v[pid::VAL1 + 2] = 9; // VAL3 on SEL3 (default CC 72)
    v[156] = 5;           // PROG: only with a note trig
    Harness h(std::move(s));
    h.blocks(1);
    const std::vector<PackedMidi> first{
        PackedMidi::three(0xE2, 0x00, 0x40),
        PackedMidi::three(0xB2, 1, 40),
        PackedMidi::three(0xB2, 72, 9),
    };
    EXPECT_EQ(h.midi(), first);
    h.blocks(5);
    EXPECT_TRUE(h.midi().empty());

    // A value moved by modulation goes out again when its rounded value changes:
    // the modulation wheel drives MW (LFO destination 51) at full depth, 127
    // units per unit of the wheel.
    h.engine().current->tracks[0].values[137] = 51;
    h.engine().current->tracks[0].values[141] = 64;
    h.apply(cmd::SetPerformValue{0.4f / 127.0f, 0, 4});
    h.blocks(1);
    EXPECT_TRUE(h.midi().empty());
    h.apply(cmd::SetPerformValue{2.6f / 127.0f, 0, 4});
    h.blocks(1);
    EXPECT_EQ(h.midi(), std::vector<PackedMidi>{PackedMidi::three(0xB2, 1, 43)});

    // A note trig forces BANK, SBNK and PROG; PROG goes out before the notes.
    h.apply(cmd::TriggerTrack{std::nullopt, std::nullopt, 0});
    const auto m = h.midi();
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[0], PackedMidi::two(0xC2, 5));
    EXPECT_EQ(m[1], note_on(2, 60, 100));
}

TEST(EngineMidiMachine, ChannelZeroSendsNothing) {
    auto s = snapshot(0);
    make_midi_track(*s, 0, 0);
    s->tracks[0].values[pid::PB] = 10;
    Harness h(std::move(s));
    h.blocks(3);
    h.apply(cmd::TriggerTrack{std::int16_t{60}, std::int16_t{100}, 0});
    EXPECT_TRUE(h.midi().empty());
}

// The notes of a MIDI-machine trig with its chord, and their note-offs after
// the note length: LEN 6 is one step, 6000 frames at 120 BPM, 250 blocks.
TEST(EngineMidiMachine, ChordNotesEndAfterTheirLength) {
    auto s = snapshot(0);
    make_midi_track(*s, 4, 2);
    auto& v = s->tracks[4].values;
    v[161] = 4;  // NOT2
    v[162] = 7;  // NOT3
    Harness h(std::move(s));
    h.apply(cmd::TriggerTrack{std::int16_t{60}, std::int16_t{110}, 4});
    EXPECT_EQ(h.midi(), (std::vector<PackedMidi>{note_on(1, 60, 110), note_on(1, 64, 110),
                                                 note_on(1, 67, 110)}));
    h.blocks(249);
    EXPECT_TRUE(h.midi().empty());
    h.blocks(1);
    EXPECT_EQ(h.midi(),
              (std::vector<PackedMidi>{note_off(1, 60), note_off(1, 64), note_off(1, 67)}));
    EXPECT_EQ(h.voice(4).midi_note_off_count, 0u);
}

TEST(EngineMidiMachine, ANewTrigAndStopSendThePendingNoteOffsAtOnce) {
    auto s = snapshot(0);
    make_midi_track(*s, 0, 1);
    Harness h(std::move(s));
    h.apply(cmd::TriggerTrack{std::int16_t{50}, std::int16_t{100}, 0});
    h.apply(cmd::TriggerTrack{std::int16_t{52}, std::int16_t{100}, 0});
    EXPECT_EQ(h.midi(), (std::vector<PackedMidi>{note_on(0, 50, 100), note_off(0, 50),
                                                 note_on(0, 52, 100)}));
    h.apply(cmd::StopPlayback{});
    EXPECT_EQ(h.midi(), std::vector<PackedMidi>{note_off(0, 52)});
}

// An input ring holding more than 0.1 s plus a block is trimmed to that by
// skipping its oldest frames; the recorder takes the external input.
TEST(EngineInput, OldInputIsSkippedAndTheRestRecorded) {
    Harness h;
    auto [tx, rx] = new_stereo(48000);
    for (int i = 0; i < 10000; ++i) ASSERT_TRUE(tx.push(StereoFrame{float(i), -float(i)}));
    h.apply(cmd::SetInputRing{std::make_unique<StereoConsumer>(std::move(rx))});
    auto b = std::make_unique<RecordBuffer>();
    b->source_mode = RECORD_INPUT;
    b->left.assign(48, 0.0f);
    b->right.assign(48, 0.0f);
    b->length = 48;
    h.apply(cmd::StartRecording{std::move(b)});
    h.blocks(2);
    auto rec = h.ui().records.pop();
    ASSERT_TRUE(rec);
    const float first = float(10000 - (4800 + 24));
    EXPECT_EQ((*rec)->left[0], first);
    EXPECT_EQ((*rec)->right[0], -first);
    EXPECT_EQ((*rec)->left[47], first + 47.0f);
    EXPECT_GT(load(h.shared().input_level_l), 0.0f);
}

TEST(ReverbLines, LengthsScaleWithTheRateAndSpread) {
    const std::array<std::uint32_t, 2> base{1116, 556};
    const float scale = 48000.0f / 44100.0f;
    const auto left = make_comb_lines(base, 0, scale);
    const auto right = make_comb_lines(base, 23, scale);
    ASSERT_EQ(right.size(), 2u);
    EXPECT_EQ(right[0].buffer.size(), 1240u);
    EXPECT_EQ(left[0].buffer.size(), 1215u);
    const auto ap = make_allpass_lines(base, 0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(ap[1].buffer.size(), 1u);
}

TEST(OfflineRender, PatternRenderGivesExactlyTheFramesAsked) {
    PlaySnapshot s;
    struct Case {
        float seconds;
        std::size_t frames;
    };
    const Case cases[] = {{0.5f, 24000}, {0.01f, 480}, {0.0f, 0}, {-3.0f, 0},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        const auto out = render_pattern_offline(s, 48000, c.seconds);
        EXPECT_EQ(out.left.size(), c.frames);
        EXPECT_EQ(out.right.size(), c.frames);
        for (float x : out.left) ASSERT_EQ(x, 0.0f);
    }
}

TEST(OfflineRender, SongRenderStopsAtItsCapAndAddsTheTail) {
    EXPECT_TRUE(render_song_offline({}, 48000, 1.0f).left.empty());
    PlaySnapshot row;  // 16 steps at 120 BPM: 2 s, capped at 2 * 1.1 + 1 s
    const auto out = render_song_offline({row, row}, 48000, 0.5f);
    const std::size_t cap = std::size_t((4.0f * 1.1f + 1.0f) * 48000.0f);
    EXPECT_GE(out.left.size(), cap + 24000);
    EXPECT_LT(out.left.size(), cap + 24000 + 2 * SONG_CHUNK_FRAMES);
    EXPECT_EQ(out.left.size() % SONG_CHUNK_FRAMES, 0u);
}

TEST(OfflineRender, FactorySoundReturnsTheRecordingOfItsLength) {
    PlaySnapshot s;
    const auto rec = render_factory_sound(s, 48000, RECORD_TRACK, 0, 12345);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->written, 12345u);
    EXPECT_EQ(rec->length, 12345u);
    EXPECT_EQ(rec->source_mode, RECORD_TRACK);
    EXPECT_EQ(rec->left.size(), 66u * 48000u);
    // Never more than 66 seconds.
    const auto capped = render_factory_sound(s, 1000, RECORD_MAIN, 0, 1'000'000);
    EXPECT_EQ(capped->written, 66'000u);
}

}  // namespace
}  // namespace quill
