// Name entry, ASSIGN, SEND FX, MIXER and KEYBOARD SETUP: titles, cells and
// knob places, and the values kept in range before a table is read.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "params/scales.hpp"
#include "screens/screen_fixture.hpp"

namespace quill {
namespace {

using test_support::lit_count;
using test_support::region_ascii;
using test_support::text_at;
using test_support::text_centered_at;

// ---------------------------------------------------------------- naming

class NamingScreen : public test_support::ScreenTest {
protected:
    NamingScreen() { app().screen = Screen::Naming; }

    // Takes UTF-32 text, so one element is one character and the cursor counts characters, not
    // bytes. A cursor equal to the length stands on the empty cell after the text.
    void name(std::u32string text, std::uint64_t cursor) {
        app().name_buffer.chars.assign(text.begin(), text.end());
        app().name_buffer.cursor = cursor;
    }
    // The lit columns of row 19, inside the name box.
    static std::string row19(const OledBuffer& buf) { return region_ascii(buf, 17, 19, 40, 1); }
};

TEST_F(NamingScreen, CursorCells) {
    // The cursor block is two columns wider than its cell, and a cell is at least 3 wide. With a
    // space cell of 3 the block is 5 wide.
    const int space = std::max(text_width(FONT_TALL, " "), 3);
    name(U"", 0);
    OledBuffer buf = compose();
    // The 40 columns split into 1 dark, 5 lit and 34 dark. Glyphs start on row 20, so what is lit
    // on row 19 comes from the block and not from a letter.
    EXPECT_EQ(row19(buf), "." + std::string(space + 2, '#') + std::string(40 - space - 3, '.') + "\n");
    EXPECT_EQ(space + 2, 5);
    EXPECT_EQ(lit_count(buf, 18, 19, space + 2, 9), (space + 2) * 9);

    // "AB" with the cursor after it: the empty cell follows B.
    name(U"AB", 2);
    buf = compose();
    const int a = text_width(FONT_TALL, "A");
    const int b = text_width(FONT_TALL, "B");
    EXPECT_TRUE(text_at(buf, 19, 20, "A", 1, FONT_TALL));
    EXPECT_TRUE(text_at(buf, 19 + a + 1, 20, "B", 1, FONT_TALL));
    // Each character advances by its width plus one gap column, so this is where a third character
    // would start. The block begins one column earlier, in the gap after B.
    const int end = 19 + a + 1 + b + 1;
    EXPECT_EQ(lit_count(buf, end - 1, 19, space + 2, 9), (space + 2) * 9);
    // Column end - 2 is B's last column and may be lit by the letter itself on rows 20..26. The
    // sum matches only if that column is dark on rows 19 and 27 and the column right of the block
    // is dark throughout.
    EXPECT_EQ(lit_count(buf, end - 2, 19, 1, 9) + lit_count(buf, end + space + 1, 19, 1, 9),
              lit_count(buf, end - 2, 20, 1, 7));  // nothing beside the block on rows 19 and 27

    // A narrow character still takes 3 pixels and a gap; under the cursor it is dark.
    name(U"I!", 0);
    buf = compose();
    // Stops the test if the font gives "!" a width of 3 or more, since it would then no longer
    // stand for a narrow character.
    ASSERT_LT(text_width(FONT_TALL, "!"), 3);
    EXPECT_TRUE(text_at(buf, 19, 20, "I", 0, FONT_TALL));
    EXPECT_TRUE(text_at(buf, 19 + std::max(text_width(FONT_TALL, "I"), 3) + 1, 20, "!", 1, FONT_TALL));
}

TEST_F(NamingScreen, TitlesByTarget) {
    using namespace name_target;
    // The target picks the title; among these cases the library kind matters only for RenameSlot,
    // where Pool gives PRESET NAME and Kits gives KIT NAME. A setting kind made from the bare
    // number 9 still gets a title, PROJECT NAME, so the choice needs a fallback.
    const std::vector<std::tuple<NameTarget, LibraryKind, std::string>> cases{
        {SampleName{}, LibraryKind::Presets, "SAMPLE NAME"},
        {RenameFile{"x"}, LibraryKind::Kits, "SAMPLE NAME"},
        {KitSave{}, LibraryKind::Kits, "KIT NAME"},
        {PresetSave{}, LibraryKind::Presets, "PRESET NAME"},
        {RenameSlot{}, LibraryKind::Pool, "PRESET NAME"},
        {RenameSlot{}, LibraryKind::Kits, "KIT NAME"},
        {Search{}, LibraryKind::Kits, "SEARCH"},
        {NewFolder{}, LibraryKind::Kits, "FOLDER NAME"},
        {Setting{SettingKind::TrackName, 0}, LibraryKind::Kits, "PRESET NAME"},
        {Setting{SettingKind::PatternName, 0}, LibraryKind::Kits, "PATTERN NAME"},
        {Setting{SettingKind::SongName, 0}, LibraryKind::Kits, "SONG NAME"},
        {Setting{SettingKind::ProjectName, 0}, LibraryKind::Kits, "PROJECT NAME"},
        {Setting{SettingKind::ProjectSlotName, 0}, LibraryKind::Kits, "PROJECT NAME"},
        {Setting{static_cast<SettingKind>(9), 0}, LibraryKind::Kits, "PROJECT NAME"},
    };
    for (const auto& [target, kind, title] : cases) {
        app().name_target = target;
        app().library.kind = kind;
        const OledBuffer buf = compose();
        EXPECT_TRUE(text_at(buf, 42, 1, title, 0)) << title;
        // The tab is the title plus 4 columns wide and starts at column 40. Its top row is lit
        // from 41 to 40 + w - 2, leaving both corners dark, and column 40 + w is the first one
        // past it.
        const int w = text_width(FONT_SMALL, title) + 4;
        EXPECT_EQ(lit_count(buf, 41, 0, w - 2, 1), w - 2) << title;  // the tab's top row, no corners
        EXPECT_EQ(region_ascii(buf, 40, 0, 1, 1), ".\n");
        EXPECT_EQ(region_ascii(buf, 40 + w, 1, 1, 1), ".\n");
    }
}

TEST_F(NamingScreen, PencilBoxAndHints) {
    const OledBuffer buf = compose();
    EXPECT_EQ(region_ascii(buf, 28, 0, 9, 9),
              "......##.\n"
              ".....#..#\n"
              "....#..#.\n"
              "...#..#..\n"
              "..#..#...\n"
              ".#..#....\n"
              "##.#.....\n"
              "###......\n"
              "####.....\n");
    // The lit run covers columns 17..126; column 16 is the dark corner checked next.
    EXPECT_EQ(lit_count(buf, 17, 16, 110, 1), 110);  // the name box's top, corners left out
    EXPECT_EQ(region_ascii(buf, 16, 16, 1, 1), ".\n");
    for (const auto& [x, y, text] : std::vector<std::tuple<int, int, std::string>>{
             {0, 41, "FUNC+ARROW:EDIT"}, {64, 41, "SETTINGS:RANDOM"}, {0, 47, "FUNC+NO:DELETE"},
             {64, 47, "U/D:CHAR +/-"}, {0, 53, "FUNC+YES:INSERT"}, {64, 53, "L/R:MOVE CURSOR"},
             {0, 59, "YES:SAVE"}, {64, 59, "NO:ABORT"}}) {
        EXPECT_TRUE(text_at(buf, x, y, text)) << text;
    }
}

// Holding FUNC swaps the key hints for the character grid. Column c is centred at 8c + 7 and row r
// has its text at 35 + 7r, so the selected cell, row 2 and column 5, has its "0" centred at 47 on
// row 49.
TEST_F(NamingScreen, GridWhileFuncIsHeld) {
    app().name_buffer.grid_row = 2;
    app().name_buffer.grid_col = 5;  // "0"
    hold(PanelKind::Func);
    const OledBuffer grid = compose();
    EXPECT_FALSE(text_at(grid, 0, 59, "YES:SAVE"));
    EXPECT_TRUE(text_centered_at(grid, 7, 35, "A", 7));
    EXPECT_TRUE(text_centered_at(grid, 8 * 14 + 7, 35 + 7, "Ü", 7));
    EXPECT_TRUE(text_centered_at(grid, 8 * 13 + 7, 35 + 21, "=", 7));
    EXPECT_TRUE(text_centered_at(grid, 8 * 5 + 7, 35 + 14, "0", 7, 0));
    // The block behind the selected character covers columns 44..50 and rows 48..54, so two edges
    // of 7 make 14. Columns 43 and 51 beside it must stay dark, or the block would run into its
    // neighbours.
    EXPECT_EQ(lit_count(grid, 44, 48, 7, 1) + lit_count(grid, 44, 54, 7, 1), 14);  // the block's edges
    EXPECT_EQ(lit_count(grid, 43, 48, 1, 7), 0);
    EXPECT_EQ(lit_count(grid, 51, 48, 1, 7), 0);

    // Held but suppressed by the key map this frame: the hints stay.
    app().suppressed_keys.push_back(panel_key(PanelKind::Func));
    const OledBuffer hints = compose();
    EXPECT_TRUE(text_at(hints, 0, 59, "YES:SAVE"));
}

// ---------------------------------------------------------------- ASSIGN

class AssignScreen : public test_support::ScreenTest {
protected:
    AssignScreen() { app().screen = Screen::Assign; }
};

TEST_F(AssignScreen, SavedSampleName) {
    auto& samples = app().project.samples;
    samples.assign(3, std::nullopt);
    samples[1] = SampleRef{"TAKE 7", "recordings/TAKE 7.wav"};
    // Slots count from 1, so slot 2 reads samples[1]. Slots 1 and 3 exist but are empty, 4 is past
    // the end, and 0 has no entry: subtracting 1 from an unsigned 0 would wrap to a huge index.
    // These and an unset slot leave the name row blank.
    for (const auto& [slot, name] : std::vector<std::pair<std::optional<std::uint64_t>, std::string>>{
             {2, "TAKE 7"}, {1, ""}, {3, ""}, {4, ""}, {0, ""}, {std::nullopt, ""}}) {
        app().saved_sample_slot = slot;
        const OledBuffer buf = compose();
        EXPECT_TRUE(text_centered_at(buf, 64, 2, "SAMPLE SAVED", 120, 0));
        if (name.empty()) {
            // The 99 only labels the unset slot in a failure message.
            EXPECT_EQ(lit_count(buf, 0, 16, 128, 7), 0) << slot.value_or(99);
        } else {
            EXPECT_TRUE(text_centered_at(buf, 64, 16, name, 124, 1, FONT_TALL));
        }
        EXPECT_TRUE(text_centered_at(buf, 64, 34, "PRESS A TRACK KEY 1-16", 126));
        EXPECT_TRUE(text_centered_at(buf, 64, 41, "TO ASSIGN THE SAMPLE", 126));
        EXPECT_TRUE(text_centered_at(buf, 64, 55, "NO: DO NOT ASSIGN", 126));
    }
}

// ---------------------------------------------------------------- knob grids

// The dotted square around a value place (vy 12 or 38).
bool dotted_square_at(const OledBuffer& buf, int xc, int vy) {
    // Checks the whole 15 by 17 area pixel by pixel, the dark ones included, so a value printed
    // inside the square makes it fail. A full match has 28 lit dots, 7 on each side.
    for (int dx = -7; dx <= 7; ++dx) {
        for (int dy = 0; dy <= 16; ++dy) {
            // The rows stop at dx = 6 and the columns start at dy = 2, so the four corners are
            // dark.
            const bool edge_row = (dy == 1 || dy == 15) && dx >= -6 && dx <= 6 && dx % 2 == 0;
            const bool edge_col = (dx == -7 || dx == 7) && dy >= 2 && dy <= 14 && dy % 2 == 0;
            if (lit_count(buf, xc + dx, vy + dy, 1, 1) != ((edge_row || edge_col) ? 1 : 0)) return false;
        }
    }
    return true;
}

class SendFxScreen : public test_support::ScreenTest {
protected:
    SendFxScreen() { app().screen = Screen::SendFx; }
};

TEST_F(SendFxScreen, PagesKnobsAndVolume) {
    // These entries feed the first DELAY knob, the DELAY volume and the REVERB volume. The CHORUS
    // volume is not set here, so the 100 expected below is the value the project starts with.
    app().project.fx[0] = 40;
    app().project.fx[8] = 77;
    app().project.fx[17] = 90;
    OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 2, "DELAY  1/3", 124, 0));
    EXPECT_TRUE(text_centered_at(buf, 16, 18, "40", 30, 1, FONT_TALL));
    EXPECT_TRUE(text_centered_at(buf, 16, 30, "TIME", 30));
    EXPECT_TRUE(text_centered_at(buf, 48, 30, "X", 30));
    EXPECT_TRUE(text_centered_at(buf, 80, 56, "REV", 30));
    EXPECT_TRUE(text_centered_at(buf, 112, 44, "77", 30, 1, FONT_TALL));
    // The lit block behind VOL covers columns 102..122, and its top and bottom rows of 21 make 42.
    // Columns 101 and 123 are checked dark below.
    EXPECT_EQ(lit_count(buf, 102, 55, 21, 1) + lit_count(buf, 102, 61, 21, 1), 42);  // the block's edges
    EXPECT_TRUE(text_centered_at(buf, 112, 56, "VOL", 20, 0));
    EXPECT_EQ(lit_count(buf, 101, 55, 1, 7) + lit_count(buf, 123, 55, 1, 7), 0);

