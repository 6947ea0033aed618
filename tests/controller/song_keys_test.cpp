// The SONG EDIT cursor, row deletion and the row clipboard, and SONG held
// with the arrows.
#include <gtest/gtest.h>

#include "key_bench.hpp"

namespace quill::key_tests {
namespace {

// SONG EDIT on song 1 with rows of patterns 0, 1 and 2.
struct SongBench : KeyBench {
    // Each row gets its own pattern number, so a test can tell which row was deleted, moved or
    // overwritten.
    SongBench() {
        for (std::uint16_t p = 0; p < 3; ++p) {
            Row row;
            row.pattern = p;
            app().project.songs[0].rows.push_back(row);
        }
        app().screen = Screen::Song;
    }
    std::vector<Row>& rows() { return app().project.songs[0].rows; }
    void func_tap(PanelKind key) {
        rig.press(PanelKind::Func);
        rig.tap(key);
        rig.release(PanelKind::Func);
    }
};

TEST(SongEdit, TheCursorStopsOnTheEndRowAndTheColumnsAtTheirEnds) {
    SongBench b;
    App& app = b.app();
    // The cursor may stand one past the three rows, on index 3, the END line.
    for (int i = 0; i < 5; ++i) b.rig.tap(PanelKind::Down);
    EXPECT_EQ(app.song_cursor, 3u);  // END
    // The marker message shows that YES on END does nothing: any new status would replace it.
    b.set_message("-");
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(app.screen, Screen::Song);
    EXPECT_EQ(b.rig.status(), "-");
    for (int i = 0; i < 5; ++i) b.rig.tap(PanelKind::Up);
    EXPECT_EQ(app.song_cursor, 0u);
    for (int i = 0; i < 9; ++i) b.rig.tap(PanelKind::Right);
    EXPECT_EQ(app.song_column, 6u);
    b.rig.tap(PanelKind::Yes);  // the mutes column: ROW MUTE
    EXPECT_TRUE(app.row_mute);
    EXPECT_EQ(b.rig.status(), key_msg::ROW_MUTE_ON);
    b.rig.tap(PanelKind::Left);  // arrows do nothing meanwhile
    EXPECT_EQ(app.song_column, 6u);
    // NO steps back one level at a time, first out of ROW MUTE and then out of the song screen.
    b.rig.tap(PanelKind::No);
    EXPECT_FALSE(app.row_mute);
    EXPECT_EQ(app.screen, Screen::Song);
    b.rig.tap(PanelKind::No);
    EXPECT_EQ(app.screen, Screen::Main);
}

TEST(SongEdit, DeletingARowBeforeThePlayheadMovesItBack) {
    SongBench b;
    App& app = b.app();
    // The cursor is on row 0, so FUNC and UP delete that one. The playhead drops from 2 to 1 and
    // so stays on the same row, pattern 2.
    app.song_row = 2;
    b.func_tap(PanelKind::Up);
    ASSERT_EQ(b.rows().size(), 2u);
    EXPECT_EQ(b.rows()[0].pattern, 1);
    EXPECT_EQ(app.song_row, 1u);
    EXPECT_TRUE(app.dirty);

    b.rows().resize(1);
    app.song_row = 0;
    b.func_tap(PanelKind::Up);
    EXPECT_TRUE(b.rows().empty());
    EXPECT_EQ(app.song_cursor, 0u);
    b.rig.tap(PanelKind::Down);  // the empty song's two lines
    EXPECT_EQ(app.song_cursor, 1u);
    b.rig.tap(PanelKind::Down);
    EXPECT_EQ(app.song_cursor, 1u);
}

TEST(SongEdit, RowClipboardCopiesRefreshesAndPastes) {
    SongBench b;
    App& app = b.app();
    b.func_tap(PanelKind::Stop);
    EXPECT_EQ(b.rig.status(), key_msg::NO_ROW_COPIED);

    // The changed count makes row 1 differ in more than its pattern. Pasting on row 3 overwrites
    // it, so all its fields must match.
    b.rows()[0].count = 7;
    b.func_tap(PanelKind::Rec);
    EXPECT_EQ(b.rig.status(), "ROW 01 copied");
    app.song_cursor = 2;
    b.func_tap(PanelKind::Stop);
    EXPECT_EQ(b.rig.status(), "ROW 03 pasted");
    EXPECT_EQ(b.rows()[2], b.rows()[0]);

    b.rows()[1].bpm = 140.0f;
    b.rows()[1].swing = 60;
    app.song_cursor = 1;
    // Refreshing clears the row's own tempo and swing, so the pattern's apply again, but the row
    // keeps its pattern number.
    b.func_tap(PanelKind::Play);
    EXPECT_EQ(b.rig.status(), "ROW 02: the pattern's length, tempo and mutes");
    EXPECT_FALSE(b.rows()[1].bpm.has_value() || b.rows()[1].swing.has_value());
    EXPECT_EQ(b.rows()[1].pattern, 1);
    EXPECT_TRUE(b.rig.commands().empty());  // the transport stays still
}

TEST(SongHeld, ArrowsMoveThePlayheadOrCueTheNextRow) {
    SongBench b;
    App& app = b.app();
    app.screen = Screen::Main;
    app.song_mode = true;
    app.song_row = 2;
    // SONG stays down until the end of the test, which gives the arrows their second meaning.
    b.rig.press(PanelKind::Song);
    b.rig.tap(PanelKind::Up);  // stopped: the playhead moves
    EXPECT_EQ(app.song_row, 1u);
    EXPECT_EQ(b.rig.status(), "SONG: playhead on row 02");

    b.playing(true);
    app.song_row = 2;
    // The last row has no successor, so position 2 is queued again; the message counts rows from 1
    // and says 3.
    b.rig.tap(PanelKind::Down);  // the last row cues itself again
    EXPECT_EQ(b.rig.status(), fmt::format(key_msg::ROW_NEXT, 3));
    EXPECT_TRUE(app.queued.pending && app.queued.from_sequence);
    EXPECT_EQ(app.queued.position, 2u);

    // LEFT switches the row loop on, and the next tap switches it off.
    b.rig.tap(PanelKind::Left);
    EXPECT_TRUE(app.row_loop);
    EXPECT_EQ(b.rig.status(), key_msg::ROW_LOOPS);
    b.rig.tap(PanelKind::Left);
    EXPECT_EQ(b.rig.status(), key_msg::SONG_PLAYS_ON);
    b.rig.release(PanelKind::Song);
    // With SONG held, LEFT must not also nudge the tempo.
    EXPECT_EQ(app.tempo_nudge, 0);
}

}  // namespace
}  // namespace quill::key_tests
