// What releases finish: a prepared tempo, a step-recorded note's length,
// trig-key notes, pattern picks and short-tap clears, a take preview.
#include <gtest/gtest.h>

#include "params/param_defs.hpp"
#include "params/value_text.hpp"
#include "key_bench.hpp"

namespace quill::key_tests {
namespace {

TEST(KeyRelease, FuncAppliesThePreparedTempoWithinRange) {
    KeyBench b;
    Project& p = b.app().project;
    b.rig.press(PanelKind::Func);
    // tap holds the prepared tempo while FUNC is down and the project stays at 120. The release
    // writes it, 400 being cut to the top of 300, and empties it.
    b.app().tap = 400.0f;
    EXPECT_FLOAT_EQ(p.bpm, 120.0f);
    b.rig.release(PanelKind::Func);
    EXPECT_FLOAT_EQ(p.bpm, 300.0f);
    EXPECT_FALSE(b.app().tap.has_value());

    // With a pattern tempo in force the release writes pbpm, and bpm keeps the 300 from above.
    p.ptn_tempo = true;
    b.rig.press(PanelKind::Func);
    b.app().tap = 95.5f;
    b.rig.release(PanelKind::Func);
    EXPECT_FLOAT_EQ(*p.pbpm, 95.5f);
    EXPECT_FLOAT_EQ(p.bpm, 300.0f);
}

TEST(KeyRelease, AStepRecordedNoteTakesTheLengthItWasHeld) {
    struct Case {
        double held;
        // len is the LEN value, not a count of steps: 0.5 s is 0.5 / 0.125 = 4 steps and gives 10,
        // 0.125 s is one step and gives 6. 0.001 s is 0.008 steps and is raised to 0.01, value 0;
        // a clock that ran backwards ends there too.
        std::int16_t len;
    };
    // At 120 BPM one step lasts 0.125 s; below 0.01 steps counts as 0.01.
    const Case cases[] = {{0.5, 10}, {0.001, 0}, {0.125, 6}, {-1.0, 0}, {100.0, 20}};
    KeyBench b;
    App& app = b.app();
    Trig& trig = app.project.tracks[4].steps[9];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        trig.on = true;
        trig.locks.clear();
        // An older LEN lock, so that the size check below proves it is replaced and not joined by
        // a second.
        trig.set_lock(pid::LEN, 3);
        b.rig.press(PanelKind::Trig, 2);
        // The take names its track, its step and the key that ends it, so the length goes to track
        // 4, step 9, whatever step trig key 2 stands for.
        app.note_take = NoteTake{4, 9, panel_key(PanelKind::Trig, 2), b.rig.clock().now()};
        b.wait(c.held);
        b.rig.release(PanelKind::Trig, 2);
        EXPECT_EQ(trig.lock(pid::LEN), c.len);
        EXPECT_EQ(trig.locks.size(), 1u);
        EXPECT_EQ(b.rig.status(), fmt::format(key_msg::LEN_HELD, note_len_text(c.len)));
        EXPECT_FALSE(app.note_take.has_value());
    }

