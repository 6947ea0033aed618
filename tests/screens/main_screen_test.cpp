// The main screen's header (pattern id, title, tempo box), its track column,
// and the PAGE SETUP body that replaces the knob grid on Screen::Length.
#include <gtest/gtest.h>

#include "model/labels.hpp"
#include "screens/screen_fixture.hpp"

namespace quill {
namespace {

using test_support::lit_count;
using test_support::region_ascii;
using test_support::text_at;
using test_support::text_centered_at;

class MainHeader : public test_support::ScreenTest {
protected:
    // A song of n rows playing the current pattern, in SONG mode.
    Song& song_of(std::size_t n) {
        // Earlier rows are thrown away, labels and tempos included. Each new row gets the current
        // pattern because row progress and row tempo are tested on a row that plays it. The
        // returned reference points into the project, so later edits through it show in the next
        // picture.
        Song& song = app().project.songs[app().project.song];
        song.rows.assign(n, Row{});
        for (Row& r : song.rows) r.pattern = static_cast<std::uint16_t>(app().project.current);
        app().song_mode = true;
        return song;
    }

    // The title region right of the pattern box, as lit pixels.
    int title_pixels(const OledBuffer& buf) { return lit_count(buf, 17, 0, 59, 11); }
};

TEST_F(MainHeader, PatternIds) {
    // Sixteen patterns make a bank and both parts count from there: 127 is 7 * 16 + 15, hence H16.
    for (const auto& [n, id] : std::vector<std::pair<std::uint64_t, std::string>>{
             {0, "A01"}, {15, "A16"}, {16, "B01"}, {127, "H16"}}) {
        app().project.current = n;
        const OledBuffer buf = compose();
        EXPECT_TRUE(text_at(buf, 3, 3, id, 0)) << id;
        EXPECT_EQ(buf.at(1, 1), 0);  // the box's corner
        EXPECT_EQ(buf.at(2, 1), 1);
    }
}

TEST_F(MainHeader, UserCueBlinksAndSequenceCueStays) {
    app().project.current = 3;
    // Pattern 20 is 16 + 4, so B05. Phase 0 shows the cued pattern and phase 1 the current one,
    // A04; once the cue comes from the sequence, both phases show A04.
    app().queued = QueuedPattern{true, 20, false, 0};
    EXPECT_TRUE(text_at(compose(0), 3, 3, "B05", 0));
    EXPECT_TRUE(text_at(compose(1), 3, 3, "A04", 0));
    app().queued.from_sequence = true;
    EXPECT_TRUE(text_at(compose(0), 3, 3, "A04", 0));
    EXPECT_TRUE(text_at(compose(1), 3, 3, "A04", 0));
}

TEST_F(MainHeader, TitleChoice) {
    // EXTRA MACHINE beats FILL and the song line.
    song_of(3);
    // The song line, FILL and the special machine are now wanted at once. The test then takes them
    // away one by one, so each check shows which title wins among those left.
    app().fill = true;
    track().machine = Machine::Treska;
    OledBuffer buf = compose();
    EXPECT_TRUE(text_at(buf, 19, 3, fit_text(FONT_SMALL, "EXTRA MACHINE", 54), 0));
    EXPECT_EQ(buf.at(74, 5), 1);  // the box ends at column 74
    EXPECT_EQ(buf.at(75, 5), 0);

    // FILL from the panel or from the engine, and only with a device.
    track().machine = Machine::Oneshot;
    EXPECT_TRUE(text_at(compose(), 20, 3, "FILL", 0));
    app().fill = false;
    // The panel's own flag is off by now, so only the engine's shared one can bring up FILL.
    store(rig().shared().fill_active, 1);
    EXPECT_TRUE(text_at(compose(), 20, 3, "FILL", 0));
    // Left on, the flag could still put FILL in the title during the checks below.
    store(rig().shared().fill_active, 0);

    // LFO n on the MOD page of the main screen only.
    app().song_mode = false;
    app().page = Page::Mod;
    // Subpages count from 0, so 2 is titled LFO 3.
    app().subpage = 2;
    EXPECT_TRUE(text_at(compose(), 18, 1, "LFO 3", 1, FONT_MEDIUM));
    // Page and subpage stay as they were; changing the screen alone brings the title back to the
    // project name, here its fallback.
    app().screen = static_cast<Screen>(30);
    EXPECT_TRUE(text_at(compose(), 18, 1, "QUILL.BT", 1, FONT_MEDIUM));
}

TEST_F(MainHeader, SongLineAndRowProgress) {
    song_of(0);
    EXPECT_TRUE(text_at(compose(), 19, 3, "1:EMPTY", 1));

    Song& song = song_of(12);
    song.rows[11].label = 1;
    app().song_row = 40;  // past the rows: the last row, no progress
    store(rig().shared().playing, 1);
    // Playing with steps counted, so the dark pixel checked below means that the missing progress
    // comes from the row number and not from a stopped player.
    store(rig().shared().steps_played, 3);
    OledBuffer buf = compose();
    EXPECT_TRUE(text_at(buf, 19, 3, fit_text(FONT_SMALL, "1:12/12 INTRO", 55), 1));
    EXPECT_EQ(buf.at(17, 1), 0);

    // Row 3 of 16 steps x 2 plays its 8th step: the first 14 columns invert.
    app().song_row = 2;
    song.rows[2].len = 16;
    song.rows[2].count = 2;
    // The row lasts 32 steps. With 7 steps done the 8th is playing, a quarter of the row, which
    // inverts x 17 to 30.
    store(rig().shared().steps_played, 7);
    // Stopped on purpose: this picture has the same text without progress and is the base that the
    // playing one is compared with.
    store(rig().shared().playing, 0);
    const OledBuffer still = compose();
    EXPECT_TRUE(text_at(still, 19, 3, "1:03/12 " + pattern_label(app().project.current), 1));
    store(rig().shared().playing, 1);
    buf = compose();
    test_support::dump_png_if_asked(buf, "header_row_progress");
    for (int y = 0; y < OLED_HEIGHT; ++y)
        for (int x = 0; x < OLED_WIDTH; ++x) {
            // The whole screen is checked: a pixel may differ from the stopped picture only inside
            // this box, and inside it must differ. ASSERT stops at the first wrong pixel instead
            // of reporting thousands.
            const bool inverted = x >= 17 && x <= 30 && y >= 1 && y <= 9;
            ASSERT_EQ(buf.at(x, y) != still.at(x, y), inverted) << x << ", " << y;
        }

    // The row must play the current pattern.
    song.rows[2].pattern = static_cast<std::uint16_t>(app().project.current + 1);
    // Only the first 14 columns are compared, because the changed pattern also alters the label at
    // the end of the line.
    EXPECT_EQ(region_ascii(compose(), 17, 1, 14, 9), region_ascii(still, 17, 1, 14, 9));
}

TEST_F(MainHeader, ProjectName) {
    struct Case {
        std::string pname, name;
        std::optional<std::string> path;
        std::string shown;
    };
    // The title is taken from pname, then name, then the file's name, and is QUILL.BT when none
    // can be used. Endings are stripped repeatedly, so both LIVE.quillbeat.quillbeat and
    // old.trellow.quillbeat.json lose two or more, while a file called just .json keeps its name.
    const std::vector<Case> cases = {
        {"", "", "/p/007.quillbeat.json", "007"},
        {"", "", std::nullopt, "QUILL.BT"},
        {"KICKS", "SET", "/p/007.quillbeat.json", "KICKS"},
        {"", "LIVE.quillbeat.quillbeat", std::nullopt, "LIVE"},
        {"", "", "/p/old.trellow.quillbeat.json", "old"},
        {"", "", "/p/\xFF\xFE.json", "QUILL.BT"},  // not UTF-8
        {"", "", "/p/.json", ".json"},
    };
    for (const Case& c : cases) {
        app().project.pname = c.pname;
        app().project.name = c.name;
        app().project_path = c.path;
        EXPECT_TRUE(text_at(compose(), 18, 1, fit_text(FONT_MEDIUM, c.shown, 55), 1, FONT_MEDIUM)) << c.shown;
    }
}

TEST_F(MainHeader, PerformKitBadge) {
    app().project.name = "GROOVEBOX SESSION";
    app().perform_kit = true;
    // The badge takes 8 pixels: the name moves from x 18 to 26 and its room shrinks from 55 to 47.
    // The name stays there in both phases, so it does not jump while the badge blinks.
    const std::string fitted = fit_text(FONT_MEDIUM, "GROOVEBOX SESSION", 47);
    for (const int phase : {0, 1}) {
        const OledBuffer buf = compose(phase);
        test_support::dump_png_if_asked(buf, "header_perform_kit_" + std::to_string(phase));
        EXPECT_TRUE(text_at(buf, 26, 1, fitted, 1, FONT_MEDIUM)) << phase;
        EXPECT_EQ(buf.at(18, 1), phase == 0 ? 1 : 0) << phase;
        if (phase == 0) {
            EXPECT_TRUE(text_at(buf, 19, 3, "P", 0));
        }
    }
}

TEST_F(MainHeader, TempoBox) {
    app().project.bpm = 120.0f;
    // A nudge of -1 lowers the shown tempo by a tenth, 120 to 108.
    app().tempo_nudge = -1;
    OledBuffer buf = compose();
    const int w = text_width(FONT_SMALL, "108.0");
    // The number ends at a fixed right edge, so its x, and that of the metronome beside it, is
    // worked out from its width.
    EXPECT_TRUE(text_at(buf, 126 - w, 3, "108.0", 0));
    EXPECT_EQ(region_ascii(buf, 76, 1, 52, 1), "." + std::string(50, '#') + ".\n");
    EXPECT_EQ(region_ascii(buf, 78, 3, 6, 1), "......\n");
    // The metronome's foot, top and right side, left of the number.
    EXPECT_EQ(region_ascii(buf, 116 - w, 8, 6, 1), "......\n");
    EXPECT_EQ(region_ascii(buf, 118 - w, 2, 3, 1), "...\n");
    EXPECT_EQ(buf.at(120 - w, 5), 0);
    EXPECT_EQ(buf.at(119 - w, 5), 1);

    // A song's tempo beats its row's on the playing row; the pattern's own
    // tempo when it is in force.
    app().tempo_nudge = 0;
    Song& song = app().project.songs[0];
    song.rows.assign(1, Row{});
    song.rows[0].pattern = static_cast<std::uint16_t>(app().project.current);
    // Row, song and project now hold 90, 100 and 120, all different, so the number on screen tells
    // which one was used.
    song.rows[0].bpm = 90.0f;
    song.bpm = 100.0f;
    app().song_mode = true;
    buf = compose();
    EXPECT_TRUE(text_at(buf, 126 - text_width(FONT_SMALL, "100.0"), 3, "100.0", 0));
    // Removing the song's tempo uncovers the row's 90.
    song.bpm.reset();
    EXPECT_TRUE(text_at(compose(), 126 - text_width(FONT_SMALL, "90.0"), 3, "90.0", 0));
    app().song_mode = false;
    app().project.ptn_tempo = true;
    // The project's bpm is still 120, so 133.3 can only come from the pattern's own tempo.
    app().project.pbpm = 133.3f;
    EXPECT_TRUE(text_at(compose(), 126 - text_width(FONT_SMALL, "133.3"), 3, "133.3", 0));

    // Extreme tempos from a file: the text clips at the screen's edge.
    app().project.pbpm = 3e38f;
    EXPECT_EQ(compose().at(126, 5), 1);
    app().project.pbpm = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(text_at(compose(), 126 - text_width(FONT_SMALL, "inf"), 3, "inf", 0));
}

TEST_F(MainHeader, TrackColumn) {
    app().track = 15;
    track().machine = Machine::Midi;
    track().level = 127;
    OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 8, 15, "MID", 15, 1));
    EXPECT_TRUE(text_centered_at(buf, 8, 25, "16", 12, 1, FONT_TALL));
    EXPECT_TRUE(text_centered_at(buf, 8, 59, "LEV", 14, 1));
    // A full level is 13 rows high. Counting 15 rows gives the same 26 pixels as counting those
    // 13, so the rows just above and below the bar are dark.
    EXPECT_EQ(lit_count(buf, 7, 41, 2, 15), 26);  // rows 42..54 of two columns
    EXPECT_EQ(lit_count(buf, 7, 42, 2, 13), 26);
    // 4 * 13 / 127 is about 0.41.
    track().level = 4;  // rounds to no row
    EXPECT_EQ(lit_count(compose(), 7, 41, 2, 15), 0);
    track().machine = Machine::Treska;
    EXPECT_TRUE(text_centered_at(compose(), 8, 15, "SYN", 15, 1));
}