    // Page 9 is past the last page and shows page 3, so the stored page is limited before a table
    // is read. Knob G has no parameter on either effect and gets the dotted square; knob H holds
    // the volume.
    for (const auto& [page, title, vol] : std::vector<std::tuple<std::uint64_t, std::string, std::string>>{
             {1, "REVERB  2/3", "90"}, {2, "CHORUS  3/3", "100"}, {9, "CHORUS  3/3", "100"}}) {
        app().send_fx_page = page;
        buf = compose();
        EXPECT_TRUE(text_centered_at(buf, 64, 2, title, 124, 0)) << page;
        EXPECT_TRUE(dotted_square_at(buf, 80, 38)) << "knob G of " << title;
        EXPECT_FALSE(dotted_square_at(buf, 112, 38)) << "knob H of " << title;
        EXPECT_TRUE(text_centered_at(buf, 112, 44, vol, 30, 1, FONT_TALL));
        EXPECT_TRUE(text_centered_at(buf, 112, 56, "VOL", 20, 0));
    }
}

class MixerScreen : public test_support::ScreenTest {
protected:
    MixerScreen() { app().screen = Screen::Mixer; }

    ::testing::AssertionResult title(const OledBuffer& buf, const std::string& text) { return text_at(buf, 3, 2, text, 0); }
};

