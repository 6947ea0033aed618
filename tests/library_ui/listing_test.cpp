// The PRESET/KIT menu and the library list: which rows a kind and mode show,
// with the filters, the sort order and SHOW ALL SLOTS.
#include <limits>

#include "library_ui/library_fixture.hpp"

namespace quill {
namespace {

using library_testing::LibraryRig;
using library_testing::make_preset;

// Slot 1 holds a file that does not parse. It can be neither offered as free, since saving there
// would write over it, nor shown as a preset, so each count below is one short of what the slots
// alone would give.
TEST(LibraryListing, SaveListsFreeAndReadableSlotsButNeverAnUnreadableOne) {
    LibraryRig r;
    r.put_preset(0, make_preset("KICK"));
    r.put_preset(2, make_preset("BASS"));
    LibraryRig::put_text(presets_dir(), "A002.json", "{ not a preset");

    // The menu cursor is set by hand and YES opens the entry under it; entry 1 opens the preset
    // list in SAVE mode, which turns SHOW ALL SLOTS on.
    r.app().preset_kit_cursor = 1;  // PRESET SAVE
    r.app().preset_kit_key(PanelKind::Yes);
    EXPECT_EQ(r.app().screen, Screen::Library);
    EXPECT_TRUE(r.lib().show_all_slots);
    // 2048 slots less the unreadable one. Row index and slot number part from there on: row 1 is
    // slot 2, row 2 is slot 3.
    ASSERT_EQ(r.lib().rows.size(), 2047u);
    EXPECT_EQ(r.lib().rows[0], (LibraryRow{"", "KICK", 0, false}));
    EXPECT_EQ(r.lib().rows[1], (LibraryRow{"", "BASS", 2, false}));  // slot 1 left out
    EXPECT_EQ(r.lib().rows[2], (LibraryRow{"", std::nullopt, 3, false}));

    // In SAVE mode, switching SHOW ALL SLOTS off hides the used slots and leaves the free ones:
    // 2048 - 2 presets - 1 unreadable = 2045, starting at slot 3.
    r.sorting(SortingItem::ShowAllSlots);
    EXPECT_EQ(r.lib().popup, LibraryPopup::Sorting);  // stays open
    ASSERT_EQ(r.lib().rows.size(), 2045u);
    EXPECT_EQ(r.slots().front(), 3u);
    EXPECT_EQ(r.named_rows(), 0u);

    // Not offered by a bank filter either.
    r.lib().bank_filter = 0;
    // The filter fields are plain state, so a test that sets them must refresh to rebuild the
    // rows. Bank A has 256 slots, less the three with files: 253.
    r.app().refresh_library();
    EXPECT_EQ(r.lib().rows.size(), 253u);
}

// Each entry runs on a fresh LibraryRig, so no files, filters or cursor carry over from one case
// to the next.
const library_testing::RigCase LISTING_CASES[] = {
    {"reopening keeps the filters of the kind; the mode sets SHOW ALL SLOTS; kits clear them",
     [](LibraryRig& r) {
         r.put_preset(0, make_preset("KICK", {"KICK"}));
         r.open(LibraryKind::Presets, LibraryMode::Manage);
         // The filters are set without a refresh: only their survival across open() matters here,
         // not the rows they would give.
         r.lib().bank_filter = 1;
         r.lib().tag_filter = {"KICK"};
         r.lib().search = "K";
         r.lib().show_all_slots = true;
         r.open(LibraryKind::Presets, LibraryMode::Load);
         EXPECT_EQ(r.lib().bank_filter, std::optional<std::uint8_t>(1));
         EXPECT_EQ(r.lib().tag_filter, std::vector<std::string>{"KICK"});
         EXPECT_EQ(r.lib().search, "K");
         EXPECT_FALSE(r.lib().show_all_slots);
         r.open(LibraryKind::Presets, LibraryMode::Save);
         EXPECT_TRUE(r.lib().show_all_slots);
         // The kind changes from presets to kits here, and with it the bank, tag and search
         // filters are dropped.
         r.open(LibraryKind::Kits, LibraryMode::Save);
         EXPECT_FALSE(r.lib().bank_filter);
         EXPECT_TRUE(r.lib().tag_filter.empty());
         EXPECT_TRUE(r.lib().search.empty());
     }},
    {"MANAGE with SHOW ALL SLOTS and a search that matches nothing lists only the free slots",
     [](LibraryRig& r) {
         r.put_preset(0, make_preset("KICK"));
         r.put_preset(5, make_preset("SNARE"));
         r.open(LibraryKind::Presets, LibraryMode::Manage);
         EXPECT_EQ(r.names(), (std::vector<std::string>{"KICK", "SNARE"}));
         r.lib().show_all_slots = true;
         r.lib().search = "ZZZ";
         r.app().refresh_library();
         // The two presets that fail the search are left out altogether and do not turn into free
         // rows: 2048 - 2 = 2046.
         EXPECT_EQ(r.lib().rows.size(), 2046u);
         EXPECT_EQ(r.named_rows(), 0u);
     }},
    {"sorted with SHOW ALL SLOTS: names byte-wise, then the free slots in slot order",
     [](LibraryRig& r) {
         // Slots are given out of name order, and one name is used twice, so that slot order, byte
         // order and the tie between equal names each show in the result.
         r.put_preset(5, make_preset("b"));
         r.put_preset(9, make_preset("B"));
         r.put_preset(2, make_preset("a"));
         r.put_preset(7, make_preset("a"));
         // Set before the list is opened: open() has to keep the sort order and apply it.
         r.lib().sort_by_name = true;
         r.open(LibraryKind::Presets, LibraryMode::Save);
         const auto s = r.slots();
         ASSERT_EQ(s.size(), 2048u);
         // "B" (slot 9) sorts before "a" because upper case letters have lower byte values; the
         // two "a" follow in slot order, 2 then 7, then "b" in slot 5. The free slots start after
         // them: 0, 1, then 3, as 2 is used.
         EXPECT_EQ(std::vector<std::uint64_t>(s.begin(), s.begin() + 7),
                   (std::vector<std::uint64_t>{9, 2, 7, 5, 0, 1, 3}));
     }},
    {"search ignores letter case both ways",
     [](LibraryRig& r) {
         r.put_preset(0, make_preset("KICK HARD"));
         r.put_preset(1, make_preset("snare"));
         // The name starts with a letter outside ASCII, so folding only A to Z would not let
         // "üBER" find it.
         r.put_preset(2, make_preset("Überbass"));
         r.lib().search = "kick";
         r.open(LibraryKind::Presets, LibraryMode::Load);
         EXPECT_EQ(r.names(), std::vector<std::string>{"KICK HARD"});
         r.lib().search = "SNA";
         r.app().refresh_library();
         EXPECT_EQ(r.names(), std::vector<std::string>{"snare"});
         r.lib().search = "üBER";
         r.app().refresh_library();
         EXPECT_EQ(r.names(), std::vector<std::string>{"Überbass"});
     }},
    {"the tag filter keeps presets with a tag of it and is ignored for kits and the pool",
     [](LibraryRig& r) {
         r.put_preset(0, make_preset("KICK", {"KICK", "PERC"}));
         r.put_preset(1, make_preset("LEAD", {"LEAD"}));
         r.put_preset(2, make_preset("kick", {"kick"}));
         r.put_kit(0, "KIT ONE");
         r.app().project.pool[3] = make_preset("POOLED");
         r.open(LibraryKind::Presets, LibraryMode::Load);
         // One shared tag is enough: KICK has PERC but not BASS. The filter is set after each
         // open() in this case because a change of kind clears it.
         r.lib().tag_filter = {"BASS", "PERC"};
         r.app().refresh_library();
         EXPECT_EQ(r.names(), std::vector<std::string>{"KICK"});
         EXPECT_EQ(r.lib().rows[0].tags_text, "KICK PERC");
         r.open(LibraryKind::Kits, LibraryMode::Load);
         r.lib().tag_filter = {"BASS"};
         r.app().refresh_library();
         EXPECT_EQ(r.names(), std::vector<std::string>{"KIT ONE"});
         r.open(LibraryKind::Pool, LibraryMode::Manage);
         r.lib().tag_filter = {"BASS"};
         r.app().refresh_library();
         // The pool shows all its 128 entries even though POOLED has no BASS tag, which proves
         // that the filter is not applied there.
         EXPECT_EQ(r.lib().rows.size(), 128u);
         EXPECT_EQ(r.named_rows(), 1u);
     }},
    {"the cursor follows its slot, keeps its index when the slot went, and is clamped",
     [](LibraryRig& r) {
         for (std::uint64_t s : {0, 1, 2, 3}) r.put_preset(s, make_preset("P" + std::to_string(s)));
         r.open(LibraryKind::Presets, LibraryMode::Manage);
         // The rows are P0 to P3, so index 2 is P2. Each removal below takes away a different row
         // to reach one of the three cursor rules.
         r.lib().cursor = 2;
         std::filesystem::remove(preset_slot_path(presets_dir(), 0));
         r.app().refresh_library();
         // With slot 0 gone the rows are 1, 2, 3: the cursor moves from index 2 to 1 to stay on
         // slot 2.
         EXPECT_EQ(r.lib().cursor, 1u);  // still on P2
         std::filesystem::remove(preset_slot_path(presets_dir(), 2));
         r.app().refresh_library();
         EXPECT_EQ(r.lib().cursor, 1u);  // same index: P3
         EXPECT_EQ(r.lib().rows[1].slot, 3u);
         std::filesystem::remove(preset_slot_path(presets_dir(), 3));
         r.app().refresh_library();
         // Only P1 is left, so index 1 would lie past the end of the list.
         EXPECT_EQ(r.lib().cursor, 0u);  // clamped
     }},
    {"a selected slot hidden by the search stays selected; one whose file went leaves",
     [](LibraryRig& r) {
         r.put_preset(0, make_preset("KICK"));
         r.put_preset(1, make_preset("SNARE"));
         r.open(LibraryKind::Presets, LibraryMode::Manage);
         // The order is 1 before 0 on purpose: a refresh must keep the order of the selection and
         // not sort it.
         r.lib().selection = {1, 0};
         r.lib().search = "KICK";
         r.app().refresh_library();
         EXPECT_EQ(r.lib().selection, (std::vector<std::uint64_t>{1, 0}));
         // A missing file is what ends a selection; being filtered out of the rows, as slot 1
         // already is, does not.
         std::filesystem::remove(preset_slot_path(presets_dir(), 1));
         r.app().refresh_library();
         EXPECT_EQ(r.lib().selection, std::vector<std::uint64_t>{0});
     }},
    {"PRESET POOL lists all 128 entries, empty ones without a name",
     [](LibraryRig& r) {
         r.app().project.pool[4] = make_preset("FOUR", {"BASS"});
         // Cleared first, so that the empty status at the end shows that opening the pool reports
         // nothing.
         r.app().status_message.reset();
         r.app().preset_kit_cursor = 3;
         r.app().preset_kit_key(PanelKind::Yes);
         EXPECT_EQ(r.lib().kind, LibraryKind::Pool);
         EXPECT_EQ(r.lib().mode, LibraryMode::Manage);
         ASSERT_EQ(r.lib().rows.size(), 128u);
         EXPECT_EQ(r.lib().rows[4], (LibraryRow{"BASS", "FOUR", 4, false}));
         EXPECT_EQ(r.lib().rows[5], (LibraryRow{"", std::nullopt, 5, false}));
         EXPECT_EQ(r.status(), "");
     }},
    {"an empty folder gives an empty list and says how to fill it",
     [](LibraryRig& r) {
         r.open(LibraryKind::Kits, LibraryMode::Load);
         EXPECT_TRUE(r.lib().rows.empty());
         EXPECT_EQ(r.status(), "The +Rivur has no kits yet: save one with (KIT) SAVE");
         r.open(LibraryKind::Presets, LibraryMode::Manage);
         EXPECT_EQ(r.status(), "The +Rivur has no presets yet: save one with (PRESET) SAVE");
         // Without rows there is no cursor row to fall back on, so callers must expect both an
         // empty cursor row and an empty selection.
         EXPECT_FALSE(r.app().library_cursor_row());
         EXPECT_TRUE(r.app().library_selection().empty());
     }},
    {"two names of one slot give one row; files of other names are not slots",
     [](LibraryRig& r) {
         r.put_preset(0, make_preset("KICK"));
         // A copy of a readable preset, so it could not be passed over for its content: only the
         // handling of its name keeps a second row out of the list.
         LibraryRig::put_text(presets_dir(), "A+01.json", LibraryRig::read_text(preset_slot_path(presets_dir(), 0)));
         LibraryRig::put_text(presets_dir(), "a003.json", "{}");
         LibraryRig::put_text(presets_dir(), "A003.json.bak", "{}");
         r.open(LibraryKind::Presets, LibraryMode::Load);
         EXPECT_EQ(r.slots(), std::vector<std::uint64_t>{0});
     }},
    {"kits list their slots and protection; the bank filter keeps one bank",
     [](LibraryRig& r) {
         r.put_kit(0, "ONE");
         // Kit banks hold 128 slots, not the 256 of preset banks: 129 = 128 + 1 is the second slot
         // of bank B, hence the label B002 below.
         r.put_kit(129, "TWO", true);
         r.open(LibraryKind::Kits, LibraryMode::Manage);
         ASSERT_EQ(r.lib().rows.size(), 2u);
         EXPECT_EQ(r.lib().rows[1], (LibraryRow{"", "TWO", 129, true}));
         r.lib().bank_filter = 1;
         r.app().refresh_library();
         EXPECT_EQ(r.slots(), std::vector<std::uint64_t>{129});
         EXPECT_EQ(library_row_label(LibraryKind::Kits, 129), "B002");
     }},
};

TEST(LibraryListing, Cases) { library_testing::run_cases(LISTING_CASES); }

// The menu handlers are called directly and the cursor is set by hand, so the test can start from
// positions that the menu's own keys would not reach.
TEST(LibraryListing, PresetKitMenuMovesOpensAndLeaves) {
    LibraryRig r;
    App& app = r.app();
    app.screen = Screen::PresetKit;
    app.preset_kit_cursor = 0;
    // The cursor stops at both ends and does not wrap: UP on the first entry stays there, and a
    // knob turn of 100 ends on the last one, 6.
    app.preset_kit_key(PanelKind::Up);
    EXPECT_EQ(app.preset_kit_cursor, 0u);
    app.preset_kit_knob(100);
    EXPECT_EQ(app.preset_kit_cursor, 6u);
    app.preset_kit_knob(-2);
    EXPECT_EQ(app.preset_kit_cursor, 4u);
    // The lowest 32-bit value has no positive counterpart, so code that negated the step to get
    // its size would overflow.
    app.preset_kit_knob(std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(app.preset_kit_cursor, 0u);
    app.preset_kit_key(PanelKind::Left);  // not a key of this menu
    EXPECT_EQ(app.screen, Screen::PresetKit);

    // The slice menu left the shared cursor beyond the last entry.
    app.preset_kit_cursor = 11;
    // A cursor beyond the end counts as the last entry: 11 becomes 6, which opens the kits in
    // MANAGE mode.
    app.preset_kit_key(PanelKind::Yes);
    EXPECT_EQ(r.lib().kind, LibraryKind::Kits);
    EXPECT_EQ(r.lib().mode, LibraryMode::Manage);
    EXPECT_FALSE(r.lib().back_to_main);
    app.preset_kit_cursor = 11;
    app.preset_kit_key(PanelKind::Up);
    // The clamp comes before the move: 11 becomes 6, then UP gives 5. Moving first would give 10
    // and end on 6.
    EXPECT_EQ(app.preset_kit_cursor, 5u);
    app.preset_kit_key(PanelKind::No);
    EXPECT_EQ(app.screen, Screen::Main);
}

}  // namespace
}  // namespace quill
