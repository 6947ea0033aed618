// The PRESET/KIT menu, the tag editor, the library list with its pop-ups,
// MACHINE and QUANTIZE.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "screens/screen_fixture.hpp"
#include "ui/library/library.hpp"
#include "ui/menu/popups.hpp"

namespace quill {
namespace {

using test_support::ascii_dump;
using test_support::lit_count;
using test_support::region_ascii;
using test_support::text_at;
using test_support::text_centered_at;

// ---------------------------------------------------------------- PRESET/KIT

class PresetKitScreen : public test_support::ScreenTest {
protected:
    PresetKitScreen() { app().screen = Screen::PresetKit; }
};

TEST_F(PresetKitScreen, GroupsAndCursor) {
    app().preset_kit_cursor = 4;  // KIT LOAD
    const OledBuffer buf = compose();
    // The last argument is the expected ink: 0 for dark text on a lit bar, 1 for lit text on a
    // dark ground.
    EXPECT_TRUE(text_centered_at(buf, 64, 2, "PRESET/KIT", 124, 0));
    EXPECT_TRUE(text_at(buf, 2, 12, "PRESET"));
    EXPECT_TRUE(text_at(buf, 2, 40, "KIT"));  // lit beside the bar
    for (const int row : {1, 2, 3, 5, 6}) EXPECT_EQ(lit_count(buf, 0, 12 + 7 * row, 36, 5), 0) << row;
    // The bar starts one pixel above the text and covers x 38 to 97. The next check finds columns
    // 37 and 98 dark, which pins both of its ends.
    EXPECT_EQ(lit_count(buf, 38, 39, 60, 1), 60);
    EXPECT_EQ(lit_count(buf, 37, 39, 1, 7) + lit_count(buf, 98, 39, 1, 7), 0);
    EXPECT_TRUE(text_at(buf, 40, 40, "LOAD", 0));
    for (const auto& [row, item] : std::vector<std::pair<int, std::string>>{
             {0, "LOAD"}, {1, "SAVE"}, {2, "MANAGE"}, {3, "POOL"}, {5, "SAVE"}, {6, "MANAGE"}}) {
        EXPECT_TRUE(text_at(buf, 40, 12 + 7 * row, item, 1)) << row;
    }
}

// ---------------------------------------------------------------- PRESET TAGS

class TagsScreen : public test_support::ScreenTest {
protected:
    TagsScreen() { app().screen = Screen::Tags; }
};

TEST_F(TagsScreen, GridMarksAndSaveButton) {
    TagEditState& t = app().tag_editor;
    t.tags = {"BASS", "TEXTURE", "KIC"};  // whole texts only: KIC marks nothing
    t.tag_cursor = 5;                      // BASS
    OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 2, "EDIT TAGS", 124, 0));
    EXPECT_EQ(lit_count(buf, 33, 20, 31, 1), 31);      // the cursor block's top row
    EXPECT_EQ(lit_count(buf, 34, 22, 3, 3), 0);        // a dark mark on it
    EXPECT_TRUE(text_at(buf, 39, 21, "BASS", 0));
    EXPECT_EQ(lit_count(buf, 66, 31, 3, 3), 9);        // TEXTURE on, lit mark
    // The name is cut to six letters by its cell; the second check proves that the seventh is not
    // drawn.
    EXPECT_TRUE(text_at(buf, 71, 30, "TEXTUR"));
    EXPECT_FALSE(text_at(buf, 71, 30, "TEXTURE"));
    EXPECT_EQ(lit_count(buf, 2, 13, 3, 3), 0);         // KICK off
    EXPECT_TRUE(text_at(buf, 7, 12, "KICK"));
    EXPECT_TRUE(text_at(buf, 96 + 7, 39, "USER"));
    EXPECT_TRUE(text_centered_at(buf, 64, 52, "<SAVE>", 38, 1));  // lit while a tag has the cursor
    EXPECT_EQ(lit_count(buf, 44, 51, 40, 1), 0);

