// Commands addressed to track voices: keyboard notes, previews, lock trigs,
// perform values, recordings and ring installs.
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "engine/engine_harness.hpp"

namespace quill {
namespace {

using test::Harness;
using test::make_midi_track;
using test::note_off;
using test::note_on;
using test::sample_of;
using test::snapshot;

// The velocities number the presses 1 to 5, so the result tells which entry was chosen even where
// a pitch repeats: 60 with velocity 2 is the second entry, not the fourth.
TEST(EngineHeldNotes, PriorityPicksLastLowestOrHighest) {
    struct Case {
        std::int16_t legato, priority;
        std::int16_t want_note, want_velocity;
    };
    // Held in order: (64,1) (60,2) (67,3) (60,4) (67,5).
    const Case cases[] = {
        {0, 1, 67, 5},  // without LEGATO the priority is ignored: last held
        {1, 0, 67, 5},  // LAST
        {1, 1, 60, 2},  // LOW: the earliest of the equal lowest
        {1, 2, 67, 5},  // HIGH: the latest of the equal highest
    };
    for (const auto& c : cases) {
        auto s = snapshot(0);
        s->tracks[0].values[pid::LEGATO] = c.legato;
        s->tracks[0].values[pid::NOTE_PRIORITY] = c.priority;
        // The snapshot is moved into the harness, so the track values have to be set before this
        // line. A fresh harness per case keeps one case's voice state out of the next.
        Harness h(std::move(s));
        TrackVoice& v = h.voice(0);
        const HeldNote held[] = {{64, 1}, {60, 2}, {67, 3}, {60, 4}, {67, 5}};
        for (std::size_t i = 0; i < 5; ++i) v.held_notes[i] = held[i];
        // The list is written straight into the voice, without NoteOn commands, so the count has
        // to be set by hand along with the entries.
        v.held_count = 5;
        const auto got = h.engine().held_note(0);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->note, c.want_note);
        EXPECT_EQ(got->velocity, c.want_velocity);
    }
}

TEST(EngineNotes, HeldListDropsRepeatsAndTheOldestBeyondSixteen) {
    Harness h;
    for (std::int16_t n = 40; n < 57; ++n) h.apply(cmd::NoteOn{n, 100, 0});  // 17 notes
    // After 17 notes the list holds 41 to 56, with 50 at index 9. Pressing 50 again takes it out
    // there and appends it with the new velocity, so the count stays 16 instead of pushing out 41.
    h.apply(cmd::NoteOn{50, 90, 0});  // held again: moves to the end
    TrackVoice& v = h.voice(0);
    ASSERT_EQ(v.held_count, 16u);
    EXPECT_EQ(v.held_notes[0].note, 41);  // 40 was pushed out
    EXPECT_EQ(v.held_notes[15].note, 50);
    EXPECT_EQ(v.held_notes[15].velocity, 90);
    EXPECT_EQ(v.gate_left, GATE_FOREVER);

    h.apply(cmd::NoteOff{40, 0});  // not held: ignored
    EXPECT_EQ(v.held_count, 16u);
    // Nothing is asserted after these two commands: the test passes as long as a track index out
    // of range is survived.
    h.apply(cmd::NoteOn{60, 100, 16});  // no such track
    h.apply(cmd::NoteOff{60, 99});
}

TEST(EngineNotes, MidiTrackPlaysKeyboardNotesAndLegatoFallsBack) {
    auto s = snapshot(0);
    make_midi_track(*s, 2, 1);
    s->tracks[2].values[pid::LEGATO] = 1;
    Harness h(std::move(s));

    h.apply(cmd::NoteOn{64, 100, 2});
    h.apply(cmd::NoteOn{60, 90, 2});
    // The note-off for 64 has to come before the note-on for 60, although key 64 is still down:
    // the track sounds one note at a time.
    EXPECT_EQ(h.midi(), (std::vector<PackedMidi>{note_on(0, 64, 100), note_off(0, 64),
                                                 note_on(0, 60, 90)}));
    // Releasing the sounding note (the voice's note is 60) plays the held 64
    // again and keeps the gate open.
    h.apply(cmd::NoteOff{60, 2});
    // Only the events since the previous midi() call are expected here. The held 64 returns with
    // velocity 100, the one it was first pressed with, not the 90 of the released note.
    EXPECT_EQ(h.midi(), (std::vector<PackedMidi>{note_off(0, 60), note_on(0, 64, 100)}));
    EXPECT_EQ(h.voice(2).gate_left, GATE_FOREVER);
    // With 64 gone no note is left to fall back to, so this time the gate closes.
    h.apply(cmd::NoteOff{64, 2});
    EXPECT_EQ(h.voice(2).gate_left, 0.0);
}

TEST(EngineNotes, WithoutLegatoReleasingTheSoundingNoteClosesTheGate) {
    Harness h;
    TrackVoice& v = h.voice(1);
    h.apply(cmd::NoteOn{60, 100, 1});
    h.apply(cmd::NoteOn{62, 100, 1});
    EXPECT_EQ(v.note, 62.0f);  // the voice sounds 62
    h.apply(cmd::NoteOff{60, 1});  // not sounding: the gate stays
    EXPECT_EQ(v.gate_left, GATE_FOREVER);
    // The held list is now 62, 60 and the voice sounds 60, which makes the next release that of
    // the sounding note.
    h.apply(cmd::NoteOn{60, 100, 1});
    h.apply(cmd::NoteOff{60, 1});  // sounding: the gate closes though 62 is held
    EXPECT_EQ(v.gate_left, 0.0);
    // Key 62 stays in the list after the gate has closed; without LEGATO it is just not played
    // again.
    EXPECT_EQ(v.held_count, 1u);
}

TEST(EnginePreview, PlaysTheRangeInsideTheSampleAndStops) {
    Harness h;
    auto first = sample_of(2000);
    // The requested end of 5000 lies beyond the 2000 frames of the sample, so the voice's end is
    // cut to 2000, while the start of 1000 is kept as given.
    h.apply(cmd::PreviewSample{true, 3, 1000, 5000, first});
    TrackVoice& v = h.voice(3);
    EXPECT_EQ(v.start, 1000.0);
    EXPECT_EQ(v.pos, 1000.0);
    EXPECT_EQ(v.end, 2000.0);
    EXPECT_TRUE(v.playing && v.looping && v.env_bypass && v.gate_on);
    EXPECT_EQ(v.machine, Machine::Oneshot);
    EXPECT_EQ(v.sample, first);

    // A second preview retires the first sample; a start past the end plays nothing.
    h.apply(cmd::PreviewSample{false, 3, 3000, 4000, sample_of(2000)});
    EXPECT_EQ(v.start, 2000.0);
    EXPECT_FALSE(v.playing);
    const auto retired = h.retired();
    ASSERT_EQ(retired.size(), 1u);
    EXPECT_EQ(std::get<SharedSample>(retired[0]), first);

    // Stopping has to undo every flag the preview raised; a leftover env_bypass or looping would
    // carry over into the voice's next note.
    h.apply(cmd::StopPreview{3});
    EXPECT_FALSE(v.playing || v.looping || v.env_bypass || v.gate_on);
    EXPECT_EQ(v.gate_left, 0.0);
}

TEST(EnginePreview, OutOfRangeTracksRetireTheSampleAndChangeNothing) {
    Harness h;
    // An open gate with time left stands for a voice that sounds from something other than a
    // preview, which StopPreview must not cut off.
    h.voice(0).gate_left = 5.0;
    h.voice(0).gate_on = true;
    h.apply(cmd::StopPreview{0});  // not previewing: unchanged
    EXPECT_EQ(h.voice(0).gate_left, 5.0);
    h.apply(cmd::StopPreview{16});

    auto s = sample_of(10);
    h.apply(cmd::PreviewSample{false, 16, 0, 10, s});
    h.apply(cmd::TriggerWithLocks{40, {}, s});
    const auto retired = h.retired();
    // The same sample went in with two rejected commands, so it has to come out twice: each
    // command's reference is handed back through the retire list even when its track does not
    // exist.
    ASSERT_EQ(retired.size(), 2u);
    for (const auto& e : retired) EXPECT_EQ(std::get<SharedSample>(e), s);
}

TEST(EngineTriggerWithLocks, TreskaHandsTheSampleBackAndLocksEveryValue) {
    auto snap = snapshot(0);
    snap->tracks[5].machine = Machine::Treska;
    Harness h(std::move(snap));
    cmd::TriggerWithLocks c;
    c.track = 5;
    // Each value equals its own index, so reading 150 from lock 150 also shows that the values
    // were not shifted or mixed up.
    for (std::size_t p = 0; p < PARAM_COUNT; ++p) c.values[p] = std::int16_t(p);
    c.sample = sample_of(4);
    // The command is moved into the engine below, so a second reference is kept here to compare
    // with the retired one.
    const SharedSample given = c.sample;
    h.apply(std::move(c));
    const TrackVoice& v = h.voice(5);
    EXPECT_TRUE(v.locks[150].set);
    EXPECT_EQ(v.locks[150].value, 150);
    // The engine's temporary trigger state has to be empty again after the command, or a later
    // trigger could pick up these values or this sample.
    EXPECT_FALSE(h.engine().preview_values);
    EXPECT_FALSE(h.engine().lock_sample);
    const auto retired = h.retired();
    ASSERT_EQ(retired.size(), 1u);
    EXPECT_EQ(std::get<SharedSample>(retired[0]), given);
}

TEST(EnginePerform, PitchBendFollowsTheDepthAndBadSourcesAreIgnored) {
    auto s = snapshot(0);
    s->tracks[6].values[pid::PITCH_BEND_DEPTH] = 2;
    Harness h(std::move(s));
    // Source 3 drives the pitch bend: 0.5 times the depth of 2 gives 1.0. Source 4 below stores
    // its value and leaves the bend alone.
    h.apply(cmd::SetPerformValue{0.5f, 6, 3});
    EXPECT_EQ(h.voice(6).perform[3], 0.5f);
    EXPECT_EQ(h.voice(6).pitch_bend, 1.0);
    h.apply(cmd::SetPerformValue{0.7f, 6, 4});
    EXPECT_EQ(h.voice(6).perform[4], 0.7f);
    EXPECT_EQ(h.voice(6).pitch_bend, 1.0);
    // The two bad commands use 1.0, a value no valid command here has stored, so the sweep over
    // every track finds a write that landed in any slot.
    h.apply(cmd::SetPerformValue{1.0f, 6, 6});
    h.apply(cmd::SetPerformValue{1.0f, 16, 0});
    for (std::size_t t = 0; t < TRACK_COUNT; ++t)
        for (float p : h.voice(t).perform) EXPECT_NE(p, 1.0f);
}

std::unique_ptr<RecordBuffer> record_buffer(std::uint64_t length, std::int64_t mode) {
    auto b = std::make_unique<RecordBuffer>();
    b->source_mode = mode;
    // The -1 filling tells untouched frames from recorded silence, which is 0. The 100 frames
    // beyond the length show an overrun, and they let a test lengthen the recording within the
    // same buffer.
    b->left.assign(length + 100, -1.0f);
    b->right.assign(length + 100, -1.0f);
    b->length = length;
    b->written = 99;  // StartRecording starts from 0
    b->rate = 48000;
    return b;
}

TEST(EngineRecording, RecordsItsLengthAndComesBackThroughTheRecordRing) {
    Harness h;
    h.apply(cmd::StartRecording{record_buffer(100, RECORD_MAIN)});
    EXPECT_EQ(load(h.shared().recording), 1);
    // Four blocks give 96 frames, so a block is 24. The fifth takes only the 4 frames still
    // missing from 100, and the buffer is handed over in that same block.
    h.blocks(4);
    EXPECT_EQ(load(h.shared().recorded_frames), 96u);
    EXPECT_FALSE(h.ui().records.pop());
    h.blocks(1);
    EXPECT_EQ(load(h.shared().recording), 0);
    auto done = h.ui().records.pop();
    ASSERT_TRUE(done);
    EXPECT_EQ((*done)->written, 100u);
    EXPECT_EQ((*done)->left[99], 0.0f);    // the silent main mix
    EXPECT_EQ((*done)->left[100], -1.0f);  // nothing beyond the length
}

TEST(EngineRecording, ArmedBufferWaitsForTheThreshold) {
    Harness h;
    auto b = record_buffer(50, RECORD_MAIN);
    b->armed = true;
    b->threshold = 0.1f;
    h.apply(cmd::StartRecording{std::move(b)});
    EXPECT_EQ(load(h.shared().record_armed), 1);
    EXPECT_EQ(load(h.shared().recording), 0);
    h.blocks(3);  // silence never reaches the threshold
    EXPECT_EQ(h.engine().recording->written, 0u);
    EXPECT_EQ(load(h.shared().record_armed), 1);

    // Stopping a buffer that still waits hands it back through the record ring like a finished
    // recording, with 0 frames written.
    h.apply(cmd::StopRecording{});
    EXPECT_EQ(load(h.shared().record_armed), 0);
    auto done = h.ui().records.pop();
    ASSERT_TRUE(done);
    EXPECT_EQ((*done)->written, 0u);
}

TEST(EngineRecording, RearmingChangesTheWaitingBufferInPlaceAndNothingElse) {
    Harness h;
    auto b = record_buffer(50, RECORD_MAIN);
    b->armed = true;
    b->threshold = 0.5f;
    const RecordBuffer* kept = b.get();
    h.apply(cmd::StartRecording{std::move(b)});
    // The new length of 120 exceeds the original 50 but fits the 150 frames record_buffer
    // allocated, so no new buffer is needed.
    h.apply(cmd::RearmRecording{RECORD_TRACK, 3, 120, 0.25f});
    ASSERT_EQ(h.engine().recording.get(), kept);
    EXPECT_EQ(kept->source_mode, RECORD_TRACK);
    EXPECT_EQ(kept->source_index, 3);
    EXPECT_EQ(kept->length, 120u);
    EXPECT_FLOAT_EQ(kept->threshold, 0.25f);
    EXPECT_TRUE(kept->armed);
    EXPECT_EQ(load(h.shared().record_armed), 1);
    // Longer than the buffer: refused.
    h.apply(cmd::RearmRecording{RECORD_MAIN, 0, 151, 0.5f});
    EXPECT_EQ(kept->length, 120u);

    // A recording that runs (no threshold) and no recording at all ignore it.
    h.apply(cmd::StartRecording{record_buffer(100, RECORD_MAIN)});
    h.apply(cmd::RearmRecording{RECORD_TRACK, 1, 10, 0.0f});
    EXPECT_EQ(h.engine().recording->length, 100u);
    EXPECT_EQ(h.engine().recording->source_mode, RECORD_MAIN);
    h.apply(cmd::StopRecording{});
    h.apply(cmd::RearmRecording{RECORD_TRACK, 1, 10, 0.0f});
    EXPECT_FALSE(h.engine().recording);
}

TEST(EngineRecording, ANewRecordingFinishesTheRunningOneAndAFullRingRetiresTheWaitingOne) {
    Harness h;
    // Fill the record ring (4) with finished recordings.
    for (int i = 0; i < 4; ++i) {
        h.apply(cmd::StartRecording{record_buffer(1000, RECORD_MAIN)});
        h.apply(cmd::StopRecording{});
    }
    // Four recordings fill the ring exactly, and nobody has popped one yet, so nothing had to be
    // retired.
    EXPECT_TRUE(h.retired().empty());
    h.apply(cmd::StartRecording{record_buffer(1000, RECORD_MAIN)});
    h.apply(cmd::StartRecording{record_buffer(1000, RECORD_MAIN)});  // finishes the 5th: waits
    ASSERT_TRUE(h.engine().finished_recording);
    // Only one finished recording can wait outside the ring. The 6th needs that place, so the
    // older 5th gives way.
    h.apply(cmd::StopRecording{});  // finishes the 6th: the waiting 5th is retired
    const auto retired = h.retired();
    ASSERT_EQ(retired.size(), 1u);
    EXPECT_EQ(retire_tag(retired[0]), RetireTag::Recording);
    int got = 0;
    while (h.ui().records.pop()) ++got;
    EXPECT_EQ(got, 4);
    h.blocks(1);  // the waiting 6th follows once there is room
    EXPECT_TRUE(h.ui().records.pop());
}

TEST(EngineRings, InstallingARingRetiresThePreviousEnd) {
    Harness h;
    auto [usb_tx, usb_rx] = new_stereo(48);
    h.apply(cmd::SetUsbOutRing{std::make_unique<StereoProducer>(std::move(usb_tx))});
    // Two blocks of 24 frames fill the 48-frame ring exactly, so the size checked below accounts
    // for every frame sent.
    h.blocks(2);  // two blocks of frames (silence) for the USB output
    EXPECT_EQ(usb_rx.size(), 48u);

    auto [in1_tx, in1_rx] = new_stereo(8);
    auto [in2_tx, in2_rx] = new_stereo(8);
    h.apply(cmd::SetInputRing{std::make_unique<StereoConsumer>(std::move(in1_rx))});
    h.apply(cmd::SetInputRing{std::make_unique<StereoConsumer>(std::move(in2_rx))});
    h.apply(cmd::SetUsbOutRing{nullptr});
    const auto retired = h.retired();
    // Three of the four installs had no retired end or one each: the first USB and first input
    // ring replaced nothing, the second input ring retired the first, and the null USB ring
    // retired the installed one.
    ASSERT_EQ(retired.size(), 2u);
    EXPECT_EQ(retire_tag(retired[0]), RetireTag::InputRing);
    EXPECT_EQ(retire_tag(retired[1]), RetireTag::UsbOutRing);
    EXPECT_FALSE(h.engine().usb_out_ring);
}

}  // namespace
}  // namespace quill