TEST_F(MixerScreen, PagesAndTitles) {
    auto& fx = app().project.fx;
    fx[35] = 100;
    // A nonzero fx[37] splits the external mixer into L and R, giving six pages instead of five.
    // Pages past the end show the last one: 6 becomes 5/5 without the split, and 77 becomes 6/6
    // with it.
    for (const auto& [dual, page, text] : std::vector<std::tuple<int, std::uint64_t, std::string>>{
             {0, 0, "COMPRESSOR 1/5"}, {0, 1, "INT MIXER 1 2/5"}, {0, 2, "INT MIXER 2 3/5"},
             {0, 3, "FX MIXER 4/5"}, {0, 4, "EXT MIXER 5/5"}, {0, 6, "EXT MIXER 5/5"},
             {1, 4, "EXT MIXER L 5/6"}, {1, 5, "EXT MIXER R 6/6"}, {1, 77, "EXT MIXER R 6/6"}}) {
        fx[37] = static_cast<std::int16_t>(dual);
        app().mixer_page = page;
        const OledBuffer buf = compose();
        EXPECT_TRUE(title(buf, text)) << text;
        const int w = text_width(FONT_SMALL, "VOL 100");
        // The volume is right-aligned to end at column 125, so its start depends on the text's
        // width.
        EXPECT_TRUE(text_at(buf, 126 - w, 2, "VOL 100", 0));
    }
    fx.resize(30);  // too short to hold DUAL: five pages, missing values read 0
    app().mixer_page = 5;
    EXPECT_TRUE(title(compose(), "EXT MIXER 5/5"));
}

