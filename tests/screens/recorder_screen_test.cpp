// RECORDER: meters, peak hold and its timing, the settings' texts, the YES
// cap's blink and the pixel pictures. TRIM: the view window, the kept range
// and its columns, the hint bar and the labels.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "screens/screen_fixture.hpp"
#include "support/recording_canvas.hpp"

namespace quill {
namespace {

using test_support::lit_count;
using test_support::region_ascii;
using test_support::text_at;
using test_support::text_centered_at;

class RecorderScreen : public test_support::ScreenTest {
protected:
    RecorderScreen() { app().screen = Screen::Sampling; }

    void levels(float l, float r) {
        rig().shared().input_level_l = l;
        rig().shared().input_level_r = r;
    }
    void hold(float l, float r) {
        app().input_peak_hold[0] = {l, app().now()};
        app().input_peak_hold[1] = {r, app().now()};
    }
    // The dark pixels of a meter row from x 65 to 127 (the box is lit there).
    static int dark_in_row(const OledBuffer& buf, int y) { return 63 - lit_count(buf, 65, y, 63, 1); }
};

TEST_F(RecorderScreen, WithoutOutputMetersAreEmptyAndCapFilled) {
    levels(1.0f, 1.0f);
    hold(0.9f, 0.5f);
    rig().shared().recording = 1;
    app().audio.reset();
    for (const int phase : {0, 1}) {
        app().blink_time = phase * 0.25;
        const OledBuffer buf = compose_oled(app(), screen_clock(app()));
        EXPECT_EQ(lit_count(buf, 65, 1, 62, 8), 62 * 8) << "no bar, no tick";
        EXPECT_TRUE(text_centered_at(buf, 81, 30, "YES", 14, 0));
    }
    // The hold step leaves the peaks alone without an output.
    hold_input_peaks(app());
    EXPECT_EQ(app().input_peak_hold[0].first, 0.9f);
}

TEST_F(RecorderScreen, MeterLengthsAndTicks) {
    struct Case {
        float level;
        float held;
        int dark;        // pixels of the bar on each of its rows
        int tick;        // x of the tick, or -1
    };
    for (const Case& c : std::vector<Case>{
             {1.0f, 0.0f, 60, -1},
             {7.0f, 1.0f, 60, -1},
             {-1.0f, 0.0f, 0, -1},
             {std::nanf(""), std::nanf(""), 0, -1},
             {0.5f, 31.0f / 60.0f, 30, -1},   // one pixel above the bar: no tick
             {0.5f, 32.0f / 60.0f, 30, 97},   // two above: a tick at 65 + 32
             {0.0f, 1.0f, 0, 125},
         }) {
        levels(c.level, 0.0f);
        hold(c.held, 0.0f);
        const OledBuffer buf = compose();
        SCOPED_TRACE(testing::Message() << c.level << " held " << c.held);
        const int tick_pixel = c.tick >= 0 ? 1 : 0;  // the tick crosses the bar's rows too
        EXPECT_EQ(dark_in_row(buf, 2), c.dark + tick_pixel);
        EXPECT_EQ(dark_in_row(buf, 3), c.dark + tick_pixel);
        if (c.dark > 0) {
            EXPECT_EQ(region_ascii(buf, 66, 2, 1, 1), ".\n");
            EXPECT_EQ(region_ascii(buf, 65 + c.dark, 2, 1, 1), ".\n");  // ends at 65 + n
            EXPECT_EQ(region_ascii(buf, 66 + c.dark, 2, 1, 1), "#\n");
        }
        const int ticks = dark_in_row(buf, 1) + dark_in_row(buf, 4);
        if (c.tick < 0) {
            EXPECT_EQ(ticks, 0);
        } else {
            EXPECT_EQ(region_ascii(buf, c.tick, 1, 1, 4), ".\n.\n.\n.\n");
            EXPECT_EQ(ticks, 2);
        }
        EXPECT_EQ(dark_in_row(buf, 5) + dark_in_row(buf, 6) + dark_in_row(buf, 7) + dark_in_row(buf, 8), 0);
    }
    levels(0.0f, 1.0f);
    hold(0.0f, 0.0f);
    const OledBuffer right = compose();
    EXPECT_EQ(dark_in_row(right, 6), 60);
    EXPECT_EQ(dark_in_row(right, 7), 60);
    EXPECT_EQ(dark_in_row(right, 2), 0);
}

TEST_F(RecorderScreen, PeakHoldFollowsTheClock) {
    auto& clock = rig().clock();
    levels(0.8f, 0.3f);
    hold_input_peaks(app());
    EXPECT_EQ(app().input_peak_hold[0].first, 0.8f);
    EXPECT_EQ(app().input_peak_hold[1].first, 0.3f);

    levels(0.2f, 0.4f);  // left falls, right rises at once
    clock.advance(std::chrono::milliseconds(400));
    hold_input_peaks(app());
    EXPECT_EQ(app().input_peak_hold[0].first, 0.8f);
    EXPECT_EQ(app().input_peak_hold[1].first, 0.4f);

    clock.advance(std::chrono::milliseconds(600));  // exactly 1 s after the left peak
    hold_input_peaks(app());
    EXPECT_EQ(app().input_peak_hold[0].first, 0.8f);
    clock.advance(std::chrono::milliseconds(1));
    hold_input_peaks(app());
    EXPECT_EQ(app().input_peak_hold[0].first, 0.2f);
    EXPECT_EQ(app().input_peak_hold[0].second, clock.now());

    levels(std::nanf(""), 0.0f);  // a broken level counts as 0
    clock.advance(std::chrono::seconds(2));
    hold_input_peaks(app());
    EXPECT_EQ(app().input_peak_hold[0].first, 0.0f);

    app().screen = Screen::Main;  // only while the RECORDER shows
    levels(1.0f, 1.0f);
    hold_input_peaks(app());
    EXPECT_EQ(app().input_peak_hold[0].first, 0.0f);
}

TEST_F(RecorderScreen, RenderHoldsThePeaksBeforeComposing) {
    levels(0.75f, 0.25f);
    test_support::RecordingCanvas canvas;
    app().render_oled(canvas, OledRect{0, 0, 256, 128}, 1.0f);
    EXPECT_EQ(app().input_peak_hold[0].first, 0.75f);
    EXPECT_EQ(app().input_peak_hold[1].first, 0.25f);
    EXPECT_EQ(app().input_peak_hold[0].second, app().now());
}

TEST_F(RecorderScreen, SettingTexts) {
    RecorderSetup& r = app().recorder;
    const OledBuffer start = compose();
    EXPECT_TRUE(text_centered_at(start, 16, 20, "MAIN", 30));
    EXPECT_TRUE(text_centered_at(start, 48, 17, "STEREO", 30));
    EXPECT_TRUE(text_centered_at(start, 48, 23, "L R", 30));
    EXPECT_TRUE(text_centered_at(start, 112, 20, "64", 30));
    EXPECT_TRUE(text_centered_at(start, 16, 44, "PRE", 30));
    EXPECT_TRUE(text_centered_at(start, 16, 50, "MIX", 30));
    EXPECT_TRUE(text_centered_at(start, 48, 44, "MAX", 30));
    EXPECT_TRUE(text_centered_at(start, 48, 50, "66:00", 30));
    EXPECT_TRUE(text_centered_at(start, 81, 47, "THRES", 30));
    for (const auto& [x, y, label] : std::vector<std::tuple<int, int, std::string>>{
             {16, 32, "SRC"}, {48, 32, "CHAN"}, {112, 32, "THRES"}, {16, 59, "MON"},
             {48, 59, "R.LEN"}, {81, 59, "R.STRT"}, {112, 59, "ARM"}}) {
        EXPECT_TRUE(text_centered_at(start, x, y, label, 30)) << label;
    }
    EXPECT_TRUE(text_at(start, 0, 0, "RECORDER", 1, FONT_MEDIUM));
    EXPECT_EQ(region_ascii(start, 96, 61, 3, 1), "#.#\n");

    for (const auto& [channels, top, bottom] : std::vector<std::tuple<std::uint64_t, std::string, std::string>>{
             {1, "MONO", "L"}, {2, "MONO", "R"}, {3, "MONO", "L+R"}, {99, "MONO", "L+R"}}) {
        r.channels = channels;
        const OledBuffer buf = compose();
        EXPECT_TRUE(text_centered_at(buf, 48, 17, top, 30)) << channels;
        EXPECT_TRUE(text_centered_at(buf, 48, 23, bottom, 30)) << channels;
    }

    r.source = 18;
    r.monitor = 1;
    r.start_mode = 0;
    r.threshold = 0;
    r.length = 16;
    app().project.bpm = 120.0f;
    const OledBuffer set = compose();
    EXPECT_TRUE(text_centered_at(set, 16, 20, "IN", 30));
    EXPECT_TRUE(text_centered_at(set, 16, 44, "POST", 30));
    EXPECT_TRUE(text_centered_at(set, 81, 47, "PLAY", 30));
    EXPECT_TRUE(text_centered_at(set, 112, 20, "0", 30));
    EXPECT_TRUE(text_centered_at(set, 48, 44, "16", 30));
    EXPECT_TRUE(text_centered_at(set, 48, 50, "2:00", 30));

    app().project.ptn_tempo = true;  // the pattern's tempo is in force
    app().project.pbpm = 60.0f;
    r.source = 5;
    const OledBuffer ptn = compose();
    EXPECT_TRUE(text_centered_at(ptn, 48, 50, "4:00", 30));
    EXPECT_TRUE(text_centered_at(ptn, 16, 20, "TRK4", 30));
}

TEST_F(RecorderScreen, RecNowFrameArrowsAndArmSwitch) {
    const OledBuffer off = compose();
    EXPECT_TRUE(text_centered_at(off, 81, 19, "REC NOW!", 32));
    std::string top;
    for (int x = 64; x <= 97; ++x) top += x >= 65 && x <= 95 && x % 2 == 1 ? '#' : '.';
    EXPECT_EQ(region_ascii(off, 64, 16, 34, 1), top + "\n");
    // Row 32: the frame's dots at 65, 67, 93 and 95, crossing the arrows' tips
    // (69..71, 90..92); the YES cap (73..88) between them.
    EXPECT_EQ(region_ascii(off, 64, 32, 9, 1), ".#.#.###.\n");
    EXPECT_EQ(region_ascii(off, 89, 32, 9, 1), ".####.#..\n");
    for (int y = 17; y <= 31; ++y) {
        const std::string want = y % 2 == 1 ? "#\n" : ".\n";
        EXPECT_EQ(region_ascii(off, 64, y, 1, 1), want) << y;
        EXPECT_EQ(region_ascii(off, 97, y, 1, 1), want) << y;
    }
    EXPECT_EQ(region_ascii(off, 69, 30, 3, 5), "#..\n##.\n###\n##.\n#..\n");
    EXPECT_EQ(region_ascii(off, 90, 30, 3, 5), "..#\n.##\n###\n.##\n..#\n");

    // Unarmed: an outline with the knob lit at the left.
    EXPECT_EQ(region_ascii(off, 104, 45, 18, 10),
              ".################.\n"
              "#................#\n"
              "#..####..........#\n"
              "#.######.........#\n"
              "#.######.........#\n"
              "#.######.........#\n"
              "#.######.........#\n"
              "#..####..........#\n"
              "#................#\n"
              ".################.\n");
    app().recorder.armed = true;
    EXPECT_EQ(region_ascii(compose(), 104, 45, 18, 10),
              ".################.\n"
              "##################\n"
              "###########....###\n"
              "##########......##\n"
              "##########......##\n"
              "##########......##\n"
              "##########......##\n"
              "###########....###\n"
              "##################\n"
              ".################.\n");
}

TEST_F(RecorderScreen, YesCapBlinksWhileRecording) {
    struct Case {
        double blink_seconds;
        std::uint8_t recording;
        bool outlined;
    };
    for (const Case& c : std::vector<Case>{
             {0.0, 1, false}, {0.25, 1, true}, {0.499, 1, true}, {0.5, 1, false}, {0.75, 1, true}, {0.25, 0, false}}) {
        rig().shared().recording = c.recording;
        app().blink_time = c.blink_seconds;
        const OledBuffer buf = compose_oled(app(), screen_clock(app()));
        SCOPED_TRACE(testing::Message() << c.blink_seconds << " rec " << int(c.recording));
        EXPECT_TRUE(text_centered_at(buf, 81, 30, "YES", 14, c.outlined ? 1 : 0));
        EXPECT_EQ(region_ascii(buf, 74, 27, 1, 1), c.outlined ? ".\n" : "#\n");
        EXPECT_EQ(region_ascii(buf, 73, 27, 1, 1), "#\n");
    }
}

// ---------------------------------------------------------------- TRIM

class TrimScreen : public test_support::ScreenTest {
protected:
    TrimScreen() { app().screen = Screen::Trim; }