    // A trig that went off meanwhile is left alone.
    trig = Trig{};
    b.set_message("-");
    app.note_take = NoteTake{4, 9, panel_key(PanelKind::Yes), b.rig.clock().now()};
    b.rig.tap(PanelKind::Trig, 2);  // another key: the take goes on
    EXPECT_TRUE(app.note_take.has_value());
    b.rig.tap(PanelKind::Yes);
    EXPECT_FALSE(app.note_take.has_value());
    EXPECT_TRUE(trig.locks.empty());
    EXPECT_EQ(b.rig.status(), "-");
}

TEST(KeyRelease, AShortTapClearsTheTrigItFound) {
    struct Case {
        double held;
        bool edited;
        bool cleared;
    };
    // Being short is not enough: an edit during the hold cancels the clear, as does a hold of 0.4
    // s. A negative hold counts as short.
    const Case cases[] = {{0.2, false, true}, {0.4, false, false}, {0.2, true, false}, {-5.0, false, true}};
    for (const Case& c : cases) {
        KeyBench b;
        App& app = b.app();
        app.grid_recording = true;
        app.step_page = 1;
        Trig& trig = app.project.tracks[0].steps[16 + 3];
        trig.on = true;
        trig.micro = 5;
        trig.set_lock(pid::VOL, 40);
        trig.preset = 2;
        b.rig.press(PanelKind::Trig, 3);
        app.clear_on_release[3] = true;  // as the press found the trig
        app.trig_edited[3] = c.edited;
        b.wait(c.held);
        b.rig.release(PanelKind::Trig, 3);
        EXPECT_EQ(!trig.on, c.cleared) << c.held << c.edited;
        EXPECT_EQ(trig.locks.empty(), c.cleared);
        // The clear takes the trig and its locks but leaves micro as it was.
        EXPECT_EQ(trig.micro, 5);
        // Both flags go whether or not the trig was cleared; left set, they would carry over into
        // the next press of this key.
        EXPECT_FALSE(app.clear_on_release[3] || app.trig_edited[3]);  // the gesture is over
    }
}

TEST(KeyRelease, TrigKeysEndTheirNotesAndPopUps) {
    RigOptions o = empty_project();
    o.settings.midi_out = "Rig MIDI Out";
    KeyBench b(o);
    App& app = b.app();
    b.rig.press(PanelKind::Trig, 9);
    b.rig.press(PanelKind::Trig, 10);
    b.rig.take_commands();  // the presses played tracks 10 and 11
    // The record is kept under the key that started the note. Its release has to end note 64 on
    // track 3, not on the track the key itself plays.
    app.kb_notes[9] = KbNote{3, 64};
    app.midi_trig_notes[10] = MidiTrigNote{true, 2, 70};
    app.micro_popup = app.pool_popup = true;
    b.rig.release(PanelKind::Trig, 9);
    EXPECT_EQ(b.rig.commands(), (std::vector<std::string>{"NoteOff(track 3, note 64)"}));
    EXPECT_TRUE(app.micro_popup);  // trig key 11 is still held
    b.rig.release(PanelKind::Trig, 10);
    EXPECT_FALSE(app.midi_trig_notes[10].active);
    // 0x82 is a MIDI note off (0x80) on channel index 2, followed by the note and velocity 0.
    EXPECT_EQ(b.rig.midi_double().sent().back(), (std::vector<std::uint8_t>{0x82, 70, 0}));
    EXPECT_FALSE(app.micro_popup || app.pool_popup);
}

TEST(KeyRelease, PatternSelectSelectsOrChainsAtTheLastRelease) {
    KeyBench b;
    App& app = b.app();
    app.pattern_select = true;
    app.pattern_bank = 1;
    // A pick is bank * 16 + key: 1 * 16 + 2 = 18, shown as B03.
    app.pattern_picks = {18};
    b.rig.tap(PanelKind::Trig, 2);
    EXPECT_EQ(app.project.current, 18u);
    EXPECT_FALSE(app.pattern_select);
    EXPECT_EQ(b.rig.status(), "PATTERN B03");

    // A bank choice selects nothing.
    app.pattern_select = true;
    app.bank_select = true;
    b.rig.tap(PanelKind::Trig, 12);
    EXPECT_EQ(app.project.current, 18u);
    EXPECT_TRUE(app.pattern_select);
    EXPECT_FALSE(app.bank_key_used);

    // Overlapping picks wait for the last key, then make a chain.
    app.pattern_bank = 1;
    b.rig.press(PanelKind::Trig, 2);
    b.rig.press(PanelKind::Trig, 4);
    b.rig.release(PanelKind::Trig, 2);
    EXPECT_EQ(app.pattern_picks.size(), 2u);
    b.rig.release(PanelKind::Trig, 4);
    EXPECT_TRUE(app.pattern_picks.empty());
    EXPECT_FALSE(app.pattern_select);
    EXPECT_EQ(app.project.current, 18u);
    EXPECT_EQ(app.chain, (std::vector<std::uint64_t>{18, 20}));
}

TEST(KeyRelease, YesStopsATakePreviewUnlessItIsLatched) {
    KeyBench b;
    App& app = b.app();
    app.sampler_view.emplace();
    // Modes 3 and 2 outlast the release of YES, while 1 and 0 stop there. preview_track is set
    // anew in each round, which is why two stops are sent.
    for (const std::uint8_t mode : {3, 2, 1, 0}) {
        app.sampler_view->preview_mode = mode;
        app.preview_track = 6;
        b.rig.tap(PanelKind::Yes);
        EXPECT_EQ(app.preview_track.has_value(), mode >= 2) << int(mode);
    }
    EXPECT_EQ(b.rig.commands(), (std::vector<std::string>{"StopPreview(track 6)", "StopPreview(track 6)"}));
}

}  // namespace
}  // namespace quill::key_tests