    // Cursor and save name change together here: the title becomes PRESET TAGS, the button turns
    // to dark text on a lit block, and BASS goes back to lit text because the cursor has left it.
    t.tag_cursor = TAG_SAVE_ROW;
    t.save_name = "WARM PAD";
    buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 2, "PRESET TAGS", 124, 0));
    EXPECT_EQ(lit_count(buf, 44, 51, 40, 1), 40);
    EXPECT_TRUE(text_centered_at(buf, 64, 52, "<SAVE>", 38, 0));
    EXPECT_TRUE(text_at(buf, 39, 21, "BASS", 1));
}

// ---------------------------------------------------------------- library list

class LibraryScreen : public test_support::ScreenTest {
protected:
    LibraryScreen() { app().screen = Screen::Library; }

    LibraryState& lib() { return app().library; }
    // Replaces the list with n unlocked rows named P0, P1 and so on, each with its index as its
    // slot. The cursor is left alone, so a test that shortens the list must set it too.
    void rows(std::size_t n) {
        lib().rows.clear();
        for (std::size_t i = 0; i < n; ++i) lib().rows.push_back(LibraryRow{"", "P" + std::to_string(i), i, false});
    }
    // What a pop-up must look like: the list without it, then the widget.
    OledBuffer under_popup() {
        // The open pop-up is remembered and put back, so the caller's next compose() draws it over
        // the very same list. Callers must therefore set the pop-up and the rest of the state
        // before calling this.
        const LibraryPopup open = lib().popup;
        lib().popup = LibraryPopup::List;
        OledBuffer buf = compose();
        lib().popup = open;
        return buf;
    }
};

TEST_F(LibraryScreen, Titles) {
    app().track = 2;
    struct Case {
        LibraryKind kind;
        LibraryMode mode;
        std::optional<std::uint8_t> bank;
        std::string title;
    };
    // Banks count from 0 and no bank reads ALL. Bank 200 is past the end and shows as the last
    // one, H. The pool's title ignores the bank filter, and the manager titles name no track.
    // Track index 2 is printed as T3.
    for (const Case& c : std::vector<Case>{
             {LibraryKind::Presets, LibraryMode::Load, std::nullopt, "LOAD PRESET T3 (ALL)"},
             {LibraryKind::Presets, LibraryMode::Save, 1, "SAVE PRESET T3 (B)"},
             {LibraryKind::Presets, LibraryMode::Manage, 7, "PRESET MANAGER (H)"},
             {LibraryKind::Pool, LibraryMode::Manage, 2, "PRESET POOL T3"},
             {LibraryKind::Kits, LibraryMode::Load, std::nullopt, "LOAD KIT (ALL)"},
             {LibraryKind::Kits, LibraryMode::Save, 0, "SAVE KIT (A)"},
             {LibraryKind::Kits, LibraryMode::Manage, 200, "KIT MANAGER (H)"},
         }) {
        lib().kind = c.kind;
        lib().mode = c.mode;
        lib().bank_filter = c.bank;
        EXPECT_TRUE(text_centered_at(compose(), 64, 2, c.title, 124, 0)) << c.title;
    }
}

TEST_F(LibraryScreen, EmptyListMessages) {
    // With neither a search nor a tag filter set, an empty list gets the plain message; either one
    // alone turns it into NO MATCH.
    EXPECT_TRUE(text_centered_at(compose(), 64, 30, "THE LIST IS EMPTY", 126));
    lib().search = "BD";
    EXPECT_TRUE(text_centered_at(compose(), 64, 30, "NO MATCH (FUNC+NO: CLEAR SEARCH)", 126));
    // The search is cleared first so that the tag filter alone has to cause the message.
    lib().search.clear();
    lib().tag_filter = {"KICK"};
    EXPECT_TRUE(text_centered_at(compose(), 64, 30, "NO MATCH (FUNC+NO: CLEAR SEARCH)", 126));
}

