// TEMPO: the shown tempo and swing with their source, the number's digits,
// row mode, the tapped tempo's PREP. mark and the metronome settings; and the
// pictures' pixel lists against the lines they are made of.
#include <gtest/gtest.h>

#include <set>

#include "screens/screen_fixture.hpp"
#include "ui/screens/draw.hpp"
#include "ui/screens/pixel_art.hpp"

namespace quill {
namespace {

using test_support::lit_count;
using test_support::region_ascii;
using test_support::text_at;
using test_support::text_centered_at;

// Sets tempo state in the app, composes a frame and compares its pixels with text and shapes
// expected at fixed places. The fixture selects Screen::Tempo once; the tests then change project,
// row, tap or metronome fields between calls to compose(), and each buffer shows the state at its
// own call. One helper checks whole number and decimal together, another rebuilds the song for row
// mode. The pictures are checked as pixel lists on blank buffers and again in a composed frame.
class TempoScreen : public test_support::ScreenTest {
protected:
    TempoScreen() { app().screen = Screen::Tempo; }

    // The number in FONT_LARGE ending at column 44, and its decimal at (46, 27).
    ::testing::AssertionResult shows(const OledBuffer& buf, const std::string& whole, const std::string& decimal) {
        // The large digits are right-aligned: a width of 22 for "120" starts them at column 23.
        // The decimal's place is fixed and does not depend on the number of digits.
        const int w = text_width(FONT_LARGE, whole);
        if (auto r = text_at(buf, 45 - w, 17, whole, 1, FONT_LARGE); !r) return r;
        return text_at(buf, 46, 27, decimal, 1);
    }

    // Rebuilds the current song with three blank rows, so a pattern or swing set on row 1 by an
    // earlier step is gone after another call. An empty optional means that level has no tempo of
    // its own. The returned reference points into the project, so edits through it show in the
    // next frame.
    Song& song_with_row(std::optional<float> row_bpm, std::optional<float> song_bpm) {
        Song& song = app().project.songs[app().project.song];
        song.rows.assign(3, Row{});
        song.rows[1].bpm = row_bpm;
        song.bpm = song_bpm;
        app().row_tempo = 1;
        return song;
    }
};

TEST_F(TempoScreen, ProjectTempoAndSwing) {
    app().project.bpm = 120.0f;
    const OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 32, 10, "(PRJ)", 40, 1));
    EXPECT_TRUE(shows(buf, "120", ".0"));
    EXPECT_EQ(text_width(FONT_LARGE, "120"), 22);  // columns 23..44
    EXPECT_TRUE(text_centered_at(buf, 112, 37, "50%", 26, 1));
    EXPECT_TRUE(text_centered_at(buf, 32, 1, "TEMPO", 60, 0));
    EXPECT_EQ(region_ascii(buf, 64, 0, 1, 9), "#\n.\n#\n.\n#\n.\n#\n.\n#\n");  // dark dots in the bar
    EXPECT_EQ(lit_count(buf, 64, 8, 1, 38), 19);   // the divider, rows 8..44
    EXPECT_EQ(lit_count(buf, 0, 45, 128, 1), 63);  // the dotted rule

    // Tenths round to the nearest digit but stop at 9 and do not carry: 33.45 becomes 33.5, while
    // 120.96 gives 120.9 and not 121.0.
    for (const auto& [bpm, whole, decimal] : std::vector<std::tuple<float, std::string, std::string>>{
             {120.96f, "120", ".9"}, {100.04f, "100", ".0"}, {119.97f, "119", ".9"}, {33.45f, "33", ".5"}}) {
        app().project.bpm = bpm;
        EXPECT_TRUE(shows(compose(), whole, decimal)) << bpm;
    }