TEST_F(MixerScreen, KnobsOfThePages) {
    // The first and last tracks of the page are set to different levels to pin the order: track 1
    // is the upper left knob and track 8 the lower right one.
    app().project.tracks[0].level = 111;
    app().project.tracks[7].level = 3;
    app().mixer_page = 1;
    OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 16, 18, "111", 30, 1, FONT_TALL));
    EXPECT_TRUE(text_centered_at(buf, 16, 30, "TRK1", 30));
    EXPECT_TRUE(text_centered_at(buf, 112, 44, "3", 30, 1, FONT_TALL));
    EXPECT_TRUE(text_centered_at(buf, 112, 56, "TRK8", 30));

    app().mixer_page = 3;
    buf = compose();
    for (const auto& [x, label] : std::vector<std::pair<int, std::string>>{{16, "CHR"}, {48, "DEL"}, {80, "REV"},
                                                                           {112, "MOVD"}}) {
        EXPECT_TRUE(text_centered_at(buf, x, 30, label, 30)) << label;
    }
    // The FX mixer uses only its upper row, so all four lower places show the empty square.
    for (const int x : {16, 48, 80, 112}) EXPECT_TRUE(dotted_square_at(buf, x, 38)) << x;

    app().mixer_page = 0;  // the compressor's narrower columns
    buf = compose();
    // The columns are 29 apart instead of 32 and labels get 28 pixels instead of 30, as this page
    // also has the gain reduction meter at its left edge.
    for (const auto& [x, label] : std::vector<std::pair<int, std::string>>{{21, "THR"}, {50, "ATK"}, {79, "REL"},
                                                                           {108, "MUP"}}) {
        EXPECT_TRUE(text_centered_at(buf, x, 30, label, 28)) << label;
    }
    EXPECT_TRUE(text_centered_at(buf, 108, 56, "MIX", 28));
}

