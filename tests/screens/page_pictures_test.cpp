// The pictures over the top row: the sample view of SRC page 2 (range, marks,
// loop, waveform) and the amplitude envelope of the AMP page.
#include <gtest/gtest.h>

#include <algorithm>

#include "screens/screen_fixture.hpp"

namespace quill {
namespace {

using test_support::lit_count;
using test_support::region_ascii;
using test_support::text_centered_at;

class SampleView : public test_support::ScreenTest {
protected:
    SampleView() {
        app().page = Page::Src;
        app().subpage = 1;
        track().values[pid::SAMP] = 1;
    }
    void set(int id, std::int16_t v) { track().values[static_cast<std::size_t>(id)] = v; }

    // The column of the view (0..107) as '#' and '.' over rows 14..28.
    std::string column(const OledBuffer& buf, int c) { return region_ascii(buf, 19 + c, 14, 1, 15); }
    static std::string lit_rows(std::initializer_list<int> rows) {
        std::string out;
        for (int y = 14; y <= 28; ++y) out += std::string(std::find(rows.begin(), rows.end(), y) != rows.end() ? "#" : ".") + "\n";
        return out;
    }
};

TEST_F(SampleView, OneshotRangeIsALitBlockWithTheWaveformDarkInside) {
    app().sample_buffers = {spike(10800)};  // loud only in column 0
    set(pid::STRT, 64);
    set(pid::SLEN, 127);
    OledBuffer buf = compose();
    EXPECT_EQ(column(buf, 0), lit_rows({14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28}));
    EXPECT_EQ(column(buf, 53), lit_rows({21}));                            // left of the range: lit on dark
    EXPECT_EQ(column(buf, 54), lit_rows({14, 15, 16, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28}));  // s_col 54
    EXPECT_EQ(column(buf, 107), column(buf, 54));                          // e_col 107
    EXPECT_EQ(region_ascii(buf, 18, 13, 110, 1), "." + std::string(108, '#') + ".\n");  // the frame

    set(pid::STRT, 0);  // the whole sample
    buf = compose();
    EXPECT_EQ(column(buf, 1), column(buf, 54));
    EXPECT_EQ(column(buf, 0), lit_rows({}));  // the loudest column dark over the whole height

    // The loop point: a dotted line, dark inside the range.
    set(88, 127);
    EXPECT_EQ(column(compose(), 107), lit_rows({15, 17, 19, 23, 25, 27}));
}

TEST_F(SampleView, SliceAndGridMarks) {
    app().sample_buffers = {spike(4000, 3999, 0.0f)};  // silent
    track().machine = Machine::Slice;
    track().slices = {{0, 1000, 0}, {1000, 3000, 1000}, {3000, 4000, 3000}};
    set(pid::SLICE, 2);  // the range of slice 2: columns 27..80
    const OledBuffer buf = compose();
    test_support::dump_png_if_asked(buf, "picture_slices");
    EXPECT_EQ(column(buf, 26), lit_rows({21}));
    EXPECT_EQ(column(buf, 27), lit_rows({17, 19, 23, 25}));  // mark, loop and waveform dark on the block
    EXPECT_EQ(column(buf, 81), lit_rows({14, 15, 21, 27, 28}));  // a mark outside the range
    EXPECT_EQ(column(buf, 80), lit_rows({14, 15, 16, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28}));

    track().machine = Machine::Grid;
    set(92, 4);  // GRID: marks at 1/4, 1/2 and 3/4
    set(pid::SLICE, 1);
    const OledBuffer grid = compose();  // the range is the first quarter, columns 0..26
    for (const int c : {27, 54, 81}) EXPECT_EQ(column(grid, c), lit_rows({14, 15, 21, 27, 28})) << c;
    EXPECT_EQ(column(grid, 28), lit_rows({21}));
    set(92, 1);  // one cell: the whole sample, no marks
    const OledBuffer none = compose();
    EXPECT_EQ(column(none, 81), column(none, 80));
}

TEST_F(SampleView, WerpAndSilence) {
    app().sample_buffers = {spike(500, 0, 0.0f)};
    track().machine = Machine::Werp;
    const OledBuffer buf = compose();
    for (const int c : {0, 50, 107}) EXPECT_EQ(column(buf, c), lit_rows({14, 15, 16, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28})) << c;

    track().machine = Machine::Repitch;  // an empty range: one lit pixel a column on row 21
    set(pid::STRT, 127);
    set(pid::SLEN, 0);
    const OledBuffer silent = compose();
    EXPECT_EQ(lit_count(silent, 19, 14, 108, 15), 108);
    EXPECT_EQ(lit_count(silent, 19, 21, 108, 1), 108);
}

TEST_F(SampleView, NoSample) {
    for (const std::int16_t samp : {0, 2, 300}) {
        app().sample_buffers = {spike(2), nullptr};
        set(pid::SAMP, samp);
        EXPECT_TRUE(text_centered_at(compose(), 73, 19, "NO SAMPLE", 108, 1)) << samp;
    }
    app().sample_buffers = {spike(1)};
    set(pid::SAMP, 1);
    const OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 73, 19, "NO SAMPLE", 108, 1));
    EXPECT_EQ(lit_count(buf, 19, 14, 108, 15), lit_count(buf, 19, 19, 108, 5));  // only the text
}