TEST_F(LibraryScreen, WindowFollowsTheCursor) {
    struct Case {
        std::size_t count;
        std::uint64_t cursor;
        std::size_t first;
    };
    // Seven rows fit. The window starts at the cursor minus 3, held between 0 and the count minus
    // 7: of 20 rows, cursor 10 gives 7, while cursor 17 would give 14 and is held at 13. Lists of
    // six or seven rows never scroll.
    for (const Case& c : std::vector<Case>{{6, 5, 0}, {7, 6, 0}, {20, 2, 0}, {20, 10, 7}, {20, 19, 13}, {20, 17, 13}}) {
        rows(c.count);
        lib().cursor = c.cursor;
        const OledBuffer buf = compose();
        SCOPED_TRACE(testing::Message() << c.count << " rows, cursor " << c.cursor);
        EXPECT_TRUE(text_at(buf, 35, 11, "P" + std::to_string(c.first)));
        const int line = static_cast<int>(c.cursor - c.first);
        EXPECT_EQ(lit_count(buf, 0, 7 * line + 10, 128, 1), 128);  // the bar
        EXPECT_TRUE(text_at(buf, 35, 7 * line + 11, "P" + std::to_string(c.cursor), 0));
    }
}

TEST_F(LibraryScreen, SlotLabels) {
    // A kit bank has 128 slots and a preset bank 256, and the number after the letter counts from
    // 1. Kit slot 129 is bank 1, rest 1, so B002. Slot 5000 would be bank 39, rest 8; the letter
    // stops at H and the rest still gives 009. Pool slots have no bank letter.
    for (const auto& [kind, slot, label] : std::vector<std::tuple<LibraryKind, std::uint64_t, std::string>>{
             {LibraryKind::Kits, 129, "B002"}, {LibraryKind::Kits, 0, "A001"}, {LibraryKind::Kits, 5000, "H009"},
             {LibraryKind::Presets, 2047, "H256"}, {LibraryKind::Presets, 256, "B001"},
             {LibraryKind::Pool, 0, "001"}, {LibraryKind::Pool, 127, "128"}}) {
        lib().kind = kind;
        lib().rows = {LibraryRow{"", std::nullopt, slot, false}, LibraryRow{"", "X", 1, false}};
        // The cursor goes to the second row so that the label under test is drawn as lit text, off
        // the bar.
        lib().cursor = 1;
        const OledBuffer buf = compose();
        EXPECT_TRUE(text_at(buf, 6, 11, label)) << label;
        EXPECT_TRUE(text_at(buf, 35, 11, "----"));
    }
}

TEST_F(LibraryScreen, MarksLockAndInfo) {
    lib().kind = LibraryKind::Presets;
    // Both rows share the same texts and lock, so their differences in the picture come from the
    // cursor. The name is long enough to run into the info text at the right.
    lib().rows = {LibraryRow{"KICK", "A VERY LONG PRESET NAME", 0, true},
                  LibraryRow{"KICK", "A VERY LONG PRESET NAME", 1, true}};
    lib().selection = {0, 1};
    lib().cursor = 1;
    const OledBuffer buf = compose();
    // Row 0, ordinary: a lit mark and padlock, the info on a cleared box.
    EXPECT_EQ(lit_count(buf, 1, 12, 3, 3), 9);
    EXPECT_EQ(region_ascii(buf, 28, 11, 5, 5),
              ".###.\n"
              ".#.#.\n"
              "#####\n"
              "##.##\n"
              "#####\n");
    const int w = text_width(FONT_SMALL, "KICK");
    // The info is aligned to the right edge, so its x depends on the measured width w.
    EXPECT_TRUE(text_at(buf, 127 - w, 11, "KICK"));
    EXPECT_EQ(lit_count(buf, 124 - w, 10, 3, 7), 0);  // the name cut off before the info
    // Proves that the name really reaches the info box, so the dark gap checked above is a cut and
    // not just the end of a short name.
    EXPECT_GT(lit_count(buf, 100 - w, 11, 20, 5), 0);
    // Row 1, under the cursor: all dark on the bar, the box kept lit.
    EXPECT_EQ(lit_count(buf, 1, 19, 3, 3), 0);
    // The same padlock as in row 0, 7 pixels lower and inverted pixel by pixel.
    EXPECT_EQ(region_ascii(buf, 28, 18, 5, 5),
              "#...#\n"
              "#.#.#\n"
              ".....\n"
              "..#..\n"
              ".....\n");
    EXPECT_TRUE(text_at(buf, 127 - w, 18, "KICK", 0));
    EXPECT_EQ(lit_count(buf, 124 - w, 17, 3, 7), 21);
}