TEST_F(MixerScreen, GainReductionMeter) {
    app().mixer_page = 0;
    // The bar has 50 rows for a reduction of 24, rounded to the nearest row: 12 gives 25, 0.23
    // gives 0.48 and so none, 0.25 gives 0.52 and so one. Larger values stop at 50; negative ones
    // and NaN give an empty bar.
    for (const auto& [g, rows] : std::vector<std::pair<float, int>>{
             {0.0f, 0}, {12.0f, 25}, {24.0f, 50}, {100.0f, 50}, {-3.0f, 0}, {std::nanf(""), 0},
             {0.23f, 0}, {0.25f, 1}}) {
        rig().shared().comp_reduction = g;
        const OledBuffer buf = compose();
        // The first count limits the total and the second finds the same number in the top rows,
        // so together they prove a solid bar with nothing below it.
        EXPECT_EQ(lit_count(buf, 1, 12, 4, 50), 4 * rows) << g;
        EXPECT_EQ(lit_count(buf, 1, 12, 4, rows), 4 * rows) << g;  // from the top down
        EXPECT_EQ(lit_count(buf, 0, 12, 1, 50), 50);               // the frame
    }
    // The reading is set to full scale before the audio object is dropped, so the empty bar is due
    // to the missing audio and not to a zero value.
    rig().shared().comp_reduction = 24.0f;
    app().audio.reset();
    EXPECT_EQ(lit_count(compose(), 1, 12, 4, 50), 0);
}

// ---------------------------------------------------------------- KEYBOARD SETUP

class KbSetupScreen : public test_support::ScreenTest {
protected:
    KbSetupScreen() { app().screen = Screen::KbSetup; }

    // k is the zero-based trig key: 0..7 are the upper row of cells and 8..15 the lower one.
    static int cell_x(int k) { return 16 * (k % 8); }
    static int cell_y(int k) { return k < 8 ? 11 : 22; }
    // A filled box is lit at its inside corner pixel; an outline is dark there.
    static bool filled(const OledBuffer& buf, int k) { return lit_count(buf, cell_x(k) + 2, cell_y(k) + 1, 1, 1) == 1; }
    // True for filled and outlined boxes alike, as it reads the box's left edge. Combine it with
    // filled() to tell the two apart.
    static bool boxed(const OledBuffer& buf, int k) { return lit_count(buf, cell_x(k) + 1, cell_y(k) + 1, 1, 1) == 1; }
};

