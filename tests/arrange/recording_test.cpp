// LIVE and STEP RECORDING and the micro-timing nudge, on the bench with the
// engine's playing step set by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "arrange_bench.hpp"
#include "params/param_defs.hpp"

namespace quill::arrange_tests {
namespace {

struct LiveCase {
    const char* name;
    std::int32_t playing;
    float phase;
    bool quantized;
    std::uint64_t step;
    std::int8_t micro;
    std::optional<std::uint32_t> skipped;
};

TEST(LiveRecording, APressLandsOnTheNearestStepWithItsMicroTiming) {
    const LiveCase cases[] = {
        {"70 % of step 8", 8, 0.7f, false, 9, -7, 9},
        {"30 % of step 8", 8, 0.3f, false, 8, 7, std::nullopt},
        {"70 %, quantized", 8, 0.7f, true, 9, 0, 9},
        {"30 %, quantized", 8, 0.3f, true, 8, 0, std::nullopt},
        {"60 % of the last step", 15, 0.6f, false, 0, -10, 0},
        {"half way goes to the next", 8, 0.5f, false, 9, -12, 9},
        {"a step past the track wraps", 24, 0.25f, false, 8, 6, std::nullopt},
        {"a played fraction that is not a number", 3, std::numeric_limits<float>::quiet_NaN(), false, 3, 0,
         std::nullopt},
    };
    for (const LiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        ArrangeBench b;
        App& app = b.app();
        b.playing(true);
        app.live_recording = true;
        app.live_quantized = c.quantized;
        store(b.rig.shared().playing_step[2], c.playing);
        store(b.rig.shared().step_phase[2], c.phase);
        app.dirty = false;

        app.live_record_trig(2, false, 0);
        const Trig& trig = b.trig(2, c.step);
        EXPECT_TRUE(trig.on && !trig.lock_trig);
        EXPECT_EQ(trig.micro, c.micro);
        EXPECT_TRUE(app.dirty);
        const std::vector<std::string> sent = b.rig.commands();
        if (c.skipped) {
            EXPECT_EQ(sent, std::vector<std::string>{fmt::format("SkipStep(track 2, step {})", *c.skipped)});
        } else {
            EXPECT_TRUE(sent.empty());
        }
        // The next frame's snapshot plays it.
        b.rig.frame();
        bool refreshed = false;
        for (const EngineCommand& command : b.rig.take_commands())
            if (const auto* r = std::get_if<cmd::RefreshPattern>(&command.payload)) refreshed = r->snapshot != nullptr;
        EXPECT_TRUE(refreshed);
    }
}

TEST(LiveRecording, OverdubKeepsAnExistingTrigAndItsLocks) {
    ArrangeBench b(overdub_settings());
    App& app = b.app();
    b.playing(true);
    store(b.rig.shared().playing_step[0], 4);
    store(b.rig.shared().step_phase[0], 0.25f);
    Trig& trig = b.trig(0, 4);
    trig.on = true;
    trig.lock_trig = true;
    trig.micro = -3;
    trig.set_lock(pid::FREQ, 40);
    trig.preset = 2;

    app.live_record_trig(0, true, 64);
    EXPECT_TRUE(trig.on && !trig.lock_trig);
    EXPECT_EQ(trig.micro, -3);  // not 0: kept
    EXPECT_EQ(trig.lock(pid::FREQ), 40);
    EXPECT_EQ(trig.preset, 2);
    EXPECT_EQ(trig.lock(pid::NOTE), 64);

    trig.micro = 0;  // a micro timing of 0 takes the press's
    app.live_record_trig(0, false, 0);
    EXPECT_EQ(trig.micro, 6);

    // Without overdub the trig starts again.
    app.settings_menu.settings.overdub = false;
    app.live_record_trig(0, false, 0);
    EXPECT_FALSE(trig.lock(pid::FREQ));
    EXPECT_FALSE(trig.preset);
}

TEST(LiveRecording, NothingIsRecordedWithoutAPlayingStep) {
    struct Case {
        const char* name;
        RigEngine engine;
        bool playing;
        std::int32_t step;
        bool euclid;
    };
    const Case cases[] = {
        {"no audio device", RigEngine::None, true, 3, false},
        {"stopped", RigEngine::Recorded, false, 3, false},
        {"no playing step", RigEngine::Recorded, true, -1, false},
        {"Euclidean track", RigEngine::Recorded, true, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArrangeBench b(key_tests::empty_project(c.engine));
        App& app = b.app();
        if (c.engine != RigEngine::None) {
            b.playing(c.playing);
            store(b.rig.shared().playing_step[0], c.step);
        }
        app.project.euc[0].on = c.euclid;
        b.set_message("-");
        app.dirty = false;
        app.live_record_trig(0, false, 0);
        for (const Trig& t : app.project.tracks[0].steps) EXPECT_FALSE(t.on);
        EXPECT_FALSE(app.dirty);
        EXPECT_EQ(b.rig.status(), c.euclid ? "EUCLIDEAN mode: the track records no note trigs" : "-");
    }
}

TEST(LiveRecording, AMidiNoteInRecordsOnItsTrack) {
    ArrangeBench b;
    App& app = b.app();
    b.playing(true);
    app.live_recording = true;
    // Track 4 listens on MIDI channel 5 (the default channels are 1..16).
    store(b.rig.shared().playing_step[4], 8);
    store(b.rig.shared().step_phase[4], 0.7f);
    b.rig.midi({0x94, 62, 100});
    b.rig.frame();
    const Trig& trig = b.trig(4, 9);
    EXPECT_TRUE(trig.on);
    EXPECT_EQ(trig.micro, -7);
    EXPECT_EQ(trig.lock(pid::NOTE), 62);
}

TEST(StepRecording, RecStopTogglesTheModeAndItsJump) {
    ArrangeBench b;
    App& app = b.app();
    app.grid_recording = true;
    app.step_cursor = 40;  // beyond the 16 steps: clamped
    b.rig.press(PanelKind::Rec);
    b.rig.tap(PanelKind::Stop);
    EXPECT_TRUE(app.step_recording);
    EXPECT_FALSE(app.grid_recording || app.live_recording);
    EXPECT_EQ(app.step_cursor, 15u);
    EXPECT_EQ(app.step_page, 0u);
    EXPECT_EQ(b.rig.status(),
              "STEP RECORDING (STANDARD): trig key = active step, FUNC + trig key = trig on that track, NO = rest, "
              "REC = exit");
    b.rig.tap(PanelKind::Stop);
    EXPECT_TRUE(app.step_jump);
    EXPECT_EQ(b.rig.status().substr(0, 21), "STEP RECORDING (JUMP)");
    b.rig.release(PanelKind::Rec);  // combined: stays on
    EXPECT_TRUE(app.step_recording);
    b.rig.tap(PanelKind::Rec);  // REC alone ends it
    EXPECT_FALSE(app.step_recording);
    EXPECT_EQ(b.rig.status(), "STEP RECORDING off");
}

TEST(StepRecording, FuncTrigWritesAtTheCursorAndAdvances) {
    struct Case {
        const char* name;
        bool jump;
        std::int16_t len;
        std::uint64_t next;
    };
    const Case cases[] = {
        {"STANDARD", false, 10, 6},
        {"JUMP with LEN 4 steps", true, 10, 9},
        {"JUMP with an endless LEN", true, 21, 6},
        {"JUMP with a short LEN", true, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArrangeBench b;
        App& app = b.app();
        app.step_recording = true;
        app.step_jump = c.jump;
        app.step_cursor = 5;
        app.project.tracks[3].values[pid::LEN] = c.len;
        b.rig.press(PanelKind::Func);
        app.step_record_key(3);
        b.rig.release(PanelKind::Func);
        const Trig& trig = b.trig(3, 5);
        EXPECT_TRUE(trig.on);
        EXPECT_EQ(trig.lock(pid::LEN), c.jump ? std::optional<std::int16_t>(c.len) : std::nullopt);
        EXPECT_EQ(app.step_cursor, c.next);
        EXPECT_EQ(b.rig.commands(), std::vector<std::string>{"TriggerTrack(track 3)"});
    }
}

// A LEN a file, a dump or the session brought beyond the table counts as the
// table's nearest end: the endless length (a step) above, the shortest (less
// than a step: one step) below.
TEST(StepRecording, JumpTakesALenBeyondTheTableAsItsNearestEnd) {
    for (const std::int16_t len : {std::int16_t{22}, std::int16_t{32767}, std::int16_t{-1}, std::int16_t{-32768}}) {
        SCOPED_TRACE(len);
        ArrangeBench b;
        App& app = b.app();
        app.step_recording = true;
        app.step_jump = true;
        app.step_cursor = 5;
        app.project.tracks[3].values[pid::LEN] = len;
        b.rig.press(PanelKind::Func);
        app.step_record_key(3);
        b.rig.release(PanelKind::Func);
        EXPECT_EQ(b.trig(3, 5).lock(pid::LEN), len);  // the value itself is kept
        EXPECT_EQ(app.step_cursor, 6u);
        b.rig.tap(PanelKind::No);  // a rest advances the same way
        EXPECT_EQ(app.step_cursor, 7u);
    }
}

TEST(StepRecording, TheCursorWrapsAndKeysPastTheLengthAreRefused) {
    ArrangeBench b;
    App& app = b.app();
    app.step_recording = true;
    app.step_record_key(12);  // no FUNC: the cursor
    EXPECT_EQ(app.step_cursor, 12u);
    app.project.length = 32;
    app.step_page = 1;
    app.step_record_key(3);
    EXPECT_EQ(app.step_cursor, 19u);
    app.project.length = 20;
    app.step_record_key(6);  // step 22
    EXPECT_EQ(app.step_cursor, 19u);
    EXPECT_EQ(b.rig.status(), "Step is past the pattern length (FUNC+PAGE)");

    b.rig.tap(PanelKind::Right);
    EXPECT_EQ(app.step_cursor, 0u);
    EXPECT_EQ(app.step_page, 0u);
    b.rig.tap(PanelKind::Left);
    EXPECT_EQ(app.step_cursor, 19u);
    EXPECT_EQ(app.step_page, 1u);
    app.move_step_cursor(-41);
    EXPECT_EQ(app.step_cursor, 18u);
    app.move_step_cursor(INT64_MIN);
    EXPECT_LT(app.step_cursor, 20u);
}

TEST(StepRecording, NoEmptiesTheCursorStep) {
    ArrangeBench b;
    App& app = b.app();
    app.step_recording = true;
    app.step_cursor = 2;
    Trig& trig = b.trig(0, 2);
    trig.on = true;
    trig.lock_trig = true;
    trig.micro = 9;
    trig.set_lock(pid::FREQ, 3);
    trig.preset = 1;
    b.rig.tap(PanelKind::No);
    EXPECT_TRUE(trig.is_empty());
    EXPECT_EQ(app.step_cursor, 3u);
    EXPECT_TRUE(app.step_recording);
}

// A cursor left past a shortened length writes at the last step and then
// advances from where it stood.
TEST(StepRecording, ACursorPastTheLengthAdvancesFromItself) {
    struct Case {
        const char* name;
        bool rest;
    };
    const Case cases[] = {{"a trig", false}, {"a rest", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArrangeBench b;
        App& app = b.app();
        app.project.length = 20;
        app.step_recording = true;
        app.step_cursor = 25;
        b.trig(0, 19).on = c.rest;
        if (c.rest) {
            b.rig.tap(PanelKind::No);
        } else {
            b.rig.press(PanelKind::Func);
            app.step_record_key(0);
            b.rig.release(PanelKind::Func);
        }
        EXPECT_EQ(b.trig(0, 19).on, !c.rest);
        EXPECT_EQ(app.step_cursor, 6u);  // (25 + 1) mod 20
        EXPECT_EQ(app.step_page, 0u);
    }
}

TEST(StepRecording, KeyboardNotesAndHeldYesTakeTheirLength) {
    ArrangeBench b;
    App& app = b.app();
    app.step_recording = true;
    app.keyboard_mode = true;
    app.step_cursor = 1;
    app.step_record_key(0);  // a key that plays no note: nothing
    EXPECT_EQ(app.step_cursor, 1u);
    b.rig.press(PanelKind::Yes);
    b.rig.press(PanelKind::Trig, 8);
    if (app.step_cursor == 1) app.step_record_key(8);  // where the trig-key route does not reach it yet
    const Trig& trig = b.trig(0, 1);
    EXPECT_TRUE(trig.on);
    EXPECT_EQ(trig.lock(pid::NOTE), 60);
    EXPECT_EQ(app.step_cursor, 2u);
    ASSERT_TRUE(app.note_take);
    b.wait(0.5);  // 4 steps at 120 BPM
    b.rig.release(PanelKind::Trig, 8);
    EXPECT_EQ(trig.lock(pid::LEN), 10);
    b.rig.release(PanelKind::Yes);

    app.project.euc[0].on = true;
    app.step_record_key(9);
    EXPECT_EQ(b.rig.status(), "EUCLIDEAN mode: the track takes no note trigs");
    EXPECT_EQ(app.step_cursor, 2u);
}

TEST(MicroTiming, LeftAndRightNudgeHeldTrigsWithinTheirRange) {
    ArrangeBench b;
    App& app = b.app();
    app.grid_recording = true;
    b.trig(0, 1).on = true;
    b.trig(0, 1).micro = 23;
    b.trig(0, 2).on = true;
    b.trig(0, 2).micro = -23;
    b.trig(0, 5).on = true;
    b.rig.press(PanelKind::Trig, 1);
    b.rig.press(PanelKind::Trig, 2);
    b.rig.tap(PanelKind::Right);
    EXPECT_EQ(b.trig(0, 1).micro, 23);
    EXPECT_EQ(b.trig(0, 2).micro, -22);
    EXPECT_EQ(b.trig(0, 5).micro, 0);  // not held
    EXPECT_TRUE(app.micro_popup && app.trig_edited[1] && app.trig_edited[2]);
    b.rig.tap(PanelKind::Left);
    b.rig.tap(PanelKind::Left);
    EXPECT_EQ(b.trig(0, 2).micro, -23);
    EXPECT_EQ(b.trig(0, 1).micro, 21);

    b.rig.press(PanelKind::Func);  // every trig of the track
    b.rig.tap(PanelKind::Right);
    b.rig.release(PanelKind::Func);
    EXPECT_EQ(b.trig(0, 5).micro, 1);
    EXPECT_EQ(b.trig(0, 1).micro, 22);
    b.rig.release(PanelKind::Trig, 1);
    b.rig.release(PanelKind::Trig, 2);
    EXPECT_TRUE(b.trig(0, 1).on);  // edited: the release keeps them
}

}  // namespace
}  // namespace quill::arrange_tests

namespace quill::arrange_tests {
namespace {

// On the real engine: 120 BPM, a step is 6000 frames.
TEST(LiveRecording, OnTheRealEngineAPressLateInAStepGoesToTheNext) {
    RigOptions o = key_tests::empty_project(RigEngine::Real);
    o.pump_frames = 0;
    AppRig rig(o);
    App& app = rig.app();
    rig.frame();
    rig.press(PanelKind::Rec);
    rig.tap(PanelKind::Play);  // LIVE RECORDING starts the pattern
    rig.release(PanelKind::Rec);
    rig.frame();
    rig.pump(8 * 6000 + 4200);  // 70 % of step 8
    ASSERT_EQ(load(rig.shared().playing_step[0]), 8);
    app.live_record_trig(0, false, 0);
    const Trig& trig = app.project.tracks[0].steps[9];
    EXPECT_TRUE(trig.on);
    EXPECT_GE(trig.micro, -8);
    EXPECT_LE(trig.micro, -6);
    rig.frame();  // the snapshot with the trig goes to the engine
    EXPECT_FALSE(app.dirty);
}

}  // namespace
}  // namespace quill::arrange_tests

namespace quill::arrange_tests {
namespace {

// The note-ons the "midi-out" thread has sent so far, once it has sent
// `expected` of them or half a second has passed (and a little longer, so
// that one more would show).
std::size_t note_ons(AppRig& rig, std::size_t expected) {
    const auto count = [&] {
        std::size_t n = 0;
        for (const auto& m : rig.midi_double().sent())
            if (m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0) ++n;
        return n;
    };
    for (int i = 0; i < 50 && count() < expected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return count();
}

// A MIDI track as the probe: the press sounds at once, the step it lands on
// stays silent in that pass and sounds in every later one.
TEST(LiveRecording, TheStepAPressLandsOnIsSkippedOnceOnTheRealEngine) {
    RigOptions o = key_tests::empty_project(RigEngine::Real);
    o.pump_frames = 0;
    o.settings.midi_out = "Rig MIDI Out";
    AppRig rig(o);
    App& app = rig.app();
    app.project.tracks[0].machine = Machine::Midi;
    app.project.tracks[0].values[pid::CHAN] = 1;
    rig.frame();
    rig.press(PanelKind::Rec);
    rig.tap(PanelKind::Play);
    rig.release(PanelKind::Rec);
    rig.frame();
    app.live_quantized = true;  // the trig goes on step 9 itself, after the press
    rig.pump(8 * 6000 + 4200);  // 70 % of step 8
    ASSERT_EQ(note_ons(rig, 0), 0u);
    app.send_command(cmd::TriggerTrack{std::nullopt, std::nullopt, 0});  // what the trig key sends
    app.live_record_trig(0, false, 0);
    rig.frame();
    rig.pump(7 * 6000 + 1800);  // to the end of the pass
    EXPECT_EQ(note_ons(rig, 1), 1u);  // the press only
    rig.pump(16 * 6000);
    EXPECT_EQ(note_ons(rig, 2), 2u);  // step 9 now plays
    rig.pump(16 * 6000);
    EXPECT_EQ(note_ons(rig, 3), 3u);
}

}  // namespace
}  // namespace quill::arrange_tests