TEST_F(LibraryScreen, PopUps) {
    rows(3);
    lib().kind = LibraryKind::Kits;
    lib().mode = LibraryMode::Save;
    // This cursor serves every pop-up below, which is why the widgets are drawn with a 2. Each
    // expected picture is the plain list with the widget drawn on top, and the whole screens are
    // compared, so a stray pixel outside the box fails as well.
    lib().popup_cursor = 2;
    struct Case {
        LibraryPopup popup;
        std::function<void(OledBuffer&)> draw;
    };
    const std::vector<std::string> sorting{"ADD TO POOL", "SORT ABC", "SELECT BANK (ALL)", "SEARCH",
                                           "[ ] SHOW ALL SLOTS"};
    const std::vector<std::string_view> operations{"LOAD TO PATTERN", "COPY TO BANK", "SAVE TO HERE",
                                                   "LOAD TO EMPTY",   "RENAME",       "DELETE",
                                                   "SELECT ALL",      "SELECT UNUSED", "DESELECT ALL",
                                                   "TOGGLE",          "SEND SYSEX"};
    // This grid starts with ALL and the copy grid does not, so cursor 2 marks B here and C there.
    const std::vector<std::string_view> banks{"ALL", "A", "B", "C", "D", "E", "F", "G", "H"};
    const std::vector<std::string_view> copy_banks{"A", "B", "C", "D", "E", "F", "G", "H"};
    for (const Case& c : std::vector<Case>{
             {LibraryPopup::Sorting, [&](OledBuffer& b) { Oled::popup_list(b, 0, "SORTING", sorting, 2); }},
             {LibraryPopup::Operations,
              [&](OledBuffer& b) { Oled::popup_list(b, 40, "KIT OPERATIONS", operations, 2); }},
             {LibraryPopup::SelectBank, [&](OledBuffer& b) { Oled::bank_grid(b, "SELECT BANK", banks, 2); }},
             {LibraryPopup::CopyToBank, [&](OledBuffer& b) { Oled::bank_grid(b, "COPY TO BANK", copy_banks, 2); }},
         }) {
        lib().popup = c.popup;
        // Must come after the pop-up is set, since under_popup() restores whatever was open when
        // it was called.
        OledBuffer want = under_popup();
        c.draw(want);
        EXPECT_EQ(ascii_dump(compose()), ascii_dump(want)) << static_cast<int>(c.popup);
    }

    lib().kind = LibraryKind::Presets;
    lib().tag_filter = {"KICK", "FX"};
    lib().popup = LibraryPopup::Filter;
    std::vector<std::string> filter;
    // The expected lines follow the order of PRESET_TAGS, with an X for the two tags in the
    // filter. The check on the first line pins the format, so the loop cannot quietly build
    // something else.
    for (const std::string_view tag : PRESET_TAGS) {
        const bool on = tag == "KICK" || tag == "FX";
        filter.push_back(std::string("[") + (on ? "X" : " ") + "] " + std::string(tag));
    }
    EXPECT_EQ(filter[0], "[X] KICK");
    // Composed afresh because the kind and the tag filter have changed, and the list behind the
    // pop-up depends on both.
    OledBuffer want = under_popup();
    Oled::popup_list(want, 0, "FILTER", filter, 2);
    EXPECT_EQ(ascii_dump(compose()), ascii_dump(want));

    lib().popup = LibraryPopup::Operations;
    want = under_popup();
    const std::vector<std::string_view> preset_ops{"LOAD TO TRACK", "COPY TO BANK", "SAVE TO HERE", "RENAME",
                                                   "EDIT TAGS",     "DELETE",       "SELECT ALL",   "DESELECT ALL",
                                                   "TOGGLE",        "SEND SYSEX"};
    Oled::popup_list(want, 40, "PRESET OPERATIONS", preset_ops, 2);
    EXPECT_EQ(ascii_dump(compose()), ascii_dump(want));

    for (const auto& [kind, question] : std::vector<std::pair<LibraryKind, std::string>>{
             {LibraryKind::Presets, "THE SLOT HOLDS A PRESET"}, {LibraryKind::Kits, "THE SLOT HOLDS A KIT"}}) {
        lib().kind = kind;
        lib().popup = LibraryPopup::ConfirmOverwrite;
        const OledBuffer buf = compose();
        EXPECT_TRUE(text_centered_at(buf, 64, 25, question, 108));
        EXPECT_TRUE(text_centered_at(buf, 64, 35, "YES: OVERWRITE   NO: BACK", 108));
        // The frame's top line runs from x 9 to 118 and its corner pixel at x 8 stays dark.
        EXPECT_EQ(lit_count(buf, 9, 20, 110, 1), 110);
        EXPECT_EQ(lit_count(buf, 9, 21, 110, 4), 0);  // cleared over the list
        EXPECT_EQ(region_ascii(buf, 8, 20, 1, 1), ".\n");
    }
}

