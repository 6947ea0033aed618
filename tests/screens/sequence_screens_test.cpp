// SEQUENCER (the Euclid preview), CHAIN and SONG EDIT.
#include <gtest/gtest.h>

#include "engine/engine_shared.hpp"
#include "screens/screen_fixture.hpp"

namespace quill {
namespace {

using test_support::lit_count;
using test_support::text_at;
using test_support::text_centered_at;

// The tests start on the Sequencer screen of an empty project. euclid() returns a reference to the
// active track's entry, so a write through it shows in the next compose().
class SequencerScreen : public test_support::ScreenTest {
protected:
    SequencerScreen() { app().screen = Screen::Sequencer; }
    Euclid& euclid() { return app().project.euc[app().active_track()]; }
};

TEST_F(SequencerScreen, SixteenStepsAreBlocksAndDots) {
    app().project.length = 16;
    euclid() = Euclid{true, 4, 0, 0, 0, 0, 0};
    // The expected hits come from the model's own pattern(), so this test holds the drawing to
    // what the model yields and does not check how the hits are spaced.
    const std::vector<bool> hits = euclid().pattern(16);
    const OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 2, "SEQUENCER  T1", 124, 0));
    EXPECT_TRUE(text_centered_at(buf, 80, 12, "---", 30, 1, FONT_TALL));  // LEN without per-track lengths
    EXPECT_TRUE(text_centered_at(buf, 112, 12, "ON", 30, 1, FONT_TALL));
    for (int s = 0; s < 16; ++s) {
        const int x0 = 8 * s;
        if (hits[static_cast<std::size_t>(s)]) {
            // Each step has 8 of the 128 columns. A hit lights a solid 6 by 7 block, 42 pixels,
            // one column in from the cell's left edge, and leaves the 8 rows below dark.
            EXPECT_EQ(lit_count(buf, x0 + 1, 49, 6, 7), 42) << s;
            EXPECT_EQ(lit_count(buf, x0, 56, 8, 8), 0) << s;
        } else {
            // A rest lights a single pixel in its whole 8 by 15 cell; the next check says where.
            EXPECT_EQ(lit_count(buf, x0, 49, 8, 15), 1) << s;
            EXPECT_EQ(buf.at(x0 + 4, 52), 1) << s;
        }
    }
}

TEST_F(SequencerScreen, HundredTwentyEightStepsAreOnePixelRows) {
    app().project.setup.per_track = true;
    app().project.setup.tlen[0] = 200;  // counts as 128
    euclid() = Euclid{true, 128, 0, 0, 0, 0, 0};
    const OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 80, 12, "128", 30, 1, FONT_TALL));
    for (int y = 49; y <= 63; ++y) {
        // 16 steps fit on a line, so 128 steps need 8 lines, on every second row from 49 to 63.
        // All steps are hits here, and each 8-column cell lights 6 pixels, 96 a line.
        const int expected = (y - 49) % 2 == 0 ? 16 * 6 : 0;
        EXPECT_EQ(lit_count(buf, 0, y, 128, 1), expected) << y;
    }
}

TEST_F(SequencerScreen, ValuesAndOperators) {
    euclid() = Euclid{false, 5, 3, -3, 0, 7, 7};
    OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 16, 31, "-3", 30, 1, FONT_TALL));
    EXPECT_TRUE(text_centered_at(buf, 48, 31, "0", 30, 1, FONT_TALL));
    EXPECT_TRUE(text_centered_at(buf, 112, 12, "OFF", 30, 1, FONT_TALL));
    EXPECT_TRUE(text_centered_at(buf, 112, 31, "SUB", 30, 1, FONT_TALL));  // op 7
    euclid().op = 1;
    EXPECT_TRUE(text_centered_at(compose(), 112, 31, "XOR", 30, 1, FONT_TALL));
}

class ChainScreen : public test_support::ScreenTest {
protected:
    ChainScreen() { app().screen = Screen::Chain; }
};

TEST_F(ChainScreen, EmptyAndLong) {
    OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 2, "CHAIN", 124, 0));
    EXPECT_TRUE(text_centered_at(buf, 64, 31, "PRESS TRIG KEYS 1-16", 124));

    app().chain_to_song = true;
    app().chain_bank = 2;
    // 41 entries at 8 a row need six rows, but five are shown, so the list scrolls by one row.
    // Entries count from 0 with 16 to a bank: 40 = 2 * 16 + 8 gives C09.
    for (std::uint64_t i = 0; i < 41; ++i) app().chain_entry.push_back(i);
    buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 2, "CREATE ROWS FROM CHAIN", 124, 0));
    EXPECT_TRUE(text_at(buf, 2, 12, "BANK C"));
    EXPECT_TRUE(text_at(buf, 127 - text_width(FONT_SMALL, "41/64"), 12, "41/64"));
    EXPECT_TRUE(text_at(buf, 2, 22, "A09"));        // entry 8 leads
    EXPECT_TRUE(text_at(buf, 2, 50, "C09"));        // entry 40 in the fifth row
    EXPECT_EQ(lit_count(buf, 0, 20, 128, 2), 0);    // entries 0..7 are not drawn
}

class SongEditScreen : public test_support::ScreenTest {
protected:
    SongEditScreen() { app().screen = Screen::Song; }
    Song& song() { return app().project.songs[app().project.song]; }
};

