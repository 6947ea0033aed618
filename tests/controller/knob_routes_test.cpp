// Knob turns on the main screen: FUNC acceleration, scale-aware NOTE, locks
// on held trigs, FLTR DEL, trig parameters, the guarded LFO destinations,
// the SAMP confirmation, live locks, MAIN VOL and the dirty flag.
#include <gtest/gtest.h>

#include "params/param_defs.hpp"
#include "ui/controller/knob_messages.hpp"
#include "ui/controller/knob_steps.hpp"
#include "key_bench.hpp"

namespace quill::key_tests {
namespace {

// Shows the page whose knob stands for parameter id; the knob's number.
std::uint8_t show_knob_of(App& app, int id) {
    for (std::uint8_t p = 0; p < 6; ++p) {
        for (std::uint64_t sub = 0; sub < 4; ++sub) {
            app.page = static_cast<Page>(p);
            app.subpage = sub;
            const KnobMap m = app.page_knob_values();
            for (std::uint8_t k = 0; k < 8; ++k)
                if (m[k] == id) return k;
        }
    }
    ADD_FAILURE() << "no knob shows parameter " << id;
    return 0;
}

std::int16_t value(App& app, int id, std::size_t track = 0) { return app.project.tracks[track].values[id]; }

TEST(MainKnobs, FuncMultipliesTheStepsByEight) {
    KeyBench b;
    const std::uint8_t k = show_knob_of(b.app(), pid::TUNE);
    b.rig.press(PanelKind::Func);
    b.rig.turn(k, 1);
    b.rig.release(PanelKind::Func);
    EXPECT_EQ(value(b.app(), pid::TUNE), 8);
    b.rig.turn(k, -100);
    EXPECT_EQ(value(b.app(), pid::TUNE), -60);
}

TEST(MainKnobs, NoteStepsAlongTheScale) {
    RigOptions o = empty_project();
    o.settings.note_scale = true;
    KeyBench b(o);
    App& app = b.app();
    app.project.kb.scale = 1;  // major, root C
    const std::uint8_t k = show_knob_of(app, pid::NOTE);
    app.project.tracks[0].values[pid::NOTE] = 60;
    b.rig.turn(k, 1);
    EXPECT_EQ(value(app, pid::NOTE), 62);
    app.project.tracks[0].values[pid::NOTE] = 60;
    b.rig.turn(k, -1);
    EXPECT_EQ(value(app, pid::NOTE), 59);
    app.project.tracks[0].values[pid::NOTE] = 127;
    b.rig.turn(k, 1);
    EXPECT_EQ(value(app, pid::NOTE), 127);
    // FUNC turns scale stepping off (the setting is on): one semitone.
    app.project.tracks[0].values[pid::NOTE] = 60;
    b.rig.press(PanelKind::Func);
    b.rig.turn(k, 1);
    b.rig.release(PanelKind::Func);
    EXPECT_EQ(value(app, pid::NOTE), 61);
}

TEST(KnobSteps, ScaleAndLfoDestinationMoves) {
    using namespace knob_steps;
    EXPECT_EQ(scale_step(127, 5, 1, 0), 127);
    EXPECT_EQ(scale_step(0, 1'000'000'000, 0, 0), 127);  // bounded work
    EXPECT_EQ(scale_step(62, 1, 1, 14), 64);             // an unreduced root: D major
    EXPECT_EQ(scale_step(61, -1, 1, -10), 59);            // root -10 = D: C# down to B

    struct Case {
        std::int32_t from, steps;
        int lfo;
        bool midi;
        std::int32_t to;
    };
    const Case cases[] = {
        {0, 1, 0, false, 15},    // LFO 1 may target no LFO
        {0, 1, 2, false, 1},     // LFO 3: the first LFO 1 row
        {0, 8, 2, false, 8},     // ... and the LFO 2 rows
        {0, 1, 1, false, 1},
        {7, 1, 1, false, 15},    // LFO 2 skips its own rows
        {0, 1, 0, true, 49},     // a MIDI track: only the MIDI rows
        {0, 1, 1, true, 1},      // ... but LFO 2 may target LFO 1
        {0, 1, 2, true, 49},
        {49, -1, 0, true, 0},
        {48, 1, 0, false, 48},   // no sound row above 48: the value stays
        {68, 1, 0, true, 68},
        {0, 2'000'000'000, 0, false, 48},  // bounded work
        {90, -1, 0, false, 48},  // a loaded value past the table
    };
    for (const Case& c : cases)
        EXPECT_EQ(lfo_dest_step(c.from, c.steps, c.lfo, c.midi, 68), c.to)
            << c.from << " by " << c.steps << " LFO " << c.lfo + 1 << (c.midi ? " MIDI" : "");
}

TEST(MainKnobs, LocksGoToEveryHeldTrigAndLeaveTheTrack) {
    KeyBench b;
    App& app = b.app();
    app.grid_recording = true;
    const std::uint8_t k = show_knob_of(app, pid::FREQ);
    const std::int16_t freq = value(app, pid::FREQ);
    for (const std::size_t s : {2u, 6u}) app.project.tracks[0].steps[s].on = true;
    b.rig.press(PanelKind::Trig, 2);
    b.rig.press(PanelKind::Trig, 6);
    b.rig.turn(k, -3);
    b.rig.release(PanelKind::Trig, 2);
    b.rig.release(PanelKind::Trig, 6);
    for (const std::size_t s : {2u, 6u}) {
        EXPECT_TRUE(app.project.tracks[0].steps[s].on);  // kept: edited while held
        EXPECT_EQ(app.project.tracks[0].steps[s].lock(pid::FREQ), std::optional<std::int16_t>(freq - 3));
    }
    EXPECT_EQ(value(app, pid::FREQ), freq);
}

TEST(MainKnobs, FuncAOnTheFilterPageEditsTheEnvelopeDelay) {
    KeyBench b;
    App& app = b.app();
    app.grid_recording = true;
    app.page = Page::Fltr;
    app.subpage = 0;
    app.project.tracks[0].values[66] = 10;
    app.project.tracks[0].steps[2].on = true;
    app.project.tracks[0].steps[4].on = true;
    app.project.tracks[0].steps[4].set_lock(66, 40);
    b.rig.press(PanelKind::Trig, 2);
    b.rig.press(PanelKind::Trig, 4);
    b.rig.press(PanelKind::Func);
    b.rig.turn(0, 1);
    EXPECT_EQ(app.project.tracks[0].steps[2].lock(66), std::optional<std::int16_t>(18));
    EXPECT_EQ(app.project.tracks[0].steps[4].lock(66), std::optional<std::int16_t>(48));
    EXPECT_EQ(b.rig.status(), "FLTR DEL 18");
    EXPECT_EQ(value(app, 66), 10);
}

TEST(MainKnobs, TrigParametersNeedAHeldTrig) {
    KeyBench b;
    App& app = b.app();
    const std::uint8_t k = show_knob_of(app, pid::FILL);
    app.dirty = false;
    b.rig.turn(k, 1);
    EXPECT_EQ(b.rig.status(), fmt::format(knob_msg::TRIG_PARAM, PARAM_DEFS[pid::FILL].name));
    EXPECT_FALSE(app.dirty);
    b.rig.frame();
    EXPECT_TRUE(b.rig.commands().empty());
}

TEST(MainKnobs, LfoDestinationsSkipRowsAndWaitForYes) {
    KeyBench b;
    App& app = b.app();
    const std::uint8_t k = show_knob_of(app, pid::LFO1_DEST);
    b.rig.turn(k, 1);
    EXPECT_EQ(value(app, pid::LFO1_DEST), 15);
    EXPECT_TRUE(app.pending_confirm.active);
    b.rig.tap(PanelKind::PageKey, 0);  // another page: the destination goes back
    EXPECT_EQ(value(app, pid::LFO1_DEST), 0);
    EXPECT_EQ(b.rig.status(), key_msg::DEST_NOT_CONFIRMED);
}

TEST(MainKnobs, SampTurnsBackAndRevertsAndMovesToAnotherTrack) {
    KeyBench b;
    App& app = b.app();
    app.project.samples.resize(8);
    const std::uint8_t k = show_knob_of(app, pid::SAMP);
    const Page samp_page = app.page;
    const std::uint64_t samp_sub = app.subpage;
    app.project.tracks[0].values[pid::SAMP] = 3;
    b.rig.turn(k, 2);
    b.rig.turn(k, -2);
    EXPECT_FALSE(app.pending_confirm.active);
    EXPECT_EQ(value(app, pid::SAMP), 3);

    b.rig.turn(k, 2);
    b.rig.tap(PanelKind::PageKey, 0);
    EXPECT_EQ(value(app, pid::SAMP), 3);
    EXPECT_EQ(b.rig.status(), key_msg::SAMPLE_NOT_SELECTED);

    // A pending change on track 1, then a turn on track 2: track 1 reverts.
    app.page = samp_page;
    app.subpage = samp_sub;
    b.rig.turn(k, 2);
    b.rig.press(PanelKind::Trk);
    b.rig.tap(PanelKind::Trig, 1);
    b.rig.release(PanelKind::Trk);
    app.project.tracks[1].values[pid::SAMP] = 7;
    b.rig.turn(k, -4);
    EXPECT_EQ(value(app, pid::SAMP, 0), 3);
    EXPECT_EQ(value(app, pid::SAMP, 1), 3);
    EXPECT_TRUE(app.pending_confirm.active);
    EXPECT_EQ(app.pending_confirm.track, 1u);
    EXPECT_EQ(app.pending_confirm.old_value, 7);

    b.rig.turn(k, 100);  // at most the number of slots
    EXPECT_EQ(value(app, pid::SAMP, 1), 8);
}

TEST(MainKnobs, LiveLocksFollowParamLiveRec) {
    KeyBench b;
    App& app = b.app();
    const std::uint8_t k = show_knob_of(app, pid::FREQ);
    app.live_recording = true;
    b.playing(true);
    b.rig.shared().playing_step[0].store(4);
    app.settings_menu.settings.param_all_steps = false;
    b.rig.turn(k, -2);
    EXPECT_TRUE(app.project.tracks[0].steps[4].is_empty());

    app.settings_menu.settings.param_all_steps = true;
    b.rig.turn(k, -2);
    const Trig& t = app.project.tracks[0].steps[4];
    EXPECT_TRUE(t.on && t.lock_trig);
    EXPECT_EQ(t.lock(pid::FREQ), std::optional<std::int16_t>(value(app, pid::FREQ) - 2));
}

TEST(KnobEntry, MainVolumeEverywhereAndTheDirtyFlag) {
    KeyBench b;
    App& app = b.app();
    app.project.master = 120;
    app.screen = Screen::Chain;
    b.rig.press(PanelKind::Func);
    b.rig.turn(MAIN_VOL_KNOB, 1);
    EXPECT_EQ(app.project.master, 127);
    b.rig.turn(MAIN_VOL_KNOB, -2);
    EXPECT_EQ(app.project.master, 111);
    b.rig.release(PanelKind::Func);
    b.rig.turn(MAIN_VOL_KNOB, -1000);
    EXPECT_EQ(app.project.master, 0);

    // A clean route leaves the flag as it was: no refresh for nothing, and an
    // earlier edit of the frame still goes out.
    b.rig.frame();
    b.rig.take_commands();
    b.rig.turn(3, 5);
    b.rig.turn(LEVEL_KNOB, 5);
    b.rig.frame();
    EXPECT_TRUE(b.rig.commands().empty());
    b.rig.turn(MAIN_VOL_KNOB, 3);
    b.rig.turn(LEVEL_KNOB, 5);
    b.rig.frame();
    EXPECT_EQ(b.rig.kinds(), (std::vector<CommandKind>{CommandKind::RefreshPattern}));
}

TEST(KnobEntry, LevelOnTheMainScreen) {
    KeyBench b;
    App& app = b.app();
    app.project.tracks[0].level = 100;
    b.rig.turn(LEVEL_KNOB, 3);
    EXPECT_EQ(app.project.tracks[0].level, 103);
    b.rig.press(PanelKind::Func);
    b.rig.turn(LEVEL_KNOB, 1);  // the preset library
    b.rig.release(PanelKind::Func);
    EXPECT_EQ(app.screen, Screen::Library);
    EXPECT_EQ(app.project.tracks[0].level, 103);
}

}  // namespace
}  // namespace quill::key_tests
