// Keys, LEVEL/DATA and trig keys on the library list and its pop-ups, and the
// tables the pop-ups list.
#include <limits>

#include "library_ui/library_fixture.hpp"

namespace quill {
namespace {

using library_testing::LibraryRig;
using library_testing::make_preset;

// Fills slots 0 to 9, so the LOAD list has ten rows and its last cursor position is 9.
void ten_presets(LibraryRig& r) {
    for (std::uint64_t s = 0; s < 10; ++s) r.put_preset(s, make_preset("P" + std::to_string(s)));
}

// The items depend on the kind and mode of the open list and the labels on its state, so a case
// opens the list and sets its filters before calling this.
std::vector<std::string> sort_labels(LibraryRig& r) {
    std::vector<std::string> out;
    for (const SortingItem item : r.app().library_sort_items()) out.push_back(library_sort_item_label(item, r.lib()));
    return out;
}

// A case is a title and a function that drives the rig with keys and checks the list state
// afterwards. Cases store their own presets and count on a folder free of those from other cases;
// the last one expects exactly one file.
const library_testing::RigCase KEY_CASES[] = {
    {"UP and DOWN move by one, by 16 with FUNC, within the list",
     [](LibraryRig& r) {
         ten_presets(r);
         r.open(LibraryKind::Presets, LibraryMode::Load);
         // FUNC asks for 16 rows from row 0; with ten rows the cursor stops at 9.
         r.key(PanelKind::Down, true);
         EXPECT_EQ(r.lib().cursor, 9u);
         r.key(PanelKind::Down);
         EXPECT_EQ(r.lib().cursor, 9u);
         r.key(PanelKind::Up, true);
         EXPECT_EQ(r.lib().cursor, 0u);
         r.key(PanelKind::Down);
         EXPECT_EQ(r.lib().cursor, 1u);
     }},
    {"LEVEL/DATA moves at most 64 rows an event, whatever the count",
     [](LibraryRig& r) {
         // No preset is stored, but the SAVE list has rows for empty slots as well, which gives
         // the cursor room to reach 128.
         r.open(LibraryKind::Presets, LibraryMode::Save);
         r.app().screen = Screen::Library;
         r.app().library_knob(100);
         EXPECT_EQ(r.lib().cursor, 64u);
         // The largest count still moves 64 rows, from 64 to 128, so the step has to be limited
         // before it is added to the cursor.
         r.app().library_knob(std::numeric_limits<std::int32_t>::max());
         EXPECT_EQ(r.lib().cursor, 128u);
         // The smallest 32-bit value has no positive counterpart in that type. It too is cut to 64
         // rows, back from 128 to 64.
         r.app().library_knob(std::numeric_limits<std::int32_t>::min());
         EXPECT_EQ(r.lib().cursor, 64u);
         r.app().library_knob(0);
         EXPECT_EQ(r.lib().cursor, 64u);
     }},
    {"keys on an empty list change nothing",
     [](LibraryRig& r) {
         r.open(LibraryKind::Kits, LibraryMode::Manage);
         for (PanelKind k : {PanelKind::Up, PanelKind::Down, PanelKind::Yes}) r.key(k);
         // RENAME would normally lead to name entry; with no row under the cursor the library
         // screen has to stay.
         r.operation(LibraryOperation::Rename);
         r.operation(LibraryOperation::LoadToEmpty);
         EXPECT_EQ(r.lib().cursor, 0u);
         EXPECT_TRUE(r.lib().selection.empty());
         EXPECT_EQ(r.app().screen, Screen::Library);
     }},
    {"LEFT does nothing in the pool, RIGHT only in MANAGE lists",
     [](LibraryRig& r) {
         r.open(LibraryKind::Pool, LibraryMode::Manage);
         // SORTING has no items for the pool, so LEFT leaves the list as it is.
         r.key(PanelKind::Left);
         EXPECT_EQ(r.lib().popup, LibraryPopup::List);
         r.key(PanelKind::Right);
         EXPECT_EQ(r.lib().popup, LibraryPopup::Operations);
         r.open(LibraryKind::Presets, LibraryMode::Load);
         r.key(PanelKind::Right);
         EXPECT_EQ(r.lib().popup, LibraryPopup::List);
         r.open(LibraryKind::Presets, LibraryMode::Save);
         r.key(PanelKind::Right);
         EXPECT_EQ(r.lib().popup, LibraryPopup::List);
     }},
    {"YES in MANAGE toggles the named row in the selection, never an empty slot",
     [](LibraryRig& r) {
         r.put_preset(1, make_preset("ONE"));
         r.put_preset(3, make_preset("THREE"));
         r.open(LibraryKind::Presets, LibraryMode::Manage);
         // With this set, empty slots become rows too. The rows are rebuilt by the refresh that
         // follows, without which the cursor couldn't be put on slot 0.
         r.lib().show_all_slots = true;
         r.app().refresh_library();
         r.cursor_to_slot(0);
         r.key(PanelKind::Yes);  // an empty slot
         EXPECT_TRUE(r.lib().selection.empty());
         r.cursor_to_slot(3);
         r.key(PanelKind::Yes);
         r.cursor_to_slot(1);
         r.key(PanelKind::Yes);
         // The selection keeps the order of choosing, not of slots: 3 was marked before 1. Another
         // YES on slot 1 takes it out again.
         EXPECT_EQ(r.lib().selection, (std::vector<std::uint64_t>{3, 1}));
         r.key(PanelKind::Yes);
         EXPECT_EQ(r.lib().selection, std::vector<std::uint64_t>{3});
         // A single NO both empties the selection and leaves the list.
         r.key(PanelKind::No);
         EXPECT_TRUE(r.lib().selection.empty());
         EXPECT_EQ(r.app().screen, Screen::PresetKit);
         // Opened with true as the last argument, the list goes back to the main screen on NO, not
         // to PRESET/KIT.
         r.app().open_library(LibraryKind::Presets, LibraryMode::Load, true);
         r.key(PanelKind::No);
         EXPECT_EQ(r.app().screen, Screen::Main);
     }},
    {"SORTING offers the items of the kind and mode, with their labels",
     [](LibraryRig& r) {
         r.open(LibraryKind::Presets, LibraryMode::Load);
         EXPECT_EQ(sort_labels(r), (std::vector<std::string>{"ADD TO PRESET POOL", "SELECT BANK (ALL)", "SORT ABC",
                                                             "FILTER", "SEARCH"}));
         r.open(LibraryKind::Kits, LibraryMode::Manage);
         // The labels show the current state: bank 2 is "C", counting from A as 0, and a search
         // puts its text in brackets. The sort item names the order it would switch to, so a list
         // sorted by name offers "SORT 123". FILTER is missing for kits.
         r.lib().bank_filter = 2;
         r.lib().sort_by_name = true;
         r.lib().search = "BD";
         EXPECT_EQ(sort_labels(r), (std::vector<std::string>{"ADD TO POOL", "SORT 123", "SELECT BANK (C)",
                                                             "SEARCH (BD)"}));
         r.open(LibraryKind::Kits, LibraryMode::Save);
         EXPECT_EQ(sort_labels(r).back(), "[X] SHOW ALL SLOTS");
         r.open(LibraryKind::Pool, LibraryMode::Manage);
         EXPECT_TRUE(sort_labels(r).empty());
     }},
    {"SORTING moves within its items; NO and RIGHT close it; SORT re-sorts",
     [](LibraryRig& r) {
         r.put_preset(0, make_preset("Z"));
         r.put_preset(1, make_preset("A"));
         r.open(LibraryKind::Presets, LibraryMode::Load);
         r.key(PanelKind::Left);
         // Nine steps over five items: the cursor stops at 4 and doesn't wrap round.
         for (int i = 0; i < 9; ++i) r.key(PanelKind::Down);
         EXPECT_EQ(r.lib().popup_cursor, 4u);
         r.key(PanelKind::Right);
         EXPECT_EQ(r.lib().popup, LibraryPopup::List);
         // Choosing SORT closes the pop-up and turns slot order, "Z" then "A", into name order.
         r.sorting(SortingItem::Sort);
         EXPECT_EQ(r.lib().popup, LibraryPopup::List);
         EXPECT_EQ(r.names(), (std::vector<std::string>{"A", "Z"}));
     }},
    {"SELECT BANK starts on the shown bank; position 0 lists all banks; NO goes back to SORTING",
     [](LibraryRig& r) {
         r.put_preset(0, make_preset("A1"));
         // A bank has 256 slots, so slot 512 is the first of bank C.
         r.put_preset(512, make_preset("C1"));
         r.open(LibraryKind::Presets, LibraryMode::Load);
         r.lib().bank_filter = 2;
         r.app().refresh_library();
         EXPECT_EQ(r.names(), std::vector<std::string>{"C1"});
         r.sorting(SortingItem::SelectBank);
         EXPECT_EQ(r.lib().popup, LibraryPopup::SelectBank);
         // Position 0 stands for all banks, so a bank sits one position further down: bank 2 is at
         // 3.
         EXPECT_EQ(r.lib().popup_cursor, 3u);
         r.key(PanelKind::No);
         EXPECT_EQ(r.lib().popup, LibraryPopup::Sorting);
         EXPECT_EQ(r.lib().popup_cursor, 0u);
         // NO went back to the first item of SORTING, so one step down is needed to reach SELECT
         // BANK.
         r.key(PanelKind::Down);
         r.key(PanelKind::Yes);  // SELECT BANK again
         // Two steps more than the three needed, which also shows that LEFT stops at position 0.
         for (int i = 0; i < 5; ++i) r.key(PanelKind::Left);
         r.key(PanelKind::Yes);
         EXPECT_EQ(r.lib().popup, LibraryPopup::List);
         EXPECT_FALSE(r.lib().bank_filter);
         EXPECT_EQ(r.names(), (std::vector<std::string>{"A1", "C1"}));
         r.sorting(SortingItem::SelectBank);
         for (int i = 0; i < 12; ++i) r.key(PanelKind::Right);
         // Eight banks and the entry for all banks make nine positions, 0 to 8.
         EXPECT_EQ(r.lib().popup_cursor, 8u);
     }},
    {"FILTER toggles tags and stays open; its label counts them",
     [](LibraryRig& r) {
         r.put_preset(0, make_preset("K", {"KICK"}));
         r.put_preset(1, make_preset("B", {"BASS"}));
         r.put_preset(2, make_preset("L", {"LEAD"}));
         r.open(LibraryKind::Presets, LibraryMode::Load);
         r.sorting(SortingItem::Filter);
         r.key(PanelKind::Yes);  // KICK
         // BASS is five rows below KICK in the tag list. The pop-up stays open after YES with its
         // cursor in place, so the same number of steps leads back later.
         for (int i = 0; i < 5; ++i) r.key(PanelKind::Down);
         r.key(PanelKind::Yes);  // BASS
         EXPECT_EQ(r.lib().popup, LibraryPopup::Filter);
         // A preset is listed if it has any one of the chosen tags. Having to match both would
         // leave the list empty here, as no preset carries KICK and BASS together.
         EXPECT_EQ(r.names(), (std::vector<std::string>{"K", "B"}));
         EXPECT_EQ(library_sort_item_label(SortingItem::Filter, r.lib()), "FILTER (2)");
         for (int i = 0; i < 5; ++i) r.key(PanelKind::Up);
         r.key(PanelKind::Yes);  // KICK off
         EXPECT_EQ(r.lib().tag_filter, std::vector<std::string>{"BASS"});
         EXPECT_EQ(library_sort_item_label(SortingItem::Filter, r.lib()), "FILTER (1)");
         r.key(PanelKind::No);
         EXPECT_EQ(r.lib().popup, LibraryPopup::List);
     }},
    {"SEARCH goes through name entry; an empty name clears it; FUNC + NO clears it too",
     [](LibraryRig& r) {
         r.put_preset(0, make_preset("KICK"));
         r.put_preset(1, make_preset("SNARE"));
         r.open(LibraryKind::Presets, LibraryMode::Load);
         r.lib().search = "OLD";
         r.sorting(SortingItem::Search);
         EXPECT_EQ(r.app().screen, Screen::Naming);
         EXPECT_EQ(r.app().name_target, NameTarget{name_target::Search{}});
         // Name entry starts with the current search text, so it can be edited instead of typed
         // again.
         EXPECT_EQ(r.app().name_buffer.chars, (std::vector<char32_t>{'O', 'L', 'D'}));
         // Leaving without confirming keeps the old search and sets the name target back to its
         // resting value, so a later name entry isn't taken for a search.
         r.app().leave_library_naming();
         EXPECT_EQ(r.app().screen, Screen::Library);
         EXPECT_EQ(r.lib().search, "OLD");
         EXPECT_EQ(r.app().name_target, NameTarget{name_target::SampleName{}});

         r.sorting(SortingItem::Search);
         // Spaces around the text are dropped and case is ignored in the match, so "  sna " is
         // stored as "sna" and finds "SNARE".
         r.confirm("  sna ");
         EXPECT_EQ(r.lib().search, "sna");
         EXPECT_EQ(r.names(), std::vector<std::string>{"SNARE"});
         EXPECT_EQ(r.app().screen, Screen::Library);
         r.sorting(SortingItem::Search);
         // Only spaces: nothing is left after trimming, which counts as an empty search and lists
         // both presets again.
         r.confirm("   ");
         EXPECT_EQ(r.lib().search, "");
         EXPECT_EQ(r.names().size(), 2u);

         // Setting the field directly doesn't rebuild the rows, so the refresh must follow.
         r.lib().search = "KI";
         r.app().refresh_library();
         // With FUNC held, NO drops the search and stays in the list, where NO alone would leave
         // it.
         r.key(PanelKind::No, true);
         EXPECT_EQ(r.status(), "Search cleared");
         EXPECT_EQ(r.names().size(), 2u);
         EXPECT_EQ(r.app().screen, Screen::Library);
     }},
    {"OPERATIONS lists the codes of the kind; NO and LEFT close it",
     [](LibraryRig& r) {
         std::vector<std::string> labels;
         // The label is asked for with the kind, because one operation can read differently:
         // LoadTo is "LOAD TO PATTERN" for kits and "LOAD TO TRACK" for the pool.
         for (const auto op : library_operations(LibraryKind::Kits))
             labels.emplace_back(library_operation_label(op, LibraryKind::Kits));
         EXPECT_EQ(labels, (std::vector<std::string>{"LOAD TO PATTERN", "COPY TO BANK", "SAVE TO HERE",
                                                     "LOAD TO EMPTY", "RENAME", "DELETE", "SELECT ALL",
                                                     "SELECT UNUSED", "DESELECT ALL", "TOGGLE", "SEND SYSEX"}));
         EXPECT_EQ(library_operations(LibraryKind::Presets).size(), 10u);
         EXPECT_EQ(library_operations(LibraryKind::Pool).size(), 7u);
         EXPECT_EQ(library_operation_label(LibraryOperation::LoadTo, LibraryKind::Pool), "LOAD TO TRACK");
         r.open(LibraryKind::Pool, LibraryMode::Manage);
         r.key(PanelKind::Right);
         // The pool has seven operations, so twenty steps end at position 6.
         for (int i = 0; i < 20; ++i) r.key(PanelKind::Down);
         EXPECT_EQ(r.lib().popup_cursor, 6u);
         // RIGHT opened this pop-up and doesn't close it; LEFT does. SORTING is the mirror image,
         // opened by LEFT and closed by RIGHT.
         r.key(PanelKind::Right);
         EXPECT_EQ(r.lib().popup, LibraryPopup::Operations);
         r.key(PanelKind::Left);
         EXPECT_EQ(r.lib().popup, LibraryPopup::List);
     }},
    {"trig keys choose the bank in SELECT BANK and the target in COPY TO BANK",
     [](LibraryRig& r) {
         r.put_preset(0, make_preset("A1"));
         r.put_preset(3 * 256, make_preset("D1"));
         r.open(LibraryKind::Presets, LibraryMode::Manage);
         r.lib().popup = LibraryPopup::SelectBank;
         // The argument counts from 0, so 3 is key 4. Banks start at argument 8: 11 - 8 = 3 is
         // bank D, and 7, just before them, stands for all banks.
         r.app().library_trig_key(3);  // keys 1-7 do nothing
         EXPECT_EQ(r.lib().popup, LibraryPopup::SelectBank);
         r.app().library_trig_key(11);  // key 12: bank D
         EXPECT_EQ(r.lib().bank_filter, std::optional<std::uint8_t>(3));
         EXPECT_EQ(r.names(), std::vector<std::string>{"D1"});
         r.lib().popup = LibraryPopup::SelectBank;
         r.app().library_trig_key(7);  // key 8: all banks
         EXPECT_FALSE(r.lib().bank_filter);
         EXPECT_EQ(r.lib().popup, LibraryPopup::List);

         // Nothing is selected, so the copy takes the row under the cursor, here slot 0.
         r.lib().cursor = 0;
         r.operation(LibraryOperation::CopyToBank);
         EXPECT_EQ(r.lib().popup, LibraryPopup::CopyToBank);
         // "All banks" is no target for a copy, so key 8 does nothing in this pop-up and leaves it
         // open.
         r.app().library_trig_key(7);
         EXPECT_EQ(r.lib().popup, LibraryPopup::CopyToBank);
         // 9 - 8 = 1 is bank B. The preset keeps its place within the bank, going from slot 0 to
         // slot 256, and the two files must hold the same text.
         r.app().library_trig_key(9);  // key 10: bank B
         EXPECT_EQ(r.status(), "1 copied to bank B");
         EXPECT_EQ(LibraryRig::read_text(preset_slot_path(presets_dir(), 256)),
                   LibraryRig::read_text(preset_slot_path(presets_dir(), 0)));
     }},
    {"COPY TO BANK needs something to copy; its pop-up moves over eight banks",
     [](LibraryRig& r) {
         r.put_preset(0, make_preset("A1"));
         r.open(LibraryKind::Presets, LibraryMode::Manage);
         r.lib().show_all_slots = true;
         r.app().refresh_library();
         // With no selection and an empty slot under the cursor there is nothing to copy, so a
         // message appears and the pop-up stays shut.
         r.lib().cursor = 1;  // an empty slot
         r.operation(LibraryOperation::CopyToBank);
         EXPECT_EQ(r.status(), "Select a preset or a kit first");
         EXPECT_EQ(r.lib().popup, LibraryPopup::List);
         r.lib().cursor = 0;
         r.operation(LibraryOperation::CopyToBank);
         for (int i = 0; i < 10; ++i) r.key(PanelKind::Down);
         // This pop-up has no entry for all banks, so it ends at 7, one earlier than SELECT BANK.
         EXPECT_EQ(r.lib().popup_cursor, 7u);
         r.key(PanelKind::No);
         EXPECT_EQ(r.lib().popup, LibraryPopup::List);
         // NO closed the pop-up without copying: the one stored preset is still the only file.
         EXPECT_EQ(LibraryRig::files_in(presets_dir()), 1u);
     }},
};

TEST(LibraryKeys, Cases) { library_testing::run_cases(KEY_CASES); }

}  // namespace
}  // namespace quill