    // bpm still holds 33.45 from the loop, so 98.5 can only come from the pattern's own tempo.
    app().project.ptn_tempo = true;
    app().project.pbpm = 98.5f;
    app().project.pswing = 61;
    const OledBuffer ptn = compose();
    EXPECT_TRUE(text_centered_at(ptn, 32, 10, "(PTN)", 40, 1));
    EXPECT_TRUE(shows(ptn, "98", ".5"));
    EXPECT_TRUE(text_centered_at(ptn, 112, 37, "61%", 26, 1));
}

TEST_F(TempoScreen, ExtremeTempoSaturates) {
    // Converting NaN or a float outside the integer range to an integer is undefined in C++, so
    // the value has to be limited before digits are made from it.
    for (const float bpm : {1e30f, -1e30f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        app().project.bpm = bpm;
        const OledBuffer buf = compose();
        EXPECT_TRUE(text_centered_at(buf, 16, 37, "BPM", 26, 1)) << bpm;  // the rest of the screen stands
    }
    app().project.bpm = std::nanf("");
    EXPECT_TRUE(shows(compose(), "0", ".0"));
}

TEST_F(TempoScreen, RowMode) {
    app().project.bpm = 110.0f;
    // The song's tempo wins over the row's: 90 is shown and 128 is passed over.
    song_with_row(128.0f, 90.0f);
    OledBuffer buf = compose();
    EXPECT_TRUE(shows(buf, "90", ".0"));
    EXPECT_TRUE(text_centered_at(buf, 32, 10, "(SNG)", 40, 1));
    EXPECT_TRUE(text_centered_at(buf, 96, 10, "ROW 02", 40, 1));

    song_with_row(128.0f, std::nullopt);
    buf = compose();
    EXPECT_TRUE(shows(buf, "128", ".0"));
    EXPECT_TRUE(text_centered_at(buf, 32, 10, "(ROW)", 40, 1));

    // Neither: the row's pattern tempo, here the working pattern's own.
    Song& song = song_with_row(std::nullopt, std::nullopt);
    // Pointing the row at the current pattern makes pbpm the source. The label stays (ROW)
    // although the row has no tempo itself.
    song.rows[1].pattern = static_cast<std::uint16_t>(app().project.current);
    song.rows[1].swing = 70;
    app().project.ptn_tempo = true;
    app().project.pbpm = 101.0f;
    buf = compose();
    EXPECT_TRUE(shows(buf, "101", ".0"));
    EXPECT_TRUE(text_centered_at(buf, 32, 10, "(ROW)", 40, 1));
    EXPECT_TRUE(text_centered_at(buf, 112, 37, "70%", 26, 1));
    // A stored pattern's tempo; without one the project's.
    song.rows[1].pattern = 9;
    // ptn_tempo and its 101 are still set, but they belong to the working pattern and must not
    // reach a row that uses pattern 9.
    app().project.patterns.edit(9).bpm = 87.0f;
    EXPECT_TRUE(shows(compose(), "87", ".0"));
    app().project.patterns.edit(9).bpm.reset();
    EXPECT_TRUE(shows(compose(), "110", ".0"));

    // A row past the song: the project's values, the row number still shown.
    app().row_tempo = 7;
    app().project.ptn_tempo = false;
    app().tap = 150.0f;  // a tap is not shown with a row number
    buf = compose();
    EXPECT_TRUE(shows(buf, "110", ".0"));
    EXPECT_TRUE(text_centered_at(buf, 32, 10, "(PRJ)", 40, 1));
    EXPECT_TRUE(text_centered_at(buf, 96, 10, "ROW 08", 40, 1));
}

TEST_F(TempoScreen, TappedTempoAndItsBlinkingMark) {
    app().tap = 133.0f;
    // compose(0) gives the lit half of the blink and compose(1) the dark half, where the METRO
    // label is back in the mark's place.
    const OledBuffer bright = compose(0);
    EXPECT_TRUE(shows(bright, "133", ".0"));
    EXPECT_TRUE(text_at(bright, 2, 58, "PREP.", 0));
    EXPECT_EQ(bright.at(0, 57), 1);  // the mark's box: columns 0..29, rows 57..63
    EXPECT_EQ(bright.at(29, 63), 1);
    EXPECT_EQ(bright.at(30, 63), 0);
    EXPECT_TRUE(text_centered_at(bright, 16, 50, "OFF", 30, 1));  // the value above stays

    const OledBuffer dark = compose(1);
    EXPECT_TRUE(text_centered_at(dark, 16, 59, "METRO", 30, 1));
    EXPECT_EQ(dark.at(0, 57), 0);
}

TEST_F(TempoScreen, MetronomeSettings) {
    Metronome& m = app().project.metro;
    m.on = true;
    m.sig_n = 7;
    m.sig_d = 8;
    m.preroll = 0;
    m.vol = 99;
    OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 16, 50, "ON", 30, 1));
    EXPECT_TRUE(text_centered_at(buf, 46, 50, "7/8", 30, 1));
    EXPECT_TRUE(text_centered_at(buf, 80, 50, "OFF", 30, 1));
    EXPECT_TRUE(text_centered_at(buf, 112, 50, "99", 30, 1));
    for (const auto& [x, label] : std::vector<std::pair<int, std::string>>{
             {16, "METRO"}, {46, "SIG."}, {80, "PREROLL"}, {112, "VOL"}})
        EXPECT_TRUE(text_centered_at(buf, x, 59, label, 30, 1)) << label;
    m.preroll = 2;
    EXPECT_TRUE(text_centered_at(compose(), 80, 50, "2", 30, 1));
}