TEST_F(SongEditScreen, EmptySongMenu) {
    OledBuffer buf = compose();
    EXPECT_TRUE(text_at(buf, 2, 2, "01:SONG 1", 0));
    // The last argument is the text's colour. The selected row is dark text on a lit bar, so 0
    // marks the cursor's row and 1 the other.
    EXPECT_TRUE(text_at(buf, 5, 17, "INSERT ROW", 0));
    EXPECT_TRUE(text_at(buf, 5, 27, "CREATE ROWS FROM CHAIN", 1));
    app().song_cursor = 1;
    buf = compose();
    EXPECT_TRUE(text_at(buf, 5, 17, "INSERT ROW", 1));
    EXPECT_TRUE(text_at(buf, 5, 27, "CREATE ROWS FROM CHAIN", 0));
}

TEST_F(SongEditScreen, FirstRowLengthsAndEnd) {
    song().rows.assign(2, Row{});
    song().rows[0].len = 1024;
    song().rows[1].len = 64;
    song().rows[1].label = 3;
    song().rows[1].count = 12;
    const OledBuffer buf = compose();
    EXPECT_EQ(lit_count(buf, 0, 20, 16, 12), 0);  // two empty slots above the first row
    EXPECT_TRUE(text_at(buf, 6, 36, "01"));
    // Lengths take three characters: 64 is padded to 064, and 1024 becomes K24, with K in place of
    // the thousand.
    EXPECT_TRUE(text_at(buf, 73, 36, "K24"));
    EXPECT_TRUE(text_at(buf, 73, 46, "064"));
    EXPECT_TRUE(text_at(buf, 19, 46, "CHORUS"));
    EXPECT_TRUE(text_at(buf, 69 - text_width(FONT_SMALL, "12"), 46, "12"));
    EXPECT_TRUE(text_at(buf, 24, 52, "END: LOOP"));  // the END row follows the last row
    EXPECT_EQ(buf.at(4, 36), 1);  // the row-number frame of column 0
}

TEST_F(SongEditScreen, SongTempoOverridesRowTempos) {
    song().rows.assign(2, Row{});
    // Row 1 gets no tempo of its own and shows the project's 120; a tempo on the song then
    // replaces both.
    song().rows[0].bpm = 90.0f;
    app().project.bpm = 120.0f;
    EXPECT_TRUE(text_at(compose(), 88, 36, "90.0"));
    EXPECT_TRUE(text_at(compose(), 88, 46, "120.0"));
    song().bpm = 133.5f;
    const OledBuffer buf = compose();
    EXPECT_TRUE(text_at(buf, 88, 36, "133.5"));
    EXPECT_TRUE(text_at(buf, 88, 46, "133.5"));
}

TEST_F(SongEditScreen, EndRowWithColumnZeroHasNoHighlight) {
    song().rows.assign(1, Row{});
    // With a single row, cursor 1 stands on END. Column 4 darkens its text on a highlight that
    // reaches one pixel past the text's top left corner.
    app().song_cursor = 1;
    app().song_column = 0;
    OledBuffer buf = compose();
    EXPECT_TRUE(text_at(buf, 24, 36, "END: LOOP", 1));
    app().song_column = 4;
    buf = compose();
    EXPECT_TRUE(text_at(buf, 24, 36, "END: LOOP", 0));
    EXPECT_EQ(buf.at(23, 35), 1);
}

TEST_F(SongEditScreen, PositionCountsThePlayingRow) {
    song().rows.assign(3, Row{});
    for (Row& r : song().rows) r.len = 16, r.count = 2, r.pattern = 5;
    app().song_row = 1;
    // Row 0 lasts 16 * 2 = 32 steps, two bars of 16, so row 1 starts at bar 3, beat 1.
    EXPECT_TRUE(text_at(compose(), 127 - text_width(FONT_SMALL, "0003:1"), 2, "0003:1", 0));
    // playing the row's pattern in SONG mode: the engine's steps count too
    app().project.current = 5;
    app().song_mode = true;
    store(rig().shared().playing, 1);
    store(rig().shared().steps_played, 22);
    // 32 + 22 = 54 steps are three whole bars and 6 steps more: bar 4, and beat 2 at 4 steps a
    // beat.
    EXPECT_TRUE(text_at(compose(), 127 - text_width(FONT_SMALL, "0004:2"), 2, "0004:2", 0));
    app().project.current = 6;  // another pattern: not this row's steps
    EXPECT_TRUE(text_at(compose(), 127 - text_width(FONT_SMALL, "0003:1"), 2, "0003:1", 0));
}

TEST_F(SongEditScreen, RowMuteOverlay) {
    song().rows.assign(2, Row{});
    // Bit n mutes track n + 1, so 0b101 mutes tracks 1 and 3. The boxes stand 7 columns apart; the
    // outline of a 5 by 5 box has 16 pixels, 12 without its corners.
    song().rows[0].mutes = 0b101;
    app().row_mute = true;
    const OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 47, "ROW 01 MUTE: TRIG KEYS", 124));
    EXPECT_EQ(lit_count(buf, 9, 55, 5, 5), 12);   // track 1 muted: outline without corners
    EXPECT_EQ(lit_count(buf, 16, 55, 5, 5), 25);  // track 2 plays: filled
    EXPECT_EQ(lit_count(buf, 23, 55, 5, 5), 12);
}

}  // namespace
}  // namespace quill