class PageSetup : public test_support::ScreenTest {
protected:
    PageSetup() { app().screen = Screen::Length; }
    // The quill:: is needed: inside a fixture the bare name Setup finds a member function that
    // GoogleTest declares to catch a misspelt SetUp().
    quill::Setup& setup() { return app().project.setup; }
};

TEST_F(PageSetup, PerPattern) {
    struct Case {
        std::uint64_t length;
        std::uint8_t speed;
        std::string len, pages, speed_text;
    };
    // Lengths are held to 1 to 128, so 0 shows as 1 and 300 as 128. Pages are sixteen steps each,
    // rounded up: 64 gives 4 and a single step still gives 1. Speed 4 is 1X, and 9, past the end
    // of the list, shows as the fastest, 2X.
    for (const Case& c : std::vector<Case>{{64, 4, "64", "4", "1X"}, {1, 0, "1", "1", "1/8X"},
                                           {0, 6, "1", "1", "2X"}, {300, 9, "128", "8", "2X"}}) {
        app().project.length = c.length;
        setup().speed = c.speed;
        const OledBuffer buf = compose();
        EXPECT_TRUE(text_centered_at(buf, 31, 17, c.len, 25, 1, FONT_MEDIUM)) << c.length;
        EXPECT_TRUE(text_centered_at(buf, 85, 17, c.pages, 25, 1, FONT_MEDIUM)) << c.length;
        EXPECT_TRUE(text_centered_at(buf, 58, 19, c.speed_text, 25, 1, FONT_TALL)) << int(c.speed);
        EXPECT_TRUE(text_centered_at(buf, 72, 56, "PER PATTERN  FUNC+YES", 108, 1));
        EXPECT_EQ(lit_count(buf, 100, 13, 28, 20), 0);  // column 4 stays empty
    }
}

