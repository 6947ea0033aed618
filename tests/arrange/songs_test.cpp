// Songs: SONG EDIT's opening, rows, knobs and the row's TEMPO screen; songs
// that play, on the bench and on the real engine.
#include <gtest/gtest.h>

#include <functional>

#include "arrange_bench.hpp"

namespace quill::arrange_tests {
namespace {

// Drives the song editor, the row tempo screen and song playback through panel keys, the app's own
// methods and, in the last tests, the real engine. SongBench sets up a song with rows of patterns
// 0, 1 and 2, and gives pattern 1 a length of 32 and a mute on track 3, so that a row which takes
// over those values differs from a default one. Tests on the bench set the app stopped or playing,
// then read its state, the status line and the commands sent. The engine tests pump audio and app
// frames in equal steps of time.
struct SongBench : ArrangeBench {
    explicit SongBench(RigOptions o = key_tests::empty_project()) : ArrangeBench(o) {
        make_song({0, 1, 2});
        app().project.patterns.edit(1).length = 32;
        app().project.patterns.edit(1).tracks[3].muted = true;
    }
    void open() { func_tap(PanelKind::Song); }
};

TEST(SongEdit, OpeningSelectsTheSongAndPutsBackAPendingSample) {
    SongBench b;
    App& app = b.app();
    // 9 is the unconfirmed sample. The 4 in the pending confirm is the old one, which opening has
    // to put back into value 6 of track 2.
    app.project.tracks[2].values[6] = 9;
    app.pending_confirm = PendingConfirm{true, 2, 6, 4};
    app.song_mode = true;
    app.song_row = 7;  // beyond the rows: the cursor goes to END
    b.open();
    EXPECT_EQ(app.screen, Screen::Song);
    EXPECT_EQ(app.song_cursor, 3u);
    EXPECT_EQ(app.project.tracks[2].values[6], 4);
    EXPECT_FALSE(app.pending_confirm.active);
    EXPECT_EQ(b.rig.status(), "SAMPLE not selected: the old sample is back");

    // With no rows, END is index 0, so that is where the cursor goes.
    b.song(1).rows.clear();
    app.project.song = 1;
    app.song_mode = false;
    app.screen = Screen::Main;
    b.open();
    EXPECT_EQ(app.song_cursor, 0u);
    EXPECT_EQ(b.rig.status(), "SONG 2: empty. Select INSERT ROW or CREATE ROWS FROM CHAIN");
    b.rig.tap(PanelKind::Yes);  // INSERT ROW: a row of the working pattern
    ASSERT_EQ(b.song(1).rows.size(), 1u);
    EXPECT_EQ(b.song(1).rows[0].pattern, 0);
}

TEST(SongEdit, InsertingCopiesTheRowUpToNinetyNine) {
    SongBench b;
    App& app = b.app();
    b.open();
    // The copy goes in right after row index 1, giving patterns 0, 1, 1, 2. The cursor moves on to
    // the copy, and the playhead goes from 2 to 3 to stay on the row of pattern 2.
    app.song_cursor = 1;
    app.song_row = 2;
    b.func_tap(PanelKind::Down);
    ASSERT_EQ(b.song().rows.size(), 4u);
    EXPECT_EQ(b.song().rows[2].pattern, 1);
    EXPECT_EQ(app.song_cursor, 2u);
    EXPECT_EQ(app.song_row, 3u);

    // 98 rows leave space for one more: the first insert reaches 99, the second is refused.
    b.song().rows.resize(98);
    app.song_insert_row();
    EXPECT_EQ(b.song().rows.size(), 99u);
    // A known text in the status line proves that the message checked below comes from the refused
    // insert.
    b.set_message("-");
    app.song_insert_row();
    EXPECT_EQ(b.song().rows.size(), 99u);
    EXPECT_EQ(b.rig.status(), "SONG: 99 rows is the maximum");
}

// A playhead after the copied row moves down with it, also one that stands
// past the rows (they were deleted under it).
TEST(SongEdit, InsertingMovesAPlayheadAfterTheRow) {
    struct Case {
        std::uint64_t row, after;
    };
    // The copy of row index 1 lands at index 2. Playheads 0 and 1 lie before it and stay, while 2
    // becomes 3 and 7 becomes 8.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 3}, {7, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        SongBench b;
        App& app = b.app();
        b.open();
        app.song_cursor = 1;
        app.song_row = c.row;
        app.song_insert_row();
        EXPECT_EQ(app.song_row, c.after);
    }
}

TEST(SongEdit, KnobsEditTheColumnsWithinTheirRanges) {
    struct Case {
        const char* name;
        std::uint64_t column;
        bool func;
        std::int32_t s;
        std::function<bool(const Row&)> expect;
    };
    // The edited row starts as pattern 0 with 16 steps. A FUNC step on the pattern is 16, so 1
    // step gives pattern 16, while 20 steps would give 320 and stop at 127. A FUNC step on the
    // length is also 16, so 2 steps give 16 + 32 = 48. The tempo counts from 120: 3 steps give
    // 123, or 120.3 with FUNC.
    const Case cases[] = {
        {"label stops at 11", 1, false, 40, [](const Row& r) { return r.label == 11; }},
        {"pattern by a bank with FUNC", 2, true, 1, [](const Row& r) { return r.pattern == 16 && r.len == 16; }},
        {"pattern stops at 127", 2, true, 20, [](const Row& r) { return r.pattern == 127; }},
        {"pattern stops at 0", 2, true, -3, [](const Row& r) { return r.pattern == 0; }},
        {"pattern takes its length and mutes", 2, false, 1,
         [](const Row& r) { return r.pattern == 1 && r.len == 32 && r.mutes == 0b1000; }},
        {"repeats 1..99", 3, false, -5, [](const Row& r) { return r.count == 1; }},
        {"length by 16 with FUNC", 4, true, 2, [](const Row& r) { return r.len == 48; }},
        {"length at least 2", 4, false, -100, [](const Row& r) { return r.len == 2; }},
        {"tempo by whole BPM", 5, false, 3, [](const Row& r) { return r.bpm == 123.0f; }},
        {"tempo by 0.1 with FUNC", 5, true, 3, [](const Row& r) { return r.bpm && std::abs(*r.bpm - 120.3f) < 1e-4f; }},
        {"tempo at most 300", 5, false, 1000, [](const Row& r) { return r.bpm == 300.0f; }},
        {"the mutes column: nothing", 6, false, 1, [](const Row& r) { return r == Row{}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new bench, since the edits would otherwise add up in the same row.
        SongBench b;
        App& app = b.app();
        b.open();
        app.song_column = c.column;
        // The knob method takes no FUNC argument, so the key has to be down while it runs.
        if (c.func) b.rig.press(PanelKind::Func);
        app.song_edit_knob(0, c.s);
        if (c.func) b.rig.release(PanelKind::Func);
        EXPECT_TRUE(c.expect(b.song().rows[0])) << "row 1 pattern " << b.song().rows[0].pattern;
    }
}

TEST(SongEdit, TheEndRowKnobSetsLoopOrStop) {
    SongBench b;
    App& app = b.app();
    b.open();
    // Index 3 is one past the three rows, which is END. There a left turn of this knob means stop
    // and a right turn means loop.
    app.song_cursor = 3;
    app.song_edit_knob(2, -1);
    EXPECT_FALSE(b.song().end_loop);
    app.song_edit_knob(2, 1);
    EXPECT_TRUE(b.song().end_loop);
    app.row_mute = true;  // ROW MUTE: knobs do nothing
    // This left turn would clear end_loop, so its staying true shows that the knob was ignored.
    app.song_edit_knob(2, -1);
    EXPECT_TRUE(b.song().end_loop);
}

TEST(SongEdit, AnEditWhileStoppedOnThePlayheadRowSwitchesThePattern) {
    SongBench b;
    App& app = b.app();
    b.open();
    app.song_column = 2;
    // The edited row is also the playhead's row, so its new pattern 5 becomes the current one at
    // once.
    app.song_edit_knob(0, 5);
    EXPECT_EQ(app.project.current, 5u);

    // Playing, an edit of the next row cues it again.
    b.playing(true);
    // Clears the commands sent so far, so that cued() reports just the cue made by the next edit.
    b.rig.take_commands();
    app.song_cursor = 1;
    app.song_column = 3;
    // Column 3 is the repeat count. The row's pattern stays 1, yet the row is cued again, with its
    // index 1 as the queued position.
    app.song_edit_knob(0, 1);
    EXPECT_EQ(b.cued(), std::vector<std::int64_t>{1});
    EXPECT_EQ(app.queued.position, 1u);
}

TEST(RowTempo, KnobsSetTheRowOrTheSongTempo) {
    SongBench b;
    App& app = b.app();
    b.open();
    app.song_cursor = 3;  // END: no row tempo
    b.rig.tap(PanelKind::Tempo);
    EXPECT_EQ(app.screen, Screen::Song);
    app.song_cursor = 1;
    b.rig.tap(PanelKind::Tempo);
    EXPECT_EQ(app.screen, Screen::Tempo);
    EXPECT_EQ(app.row_tempo, 1u);
    EXPECT_EQ(b.rig.status(),
              "ROW 02 TEMPO: knobs A/B = BPM, D = SWING of the row. FUNC + knob E = one tempo for the whole song");
    // This reference points into the rows vector and must not be used after the resize near the
    // end of the test.
    Row& row = b.song().rows[1];
    // 120 BPM plus 2 gives 122. With FUNC a step is 4 BPM, so the next turn gives 126, and 100
    // steps down end at the lower limit of 30.
    app.row_tempo_knob(0, 2);
    EXPECT_EQ(row.bpm, 122.0f);
    b.rig.press(PanelKind::Func);
    app.row_tempo_knob(0, 1);  // by 4
    EXPECT_EQ(row.bpm, 126.0f);
    app.row_tempo_knob(0, -100);
    EXPECT_EQ(row.bpm, 30.0f);
    // The song tempo starts from the tempo of the open row, here 30.
    app.row_tempo_knob(4, 1);  // one tempo for the song
    EXPECT_EQ(b.song().bpm, 30.0f);
    EXPECT_EQ(b.rig.status(), "SONG TEMPO: one tempo for the whole song");
    b.rig.release(PanelKind::Func);
    // While a song tempo is set, knob B changes that and leaves the row's own alone: 30 + 7 x 0.1
    // = 30.7, with the row still at 30.
    app.row_tempo_knob(1, 7);  // B: 0.1 BPM, to the song
    ASSERT_TRUE(b.song().bpm);
    EXPECT_NEAR(*b.song().bpm, 30.7f, 1e-4f);
    EXPECT_EQ(row.bpm, 30.0f);
    app.row_tempo_knob(4, 1);  // E without FUNC: nothing
    EXPECT_TRUE(b.song().bpm);
    // Swing still goes to the row, even while the tempo belongs to the song.
    app.row_tempo_knob(3, 40);
    EXPECT_EQ(row.swing, 80);
    b.rig.press(PanelKind::Func);
    app.row_tempo_knob(4, -1);
    b.rig.release(PanelKind::Func);
    EXPECT_FALSE(b.song().bpm);
    EXPECT_EQ(b.rig.status(), "ROW TEMPO: each row has its own tempo");

    // row_tempo still holds index 1, which is now past the end, so the knob has to check it before
    // it reaches into the rows.
    b.song().rows.resize(1);  // the row has gone: nothing
    app.row_tempo_knob(0, 5);
    b.rig.tap(PanelKind::No);
    EXPECT_EQ(app.screen, Screen::Song);
}

TEST(SongKeys, StopRewindsAndTheArrowsMoveThePlayhead) {
    SongBench b;
    App& app = b.app();
    app.select_song(0);
    b.rig.press(PanelKind::Song);
    // While stopped, SONG + DOWN moves the playhead itself, so the current pattern changes with
    // it. The text counts rows from 1, so index 1 reads as row 02.
    b.rig.tap(PanelKind::Down);
    b.rig.release(PanelKind::Song);
    EXPECT_EQ(b.rig.status(), "SONG: playhead on row 02");
    EXPECT_EQ(app.project.current, 1u);
    b.rig.tap(PanelKind::Stop);  // stopped: back to row 1
    EXPECT_EQ(app.song_row, 0u);
    EXPECT_EQ(app.project.current, 0u);

    b.playing(true);
    app.song_row = 0;
    app.queue_next_song_row();  // row 2 cued
    b.rig.take_commands();
    b.rig.press(PanelKind::Song);
    // The step counts from the cued row, index 1, and not from the playing row, index 0. That
    // makes index 2, shown as row 03, the next to play.
    b.rig.tap(PanelKind::Down);
    b.rig.release(PanelKind::Song);
    EXPECT_EQ(b.rig.status(), "SONG: row 03 plays next");
    EXPECT_EQ(b.cued(), std::vector<std::int64_t>{2});
    b.rig.tap(PanelKind::Stop);  // playing: the row that plays is cued again, then the stop
    // The queue command must come before the stop. The app chooses its tag, so the expected text
    // is built from last_queue_tag.
    EXPECT_EQ(b.rig.commands(), (std::vector<std::string>{
                                    fmt::format("QueuePattern(pattern 0, tag {})", app.last_queue_tag),
                                    "StopPlayback"}));

    // FUNC + UP deletes the selected row; the playhead on row 3 moves to row 2.
    b.playing(false);
    b.open();
    // Playhead and cursor are set after opening, because opening places the cursor itself.
    app.song_row = 2;
    app.song_cursor = 0;
    b.func_tap(PanelKind::Up);
    EXPECT_EQ(app.song_row, 1u);
    b.func_tap(PanelKind::Stop);
    EXPECT_EQ(b.rig.status(), "No row copied: FUNC + REC copies the selected row");
}

TEST(SongKeys, AFullRingAtACueStillAdvancesOnceItDrains) {
    SongBench b;
    App& app = b.app();
    app.select_song(0);
    b.playing(true);
    // Fills the command ring until a send fails. The limit of 400 keeps the loop finite if none
    // does.
    for (int i = 0; i < 400 && app.send_command(cmd::ArmFill{}); ++i) {
    }
    b.rig.frame();  // the cue of row 2 does not fit
    // A cue that was not sent must not count as pending, or the app would wait for a start that
    // cannot come. Left unmarked, it is tried again in a later frame, once the ring has been
    // emptied.
    EXPECT_FALSE(app.queued.pending);
    b.rig.take_commands();
    b.rig.frame();
    EXPECT_EQ(b.cued(), std::vector<std::int64_t>{1});
    b.start_cue();
    EXPECT_EQ(app.song_row, 1u);
    EXPECT_EQ(app.project.current, 1u);
}

// ---- songs on the real engine: 120 BPM, 16 steps = 2 s = 96000 frames.

struct PlayedSong {
    // Entries are added on a change, so the repeats of one row leave a single entry.
    std::vector<std::uint64_t> patterns;  // the current pattern at each change
    bool stopped = false;
};

// Runs engine and app in rounds of 0.05 s: 2400 frames at 48000 Hz, then one app frame of the same
// length. The pattern is read at the end of a round, so a change is seen up to one round late.
PlayedSong play(AppRig& rig, double seconds) {
    PlayedSong out;
    App& app = rig.app();
    out.patterns.push_back(app.project.current);
    for (double t = 0; t < seconds; t += 0.05) {
        rig.pump(2400);
        rig.frame(0.05);
        if (app.project.current != out.patterns.back()) out.patterns.push_back(app.project.current);
    }
    out.stopped = !app.engine_playing();
    return out;
}

RigOptions real_engine() {
    RigOptions o = key_tests::empty_project(RigEngine::Real);
    // play() does the pumping with its own fixed frame count, which keeps the played time known.
    o.pump_frames = 0;
    return o;
}

TEST(SongsPlaying, RowsPlayTheirRepeatsAndStopOrLoopAtTheEnd) {
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "END LOOP" : "STOP at the end");
        SongBench b(real_engine());
        App& app = b.app();
        b.make_song({0, 1, 2});
        // Two repeats of 2 s keep the song on pattern 0 for 4 s. After a loop this row comes round
        // again and is still playing when the 11 s end, so no further change is recorded.
        b.song().rows[0].count = 2;
        b.song().end_loop = loop;
        app.select_song(0);
        b.rig.frame();
        b.rig.tap(PanelKind::Play);
        const PlayedSong played = play(b.rig, 11.0);  // rows of 4 + 2 + 2 s, then 3 s more
        if (loop) {
            EXPECT_EQ(played.patterns, (std::vector<std::uint64_t>{0, 1, 2, 0}));
            EXPECT_FALSE(played.stopped);
        } else {
            // The list is the same as for a loop because the rewind also brings back pattern 0.
            // Whether the engine still plays is what tells the two ends apart.
            EXPECT_EQ(played.patterns, (std::vector<std::uint64_t>{0, 1, 2, 0}));  // rewound to row 1
            EXPECT_TRUE(played.stopped);
            EXPECT_EQ(app.song_row, 0u);
        }
    }
}

}  // namespace
}  // namespace quill::arrange_tests