TEST_F(SampleView, MachinesWithoutASampleAndTheHeldKeyShowTheKnobs) {
    app().sample_buffers = {spike(1000)};
    for (const Machine m : {Machine::Treska, Machine::Midi}) {
        track().machine = m;
        EXPECT_EQ(compose().at(40, 13), 0) << machine_name(m);  // no frame
    }
    track().machine = Machine::Oneshot;
    EXPECT_EQ(compose().at(40, 13), 1);
    hold(PanelKind::PageKey, static_cast<std::uint8_t>(Page::Src));
    EXPECT_EQ(compose().at(40, 13), 0);
}

class Envelope : public test_support::ScreenTest {
protected:
    Envelope() { app().page = Page::Amp; }
    void set(std::initializer_list<std::pair<int, std::int16_t>> values) {
        for (const auto& [id, v] : values) track().values[static_cast<std::size_t>(id)] = v;
    }
    // A 3 x 3 lit knot centred on (x, y).
    bool knot(const OledBuffer& buf, int x, int y) { return lit_count(buf, x - 1, y - 1, 3, 3) == 9; }
};

TEST_F(Envelope, AhdAndAdsrKnots) {
    set({{20, 0}, {21, 127}, {22, 127}, {60, 0}});  // AHD, held for the note
    OledBuffer buf = compose();
    EXPECT_TRUE(knot(buf, 20, 14));
    EXPECT_TRUE(knot(buf, 40, 14));
    EXPECT_TRUE(knot(buf, 65, 28));
    EXPECT_EQ(region_ascii(buf, 66, 28, 61, 1), std::string(61, '#') + "\n");  // the floor to (126, 28)
    EXPECT_EQ(buf.at(127, 28), 0);
    EXPECT_EQ(region_ascii(buf, 19, 27, 1, 2), "#\n#\n");  // from (19, 28) up

    set({{20, 127}, {22, 0}, {57, 127}, {58, 0}, {60, 1}});  // ADSR
    buf = compose();
    test_support::dump_png_if_asked(buf, "picture_adsr");
    EXPECT_TRUE(knot(buf, 44, 14));
    EXPECT_TRUE(knot(buf, 45, 14));
    EXPECT_TRUE(knot(buf, 121, 14));
    EXPECT_TRUE(knot(buf, 122, 28));
    EXPECT_EQ(region_ascii(buf, 46, 14, 74, 1), std::string(74, '#') + "\n");  // the sustain

    set({{21, -5}, {60, 0}});  // a negative HOLD: the shortest plateau
    buf = compose();
    EXPECT_TRUE(knot(buf, 44, 14));
    EXPECT_TRUE(knot(buf, 45, 14));
}

}  // namespace
}  // namespace quill