TEST_F(PageSetup, PerTrackWithHeaderAndTrackColumn) {
    setup().per_track = true;
    app().track = 2;
    // Length and speed are set for index 2 only, the chosen track, while change and reset are
    // single values for the whole pattern.
    setup().tlen[2] = 12;
    setup().tspeed[2] = 0;
    setup().change = 0;
    setup().reset = 16;
    track().level = 127;
    OledBuffer buf = compose();
    EXPECT_TRUE(text_at(buf, 19, 3, "PAGE SETUP", 0));
    EXPECT_EQ(buf.at(127, 5), 1);    // the title bar runs to the edge: no tempo box
    EXPECT_TRUE(text_centered_at(buf, 31, 17, "12", 25, 1, FONT_MEDIUM));
    EXPECT_TRUE(text_centered_at(buf, 58, 19, "1/8X", 25, 1, FONT_TALL));
    EXPECT_TRUE(text_centered_at(buf, 85, 19, "OFF", 25, 1, FONT_TALL));
    EXPECT_TRUE(text_centered_at(buf, 112, 19, "16", 25, 1, FONT_TALL));
    EXPECT_TRUE(text_centered_at(buf, 44, 44, "TRACK 3", 52, 1));
    EXPECT_TRUE(text_centered_at(buf, 98, 44, "PATTERN", 52, 1));
    // Two underlines group the columns: x 18 to 69 under length and speed, which belong to the
    // track, and x 72 to 125 under change and reset, which belong to the pattern.
    EXPECT_EQ(region_ascii(buf, 17, 51, 111, 1), "." + std::string(52, '#') + ".." + std::string(54, '#') + "..\n");
    EXPECT_TRUE(text_centered_at(buf, 72, 56, "PER TRACK  FUNC+YES", 108, 1));
    EXPECT_TRUE(text_centered_at(buf, 8, 25, "3", 12, 1, FONT_TALL));
    EXPECT_EQ(lit_count(buf, 7, 42, 2, 13), 26);
    // Zero means different things in the two columns: change reads OFF, reset reads INF.
    setup().reset = 0;
    EXPECT_TRUE(text_centered_at(compose(), 112, 19, "INF", 25, 1, FONT_TALL));
}

}  // namespace
}  // namespace quill