namespace quill::arrange_tests {
namespace {

TEST(SongsPlaying, TheDemoSongAtStartPlaysItsRowsInTurn) {
    RigOptions o;
    o.engine = RigEngine::Real;
    o.storage = false;
    o.pump_frames = 0;
    AppRig rig(o);
    App& app = rig.app();
    ASSERT_TRUE(app.song_mode);
    const Song& song = app.project.songs[app.project.song];
    ASSERT_GE(song.rows.size(), 2u);
    EXPECT_EQ(app.song_row, 0u);
    EXPECT_EQ(app.project.current, song.rows[0].pattern);
    rig.frame();
    rig.tap(PanelKind::Play);
    // The first row's length at the row's (or the song's) tempo, and a little more.
    const Row& first = song.rows[0];
    // A song tempo goes before the row's, and the project's tempo counts when neither is set.
    const double tempo = song.bpm ? *song.bpm : first.bpm ? *first.bpm : app.project.bpm;
    // A step is a sixteenth note and lasts 60 / 4 / tempo = 15 / tempo seconds, so 16 steps played
    // once at 120 BPM take 2 s. The extra 0.3 s is about six rounds, which gives the app time to
    // follow the engine to the second row.
    const double seconds = first.len * first.count * 15.0 / tempo + 0.3;
    for (double t = 0; t < seconds; t += 0.05) {
        rig.pump(2400);
        rig.frame(0.05);
    }
    EXPECT_EQ(app.song_row, 1u);
    EXPECT_EQ(app.project.current, song.rows[1].pattern);
}

}  // namespace
}  // namespace quill::arrange_tests