    SamplerView& take(std::size_t frames, std::uint64_t start, std::uint64_t end, float level = 0.0f) {
        SamplerView v;
        auto s = std::make_shared<SampleData>();
        s->left.assign(frames, level);
        s->right.assign(frames, level);
        v.take = s;
        v.start = start;
        v.end = end;
        v.centre = static_cast<double>(frames) / 2.0;
        app().sampler_view = v;
        return *app().sampler_view;
    }
    // The kept box is the only thing on row 11: its lit columns.
    static std::pair<int, int> kept_box(const OledBuffer& buf) {
        int first = -1, last = -1;
        for (int x = 0; x < 128; ++x) {
            if (lit_count(buf, x, 11, 1, 1) == 1) {
                if (first < 0) first = x;
                last = x;
            }
        }
        return {first, last};
    }
};

TEST_F(TrimScreen, NoTakeLeavesTheScreenDark) {
    app().sampler_view.reset();
    EXPECT_EQ(lit_count(compose()), 0);
}

TEST_F(TrimScreen, KeptRangeOfTheWholeTake) {
    take(48000, 9600, 38400);
    const OledBuffer buf = compose();
    // The rounded box: columns 27..101, rows 11..56, corners left out.
    EXPECT_EQ(kept_box(buf), std::make_pair(28, 100));
    EXPECT_EQ(lit_count(buf, 27, 56, 75, 1), 73);
    EXPECT_EQ(lit_count(buf, 27, 12, 1, 44), 44 - 2);  // column of the start, the silent trace dark
    EXPECT_EQ(region_ascii(buf, 26, 33, 3, 2), "#..\n#..\n");
    EXPECT_EQ(region_ascii(buf, 100, 33, 4, 2), "..##\n..##\n");
    // A silent take draws a trace of two rows at the middle, rows 33 and 34.
    EXPECT_EQ(region_ascii(buf, 2, 32, 1, 4), ".\n#\n#\n.\n");
    // The frame.
    EXPECT_EQ(lit_count(buf, 2, 12, 24, 1), 24);
    EXPECT_EQ(region_ascii(buf, 1, 12, 1, 1), ".\n");
}

TEST_F(TrimScreen, MarkersOfOddRanges) {
    struct Case {
        std::size_t frames;
        std::uint64_t start, end;
        std::int32_t zoom;
        double centre;
        std::pair<int, int> row11;  // lit columns of the box's top row, {-1, -1} for no box
        int dark_trace;             // columns drawn dark on row 33
    };
    for (const Case& c : std::vector<Case>{
             {48000, 9600, 38400, 3, 3000.0, {-1, -1}, 0},    // the range right of the view
             {48000, 0, 100, 3, 40000.0, {-1, -1}, 0},        // left of the view
             {48000, 40000, 100, 0, 24000.0, {-1, -1}, 0},    // start after end
             {48000, 0, 0, 0, 24000.0, {-1, -1}, 1},          // end 0: frame 0, a box one wide (no corners left)
             {100, 0, 100, 5, 50.0, {3, 124}, 124},           // a short take shows whole at any zoom
             {100, 50, 100, 0, std::nan(""), {65, 124}, 62},
         }) {
        SamplerView& v = take(c.frames, c.start, c.end);
        v.zoom = c.zoom;
        v.centre = c.centre;
        const OledBuffer buf = compose();
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " zoom " << c.zoom);
        EXPECT_EQ(kept_box(buf), c.row11);
        EXPECT_EQ(125 - lit_count(buf, 2, 33, 125, 1), c.dark_trace);
    }
    // A 66 s take, zoomed far in: markers saturate without wrapping.
    SamplerView& v = take(66 * 48000, 1, std::numeric_limits<std::uint64_t>::max());
    v.zoom = 40;
    v.centre = 1e18;
    EXPECT_EQ(kept_box(compose()), std::make_pair(3, 125));
}

TEST_F(TrimScreen, HintsIconAndLabels) {
    SamplerView& v = take(48000, 0, 48000);
    const OledBuffer buf = compose();
    EXPECT_TRUE(text_at(buf, 3, 2, "Y:SAVE", 0));
    EXPECT_TRUE(text_at(buf, 30, 2, "FN+N:DEL", 0));
    EXPECT_TRUE(text_at(buf, 66, 2, "FN+Y:", 0));
    const int e = 66 + text_width(FONT_SMALL, "FN+Y:");
    EXPECT_EQ(region_ascii(buf, e + 2, 2, 6, 5),
              "##.#.#\n"
              "...##.\n"
              "...##.\n"
              "...##.\n"
              "##.#.#\n");
    EXPECT_TRUE(text_centered_at(buf, 48, 59, "ZOOM", 30));
    EXPECT_TRUE(text_centered_at(buf, 81, 59, "POS", 30));
    const int w = text_width(FONT_SMALL, "TRIM") - 3;  // the glyphs without their gaps
    const int hw = (w + 7) / 2;
    EXPECT_TRUE(text_at(buf, 20 - hw, 59, "TRIM"));
    EXPECT_TRUE(text_at(buf, 112 - hw, 59, "TRIM"));
    EXPECT_EQ(region_ascii(buf, 16 - hw, 59, 3, 5), "#..\n##.\n###\n##.\n#..\n");
    const int end = 112 - hw + text_width(FONT_SMALL, "TRIM");
    EXPECT_EQ(region_ascii(buf, end + 1, 59, 3, 5), "..#\n.##\n###\n.##\n..#\n");

    struct Icon {
        std::uint8_t mode;
        std::string picture;  // x 104..116, rows 1..8
    };
    for (const Icon& icon : std::vector<Icon>{
             {0, "#..........##\n"
                 "#.......#..##\n"
                 "#.......##.##\n"
                 "##########.##\n"
                 "#.......##.##\n"
                 "#.......#..##\n"
                 "#..........##\n"
                 ".............\n"},
             {1, "..........#..\n"
                 "..##########.\n"
                 ".#........#.#\n"
                 ".#..........#\n"
                 ".#..........#\n"
                 "..##########.\n"
                 ".............\n"
                 ".............\n"},
             {3, "..........#..\n"
                 "..##########.\n"
                 ".#........#.#\n"
                 ".#..........#\n"
                 ".#..........#\n"
                 "..##########.\n"
                 ".............\n"
                 "#############\n"},
         }) {
        v.preview_mode = icon.mode;
        EXPECT_EQ(region_ascii(compose(), 104, 1, 13, 8), icon.picture) << int(icon.mode);
    }
}

TEST_F(TrimScreen, WaveformColumnsFollowTheTake) {
    SamplerView& v = take(1250, 0, 1250);
    const OledBuffer silent = compose();
    auto loud = std::make_shared<SampleData>(*v.take);
    for (std::size_t i = 0; i < 10; ++i) loud->left[i] = 1.0f;  // column 0 at full level
    v.take = loud;
    const OledBuffer buf = compose();
    EXPECT_NE(test_support::ascii_dump(buf), test_support::ascii_dump(silent));
    // Everything is kept, so the traces are dark on the lit box: column 0 over
    // the whole height, the silent column 1 on two rows.
    EXPECT_EQ(lit_count(buf, 2, 13, 1, 42), 0);
    EXPECT_EQ(lit_count(buf, 3, 13, 1, 42), 40);
    v.stereo = true;
    const OledBuffer two = compose();
    EXPECT_EQ(lit_count(two, 2, 13, 1, 21), 0);   // column 0 of the left lane, dark in the kept range
    EXPECT_EQ(region_ascii(two, 2, 23, 1, 1), ".\n");
    EXPECT_EQ(region_ascii(two, 4, 43, 1, 4), "#\n.\n.\n#\n");  // the right lane's silent trace, rows 44-45
}

}  // namespace
}  // namespace quill
