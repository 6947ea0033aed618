// The settings table and the row builders of the SETTINGS menus, as pure
// functions.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ui/settings_menu/setting_table.hpp"
#include "ui/samples/samples.hpp"
#include "ui/settings_menu/settings_menu.hpp"

namespace quill {
namespace {

// Reduces rows to their labels, so that a whole list can be compared in one assertion. The other
// row fields go unchecked wherever this is used.
std::vector<std::string> labels_of(const std::vector<MenuRow>& rows) {
    std::vector<std::string> out;
    for (const MenuRow& r : rows) out.push_back(r.label);
    return out;
}

// A setting's id is also its index in SETTING_DEFS: the loop below looks up the label by id and
// the key by position, and both must belong to the same setting. Inserting a setting in the middle
// therefore shifts the later ids, which the other tests here write as plain numbers.
TEST(SettingTable, HoldsTheFortyOneSettingsInIdOrder) {
    ASSERT_EQ(SETTING_DEFS.size(), 41u);
    struct Spot {
        std::uint8_t id;
        const char* label;
        const char* key;
    };
    const Spot spots[] = {{0, "CLOCK RECEIVE", "clock_recv"},   {7, "OUT PORT FUNC", "out_port"},
                          {13, "ENCODER DEST", "encoder_dest"}, {18, "PC MIDI IN", "midi_in"},
                          {26, "USB OUT", "usb_out"},           {31, "PC USB OUT", "usb_dev_out"},
                          {35, "U/D KEY MODE", "ud_kb_oct"},    {40, "TRK SELECT", "trk_select"}};
    for (const Spot& s : spots) {
        EXPECT_EQ(setting_label(s.id, 0), s.label);
        EXPECT_EQ(SETTING_DEFS[s.id].key, s.key);
    }
    // The second argument is a zero-based track while the label counts from 1, so 15 gives TRACK
    // 16.
    EXPECT_EQ(setting_label(20, 0), "TRACK 1 CHANNEL");
    EXPECT_EQ(setting_label(20, 15), "TRACK 16 CHANNEL");
    // 41 is one past the last id and must give an empty label.
    EXPECT_EQ(setting_label(41, 0), "");

    // Every settings.json key but the masks and usb_config (set on their own
    // pages) and the USB OUT tracks (set by trig keys) has a row, once.
    std::vector<std::string> keys;
    for (const SettingDef& d : SETTING_DEFS) keys.emplace_back(d.key);
    // adjacent_find only sees equal neighbours, so the keys must be sorted first for a duplicate
    // to show up.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

TEST(SettingTable, ValuePagesListTheirRowsInOrder) {
    // Packs each row into one number, id * 100 + param, so 2015 is setting 20 for track index 15.
    // The result of settings_menu_rows is dereferenced without a test, so pass only menus that
    // have a value page.
    const auto ids = [](std::uint8_t menu) {
        std::vector<int> out;
        const auto rows = settings_menu_rows(MenuPos{menu});
        for (const SettingRow& r : *rows) out.push_back(r.id * 100 + r.param);
        return out;
    };
    EXPECT_EQ(ids(9), (std::vector<int>{0, 100, 200, 300, 400, 500}));
    // Rows follow the page's own order and not the ids: 18 and 19 come before 6 to 17.
    EXPECT_EQ(ids(10), (std::vector<int>{1800, 1900, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1500, 1600,
                                         1700}));
    const std::vector<int> channels = ids(11);
    // One row per track for setting 20 makes 16, and four further settings bring the page to 20.
    ASSERT_EQ(channels.size(), 20u);
    EXPECT_EQ(channels[15], 2015);  // TRACK 16 CHANNEL is the 16th row
    EXPECT_EQ(channels[16], 2100);  // FX CONTROL CH the 17th
    EXPECT_EQ(ids(18), (std::vector<int>{3200, 3300, 3400, 3500, 3600, 3700, 3800, 3900, 4000}));
    // These menus have no value rows, which is reported as an empty result and not as an empty
    // list.
    for (std::uint8_t menu : {0, 2, 15, 16, 21, 22}) EXPECT_FALSE(settings_menu_rows(MenuPos{menu})) << int(menu);
}

// Each case puts a setting into a start state, checks its text, steps it once and checks the text
// again. Going through the text covers both the stepping rule and the wording of the value.
TEST(SettingTable, ValueTextsAndStepsAtTheirEdges) {
    struct Case {
        std::uint8_t id;
        std::uint8_t param;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*start)(Settings&);
        int direction;
        const char* before;
        const char* after;
    };
    // Stepping differs by setting. LED stops at its ends: 9 is out of range and shows "?", and one
    // down is 8, which is still too high and ends at MAX. ENCODER DEST goes from EXT to INT+EXT in
    // either direction. USB OUT steps up in the order MAIN, track pair, EXT, OFF, stored as 0, 3,
    // 1, 2, so the stored number is not the position in the cycle. Its tracks are stored from
    // zero: 2 and 15 read T3 and T16.
    const Case cases[] = {
        {7, 0, [](Settings& s) { s.out_port = 7; }, +1, "?", "DIN 48"},  // (7 + 1) wrapped over 3
        {13, 0, [](Settings& s) { s.encoder_dest = 2; }, -1, "EXT", "INT+EXT"},
        {13, 0, [](Settings& s) { s.encoder_dest = 2; }, +1, "EXT", "INT+EXT"},
        {13, 0, [](Settings& s) { s.encoder_dest = 1; }, +1, "INT+EXT", "INT"},
        {40, 0, [](Settings& s) { s.trk_select = 0; }, -1, "NORMAL", "INVERTED"},
        {32, 0, [](Settings& s) { s.led = 2; }, +1, "MAX", "MAX"},
        {32, 0, [](Settings& s) { s.led = 9; }, -1, "?", "MAX"},
        {20, 3, [](Settings& s) { s.track_ch[3] = 1; }, -1, "1", "OFF"},
        {23, 0, [](Settings& s) { s.prg_in_ch = 16; }, +1, "16", "16"},
        {24, 0, [](Settings& s) { s.prg_out_ch = 1; }, -1, "1", "AUTO"},
        {28, 0, [](Settings& s) { s.usb_to_main_db = 0; }, -1, "+0", "+0"},
        {26, 0, [](Settings& s) { s.usb_out = 0; s.usb_out_l = 2; s.usb_out_r = 15; }, +1, "MAIN", "L:T3/R:T16"},
        {26, 0, [](Settings& s) { s.usb_out = 3; }, +1, "L:T1/R:T1", "EXT"},
        {26, 0, [](Settings& s) { s.usb_out = 1; }, +1, "EXT", "OFF"},
        {26, 0, [](Settings& s) { s.usb_out = 2; }, +1, "OFF", "MAIN"},
        {26, 0, [](Settings& s) { s.usb_out = 0; }, -1, "MAIN", "OFF"},
        {26, 0, [](Settings& s) { s.usb_out = 9; }, +1, "?", "L:T1/R:T1"},
        {35, 0, [](Settings& s) { s.ud_kb_oct = true; }, +1, "KB OCT", "NAV"},
        {39, 0, [](Settings& s) { s.param_all_steps = false; }, -1, "TRIGS", "ALL"},
        {18, 0, [](Settings& s) { s.midi_in = "stra\u00dfe 1"; }, +1, "STRASSE 1", "NONE"},  // no ports listed
    };
    for (const Case& c : cases) {
        // A fresh menu for each case keeps one case's change from reaching the next.
        SettingsMenu menu;
        c.start(menu.settings);
        EXPECT_EQ(setting_value(menu, c.id, c.param).text, c.before) << int(c.id);
        change_setting(menu, c.id, c.param, c.direction);
        EXPECT_EQ(setting_value(menu, c.id, c.param).text, c.after) << int(c.id);
    }
    SettingsMenu menu;
    EXPECT_EQ(setting_value(menu, 0, 0), MenuValue::check(false));
    // An on/off setting flips in either direction, so a step of -1 from off switches it on.
    change_setting(menu, 0, 0, -1);
    EXPECT_EQ(setting_value(menu, 0, 0), MenuValue::check(true));
    change_setting(menu, 20, 16, +1);  // no such track: nothing
    change_setting(menu, 41, 0, +1);
    // Compares all track channels with the defaults, so a write that landed on a neighbouring
    // track would show as well.
    EXPECT_EQ(menu.settings.track_ch, default_track_channels());
}

// The names form a ring with the empty name, meaning none, between the last entry and the first. A
// name that is not in the list steps as if it were none: up gives the first entry, down the last.
TEST(SettingTable, DeviceNamesCycleThroughNoneAndTheList) {
    const std::vector<std::string> ab{"A", "B"};
    EXPECT_EQ(cycle_device_name(ab, "", -1), "B");
    EXPECT_EQ(cycle_device_name(ab, "B", +1), "");
    EXPECT_EQ(cycle_device_name(ab, "A", +1), "B");
    EXPECT_EQ(cycle_device_name(ab, "gone", +1), "A");
    EXPECT_EQ(cycle_device_name(ab, "gone", -1), "B");
    // Had "a" matched "A", the step would have gone on to "B".
    EXPECT_EQ(cycle_device_name(ab, "a", +1), "A");  // exact comparison
    // With an empty list, none is the only position left, so a stored name is dropped by one step.
    EXPECT_EQ(cycle_device_name({}, "A", +1), "");
    // Zero is replaced by the word passed in; other numbers are printed as they are.
    EXPECT_EQ(number_label(0, "OFF"), "OFF");
    EXPECT_EQ(number_label(16, "AUTO"), "16");
}

TEST(MenuRows, LabelsAndChecks) {
    std::vector<MenuRow> rows;
    menu_rows_from_labels(std::vector<std::string>{}, rows);
    EXPECT_TRUE(rows.empty());
    menu_rows_from_labels(std::vector<std::string>{"SAVE TO", "INIT NEW"}, rows);
    EXPECT_EQ(rows, (std::vector<MenuRow>{{"", "SAVE TO", MenuValue::none()}, {"", "INIT NEW", MenuValue::none()}}));

    const std::array<bool, 2> flags{true, false};
    EXPECT_EQ(menu_rows_with_checks(std::vector<std::string>{"PROJ+PST+KIT", "SAMPLES"}, flags),
              (std::vector<MenuRow>{{"", "PROJ+PST+KIT", MenuValue::check(true)},
                                    {"", "SAMPLES", MenuValue::check(false)}}));
    // Three labels with two flags give two rows: the list ends with the flags instead of reading
    // past them.
    EXPECT_EQ(menu_rows_with_checks(std::vector<std::string>{"A", "B", "C"}, flags).size(), 2u);
    EXPECT_EQ(labels_of(usb_config_rows(1)), (std::vector<std::string>{"TUNNELCAST", "USB MIDI", "USB AUDIO/MIDI"}));
    // The argument is the zero-based row that carries the check, here USB MIDI.
    EXPECT_EQ(usb_config_rows(1)[1].value, MenuValue::check(true));
    EXPECT_EQ(usb_config_rows(1)[2].value, MenuValue::check(false));
}

// Slot, song and pattern indexes are zero-based in the data and one-based in the labels. Names are
// stored as typed and put in capitals only for display.
TEST(MenuRows, SlotListsSongsAndPatterns) {
    std::vector<SlotSummary> slots(128);
    slots[2] = {"beats", false};
    slots[11] = {"live set", true};
    // The manage list keeps a row for each slot, empty ones included, so row and slot index agree.
    // The current slot, index 2, gets ">" and the others a space, which keeps the columns aligned.
    const std::vector<MenuRow> manage = slot_list_rows(slots, SLOT_LIST_MANAGE, 2);
    ASSERT_EQ(manage.size(), 128u);
    EXPECT_EQ(manage[0].label, " 001 ----");
    EXPECT_EQ(manage[2].label, ">003 BEATS");
    EXPECT_EQ(manage[11].label, " 012 *LIVE SET");
    EXPECT_EQ(manage[127].label, " 128 ----");
    // The load list leaves out empty slots, so a row number is no longer a slot index: row 1 here
    // is slot index 11. CREATE NEW closes the list and remains when there is nothing to load.
    EXPECT_EQ(labels_of(slot_list_rows(slots, SLOT_LIST_LOAD, std::nullopt)),
              (std::vector<std::string>{" 003 BEATS", " 012 *LIVE SET", "CREATE NEW"}));
    EXPECT_EQ(labels_of(slot_list_rows(std::vector<SlotSummary>(128), SLOT_LIST_LOAD, std::nullopt)),
              std::vector<std::string>{"CREATE NEW"});

    std::vector<Song> songs(4);
    songs[3].name = "chorus";
    // An unnamed song is shown as SONG with its one-based number.
    EXPECT_EQ(labels_of(file_song_rows(songs)), (std::vector<std::string>{"S01 SONG 1", "S02 SONG 2", "S03 SONG 3", "S04 CHORUS"}));

    Project p = Project::create();
    // Gives the stored copy of pattern 0 a different name, to prove that the row takes the working
    // pattern's name from pname.
    p.patterns.edit(0).name = "stale";
    p.pname = "gro\u00dfe";
    p.patterns.edit(17).name = "verse";
    const std::vector<std::string> patterns = sysex_pattern_rows(p);
    ASSERT_EQ(patterns.size(), 128u);
    EXPECT_EQ(patterns[0], "A01 GROSSE");  // the working pattern's name
    EXPECT_EQ(patterns[1], "A02 UNTITLED");
    // Sixteen patterns share a letter: index 17 is 1 * 16 + 1, hence B02, and 127 is 7 * 16 + 15,
    // hence H16.
    EXPECT_EQ(patterns[17], "B02 VERSE");
    EXPECT_EQ(patterns[127], "H16 UNTITLED");

    EXPECT_EQ(project_slot_operations(true, false),
              (std::vector<std::string_view>{"CLEAR", "DELETE", "RENAME", "LOAD FROM", "SAVE TO", "TOGGLE"}));
    EXPECT_EQ(project_slot_operations(false, true), (std::vector<std::string_view>{"SAVE TO", "INIT NEW", "PURGE ALL"}));
}

// Slots are gathered from the working tracks (3), a stored pattern (7), a step lock (11) and a
// pool preset (20). The exact set also shows that untouched tracks add nothing.
TEST(UsedSampleSlots, CollectsTrackValuesFirstSampLocksAndPoolSamples) {
    Project p = Project::create();
    p.tracks[0].values[6] = 3;
    p.patterns.edit(40).tracks[15].values[6] = 7;
    p.patterns.edit(5).tracks[2].steps[9].set_lock(6, 11);
    // Only locks on parameter 6 name a sample slot, so the 1 locked on parameter 5 must not appear
    // in the result.
    p.patterns.edit(5).tracks[2].steps[9].set_lock(5, 1);
    p.tracks[4].steps[0].set_lock(6, 0);  // no slot
    p.samples.resize(30);
    // A pool preset is matched by its file and not by its name: "x" finds "pad.wav". The first
    // match wins, index 19, which is slot 20; the same file at index 24 does not add slot 25.
    p.samples[19] = SampleRef{"pad", "pad.wav"};
    p.samples[24] = SampleRef{"pad again", "pad.wav"};
    Preset preset;
    preset.sample = SampleRef{"x", "pad.wav"};
    p.pool[9] = preset;
    p.pool[10] = Preset{};  // no sample
    EXPECT_EQ(used_sample_slots(p), (std::set<std::uint64_t>{3, 7, 11, 20}));
}

}  // namespace
}  // namespace quill