// ---------------------------------------------------------------- MACHINE

class MachineScreen : public test_support::ScreenTest {
protected:
    MachineScreen() { app().screen = Screen::Machine; }

    // The line (0..5) whose mark is set: the mark stands at x 4..6.
    static std::vector<int> marked(const OledBuffer& buf) {
        std::vector<int> lines;
        for (int j = 0; j < 6; ++j) {
            const int y = 23 + 7 * j;
            const int lit = lit_count(buf, 4, y, 3, 3);
            // The left edge of the line, two pixels above the mark, tells whether the cursor bar
            // lies there. On the bar a set mark is 9 dark pixels, elsewhere 9 lit ones. A marked
            // entry outside the window gives an empty result.
            const bool bar = lit_count(buf, 0, y - 2, 1, 1) == 1;
            if ((bar && lit == 0) || (!bar && lit == 9)) lines.push_back(j);
        }
        return lines;
    }
};

TEST_F(MachineScreen, SourceListScrolls) {
    app().track = 4;
    track().machine = Machine::Treska;
    OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 2, "MACHINE  T5", 124, 0));
    EXPECT_TRUE(text_centered_at(buf, 40, 12, "SRC", 30, 0));
    EXPECT_TRUE(text_centered_at(buf, 88, 12, "FLTR", 30, 1));
    EXPECT_EQ(lit_count(buf, 25, 11, 30, 1), 30);
    EXPECT_EQ(lit_count(buf, 73, 11, 30, 1), 30);  // the outlined tab's top
    // The top line starts at x 73 but the column below it is dark, so the tab is not filled like
    // the active one.
    EXPECT_EQ(lit_count(buf, 73, 12, 1, 6), 0);
    EXPECT_TRUE(text_at(buf, 10, 22, "ONESHOT", 0));
    EXPECT_TRUE(text_at(buf, 10, 57, "GRID", 1));
    EXPECT_TRUE(marked(buf).empty());  // TRESKA is below the window

    // Eight machines share six lines, so the window starts at the cursor minus 3, held between 0
    // and 2. Cursor 4 gives 1; cursor 7 would give 4 and is held at 2.
    for (const auto& [cursor, first] : std::vector<std::pair<std::uint64_t, int>>{{3, 0}, {4, 1}, {6, 2}, {7, 2}}) {
        app().machine_cursor = cursor;
        buf = compose();
        SCOPED_TRACE(cursor);
        const int line = static_cast<int>(cursor) - first;
        EXPECT_EQ(lit_count(buf, 0, 21 + 7 * line, 128, 1), 128);
        EXPECT_TRUE(text_at(buf, 10, 22, std::string(std::array<std::string_view, 8>{
                                                          "ONESHOT", "WERP", "STRETCH", "REPITCH", "SLICE", "GRID",
                                                          "MIDI", "TRESKA"}[static_cast<std::size_t>(first)]),
                            cursor == static_cast<std::uint64_t>(first) ? 0 : 1));
    }
    EXPECT_TRUE(text_at(buf, 10, 22 + 7 * 4, "MIDI"));
    EXPECT_TRUE(text_at(buf, 10, 22 + 7 * 5, "TRESKA", 0));
    EXPECT_EQ(marked(buf), std::vector<int>{5});
}