TEST_F(KbSetupScreen, FoldedPentatonicMarksRoots) {
    auto& kb = app().project.kb;
    kb.scale = 9;  // five degrees
    kb.fold = true;
    const OledBuffer buf = compose();
    for (int k = 0; k < 16; ++k) {
        EXPECT_TRUE(boxed(buf, k)) << k;
        // The lower row starts at the root and the upper row one octave, here five degrees, above
        // it. Key 9 is position 0 and key 14 position 5; key 1 is position 5 again and key 6
        // position 10. Multiples of five are roots.
        EXPECT_EQ(filled(buf, k), k == 8 || k == 13 || k == 0 || k == 5) << "trig key " << k + 1;
    }
    EXPECT_TRUE(text_centered_at(buf, 8, 24, "C5", 14, 0));          // trig key 9, the root
    EXPECT_TRUE(text_centered_at(buf, 16 + 8, 24, "D5", 14, 1));
    EXPECT_TRUE(text_centered_at(buf, 8, 13, "C6", 14, 0));          // trig key 1, position 5
    EXPECT_TRUE(text_centered_at(buf, 64, 35, "PENTATONIC MAJOR", 126));
    // The scale number is shown counting from 1, so index 9 reads 10.
    EXPECT_TRUE(text_centered_at(buf, 16, 44, "10", 30, 1, FONT_TALL));
    EXPECT_TRUE(text_centered_at(buf, 80, 44, "ON", 30, 1, FONT_TALL));
    EXPECT_TRUE(text_centered_at(buf, 64, 2, "KEYBOARD SETUP", 124, 0));
}

TEST_F(KbSetupScreen, PianoLayoutWithoutFold) {
    auto& kb = app().project.kb;
    kb.scale = 1;  // major: only the white keys
    OledBuffer buf = compose();
    // The upper row holds the black keys, none of which are in C major. Such a key gets a dotted
    // line on row 16 instead of a box.
    for (int k = 0; k < 8; ++k) {
        EXPECT_FALSE(boxed(buf, k)) << k;
        EXPECT_EQ(region_ascii(buf, cell_x(k) + 2, 16, 11, 1), ".#.#.#.#.#.\n") << k;
    }
    for (int k = 8; k < 16; ++k) {
        EXPECT_TRUE(boxed(buf, k)) << k;
        EXPECT_FALSE(filled(buf, k)) << k;
    }
    EXPECT_TRUE(text_centered_at(buf, 16 * 7 + 8, 24, "C6", 14));

    kb.scale = 0;  // chromatic: the black keys too
    kb.root = -1;  // B, by Euclidean modulo
    app().kb_octave = -2;
    buf = compose();
    // Key 2 is C sharp. Key 1 has no black key, since nothing lies between the keys left of C, so
    // it stays without a box even in the chromatic scale.
    EXPECT_TRUE(boxed(buf, 1));
    EXPECT_FALSE(boxed(buf, 0));
    // Octave -2 moves C#5 down to C#3. The root of B changes the ROOT value but not which note a
    // key plays.
    EXPECT_TRUE(text_centered_at(buf, 16 + 8, 13, "C#3", 14));
    EXPECT_TRUE(text_centered_at(buf, 48, 44, "B", 30, 1, FONT_TALL));
    EXPECT_TRUE(text_centered_at(buf, 112, 44, "OCT -2", 30));
    EXPECT_TRUE(text_centered_at(buf, 80, 44, "OFF", 30, 1, FONT_TALL));
    for (const auto& [label, x] : std::vector<std::pair<std::string, int>>{
             {"SCALE", 16}, {"ROOT", 48}, {"FOLD", 80}, {"UP/DN", 112}}) {
        EXPECT_TRUE(text_centered_at(buf, x, 57, label, 30)) << label;
    }

    app().kb_octave = 0;
    kb.scale = 200;  // counts as the last scale
    buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 112, 44, "OCT +0", 30));
    // Index 200 is limited to 35, which reads 36 when counted from 1. The name below must come
    // from the same limited index.
    EXPECT_TRUE(text_centered_at(buf, 16, 44, "36", 30, 1, FONT_TALL));
    EXPECT_TRUE(text_centered_at(buf, 64, 35, SCALES[35].name, 126));
}

}  // namespace
}  // namespace quill