TEST(TempoPictures, PixelListsAreTheirLines) {
    const auto line = [](int x0, int y0, int x1, int y1) {
        OledBuffer buf;
        draw_line(buf, x0, y0, x1, y1, 1);
        return buf;
    };
    const auto points = [](std::span<const ScreenPoint> list) {
        OledBuffer buf;
        draw_points(buf, list, 0, 0, 1);
        return buf;
    };
    // Whole buffers are compared, so a missing pixel and a stray one both fail. If draw_line steps
    // differently, the lists have to be remade.
    EXPECT_EQ(points(TEMPO_METRONOME_LEFT), line(53, 31, 56, 21));
    EXPECT_EQ(points(TEMPO_METRONOME_RIGHT), line(58, 21, 60, 31));
    EXPECT_EQ(TEMPO_METRONOME_PENDULUM.front(), (ScreenPoint{57, 29}));
    EXPECT_EQ(TEMPO_METRONOME_PENDULUM.back(), (ScreenPoint{61, 23}));
}

class TempoPicturesOnScreen : public TempoScreen {};

TEST_F(TempoPicturesOnScreen, MetronomeAndNotes) {
    const OledBuffer buf = compose();
    EXPECT_EQ(region_ascii(buf, 51, 31, 12, 1), "." + std::string(10, '#') + ".\n");  // base 52..61
    EXPECT_EQ(region_ascii(buf, 55, 21, 5, 1), ".###.\n");                          // top 56..58
    for (const ScreenPoint p : TEMPO_METRONOME_PENDULUM) EXPECT_EQ(buf.at(p.x, p.y), 1);
    for (const int x : {80, 93, 106}) {
        EXPECT_EQ(lit_count(buf, x, 18, 1, 12), 12) << x;     // stem rows 18..29
        // The head sits left of its stem: for x = 80 it fills columns 76..79 on rows 28..30.
        EXPECT_EQ(lit_count(buf, x - 4, 28, 4, 3), 12) << x;  // head
    }
    // Columns 80..106 on two rows make 54 pixels, so the beam runs from the first stem to the last
    // without a gap.
    EXPECT_EQ(lit_count(buf, 80, 18, 27, 2), 54);  // the beam
    EXPECT_EQ(lit_count(buf, 76, 17, 35, 1), 0);
}

}  // namespace
}  // namespace quill