TEST_F(MachineScreen, FilterListAndItsValue) {
    app().machine_tab = 1;
    for (const auto& [values, mach, line] : std::vector<std::tuple<std::size_t, std::int16_t, int>>{
             {72, 3, 0}, {0, 3, 0}, {200, 3, 3}, {200, 9, 5}, {200, -4, 0}}) {
        track().values.assign(values, 0);
        // A list of exactly 72 values ends at index 71, so writing without this guard would run
        // past its end.
        if (values > 72) track().values[72] = mach;
        app().machine_cursor = 1;
        const OledBuffer buf = compose();
        SCOPED_TRACE(testing::Message() << values << " values, MACH " << mach);
        EXPECT_EQ(marked(buf), std::vector<int>{line});
        EXPECT_TRUE(text_at(buf, 10, 22, "MULTI-MODE"));
        EXPECT_TRUE(text_at(buf, 10, 29, "LOWPASS 4", 0));
        EXPECT_TRUE(text_at(buf, 10, 57, "LEGACY"));
        EXPECT_TRUE(text_centered_at(buf, 88, 12, "FLTR", 30, 0));
    }
}

// ---------------------------------------------------------------- QUANTIZE

class QuantizeScreen : public test_support::ScreenTest {
protected:
    QuantizeScreen() { app().screen = Screen::Quantize; }
};

TEST_F(QuantizeScreen, NumbersAndBars) {
    app().track = 9;
    // The bar is v * 22 / 127, rounded and at most 22: 2 gives 0.35 and no pixel, 3 gives 0.52 and
    // one, 64 gives 11. A value of 255 fills the bar but is still printed as 255.
    for (const auto& [v, pixels] : std::vector<std::pair<std::uint8_t, int>>{
             {0, 0}, {1, 0}, {2, 0}, {3, 1}, {64, 11}, {127, 22}, {255, 22}}) {
        app().project.quant.trk[9] = v;
        app().project.quant.ptn = v;
        const OledBuffer buf = compose();
        SCOPED_TRACE(static_cast<int>(v));
        // The track's column is centred at x 16 and the pattern's at x 112; both were given the
        // same value.
        for (const int xc : {16, 112}) {
            // Counts the whole inside of the frame. With the next check, which finds the same
            // number in one unbroken run from the left, this proves that nothing else is lit in
            // there.
            EXPECT_EQ(lit_count(buf, xc - 12, 37, 24, 3), pixels);
            EXPECT_EQ(lit_count(buf, xc - 11, 38, pixels, 1), pixels);
            EXPECT_EQ(lit_count(buf, xc - 12, 36, 24, 1), 24);  // the frame's top
            EXPECT_TRUE(text_centered_at(buf, xc, 44, std::to_string(v), 30, 1, FONT_TALL));
        }
    }
    const OledBuffer buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 64, 2, "QUANTIZE", 124, 0));
    EXPECT_TRUE(text_centered_at(buf, 64, 14, "TRACK 10", 124));
    EXPECT_TRUE(text_centered_at(buf, 64, 23, "TRIG KEYS: TRACK", 124));
    EXPECT_TRUE(text_centered_at(buf, 16, 57, "TRK", 30));
    EXPECT_TRUE(text_centered_at(buf, 112, 57, "PTN", 30));
}

}  // namespace
}  // namespace quill
