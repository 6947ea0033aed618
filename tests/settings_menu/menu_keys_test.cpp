// The SETTINGS menu's keys and knob: walking the tree, the confirmation, the
// SETTINGS key, and LEFT and RIGHT on every one of the 41 settings, checked
// in the row text and in the rewritten settings.json.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "settings_menu/menu_rig.hpp"

namespace quill {
namespace {

using test_support::json_value;
using test_support::MenuRig;
using test_support::RigOptions;

// One walk through the menu. The keys run on a rig of their own and may also set App state or
// check it halfway; the other fields describe the state after the last key.
struct NavCase {
    const char* name;
    std::function<void(MenuRig&)> keys;
    Screen screen;
    // One pair for each open page, outermost first: {{0, 5}, {15, 1}} is the root left on row 5
    // and page 15 with its cursor on row 1. Empty means that SETTINGS is closed.
    std::vector<std::pair<int, int>> path;  // (menu id, cursor) from the root
    const char* status;                     // "" for none
    const char* prompt;                     // "(none)" for no confirmation
};

// Covers moving between pages and which key presses are swallowed. The pages that were left stay
// in the path with their cursors, so NO can drop the last entry and land on the row it was opened
// from.
TEST(SettingsKeys, WalkingTheTree) {
    using K = PanelKind;
    // The paths follow from walk(): it presses YES on every row but the last, so walk({6, 3})
    // enters row 6 of the root and leaves the cursor on row 3 of the page behind it, page 18. A
    // case that wants the page behind the last row presses YES itself.
    const NavCase cases[] = {
        {"the SETTINGS key opens the root", [](MenuRig& r) { r.settings(); }, Screen::Settings, {{0, 0}}, "",
         "(none)"},
        {"the SETTINGS key on the screen closes it", [](MenuRig& r) { r.walk({3, 1}); r.settings(); },
         Screen::Main, {}, "", "(none)"},
        {"NO on the root closes SETTINGS", [](MenuRig& r) { r.walk({2}); r.no(); }, Screen::Main, {}, "", "(none)"},
        {"keys on an empty path only close the screen",
         [](MenuRig& r) { r.app().screen = Screen::Settings; r.key(K::Down); }, Screen::Main, {}, "", "(none)"},
        {"the knob stops at the last and the first row",
         [](MenuRig& r) { r.walk({5}); r.knob(100); r.yes(); r.knob(-3); }, Screen::Settings,
         {{0, 7}, {19, 0}}, "", "(none)"},
        {"FUNC + DOWN on a 9-row menu from row 6 lands on row 8",
         [](MenuRig& r) { r.walk({6, 6}); r.key(K::Down, true); }, Screen::Settings, {{0, 6}, {18, 8}}, "",
         "(none)"},
        {"FUNC + UP from row 3 lands on row 0", [](MenuRig& r) { r.walk({6, 3}); r.key(K::Up, true); },
         Screen::Settings, {{0, 6}, {18, 0}}, "", "(none)"},
        {"NO goes back to the row that was left", [](MenuRig& r) { r.walk({3, 2, 5}); r.no(); }, Screen::Settings,
         {{0, 3}, {8, 2}}, "", "(none)"},
        {"NO on LOAD SONG returns to SONG with the cursor on LOAD",
         [](MenuRig& r) {
             // LOAD SONG reads its list from the project file, so there has to be a file in the
             // slot and a path to it. The path is set by hand; the open project itself is not
             // loaded from the slot.
             r.put_slot(0, "mine");
             r.app().project_path = project_slot_path(0);
             r.walk({1, 2});
             r.yes();
             r.no();
         },
         Screen::Settings, {{0, 1}, {4, 2}}, "", "(none)"},
        {"LOAD SONG of a project file that is gone lists nothing, without a message",
         [](MenuRig& r) {
             // Nothing was written to slot 006, so the path is set but its file is missing. The
             // list page 5 still opens, unlike the case without a path, which stays on SONG with a
             // message.
             r.app().project_path = project_slot_path(5);
             r.walk({1, 2});
             r.yes();
         },
         Screen::Settings, {{0, 1}, {4, 2}, {5, 0}}, "", "(none)"},
        {"LOAD SONG without a project file asks to save first",
         [](MenuRig& r) { r.app().project_path.reset(); r.walk({1, 2}); r.yes(); }, Screen::Settings,
         {{0, 1}, {4, 2}}, "Save the project first (SAVE PROJECT AS)", "(none)"},
        {"RIGHT on the MANAGE list opens that slot's operations",
         [](MenuRig& r) { r.walk({0, 2, 4}); r.key(K::Right); }, Screen::Settings, {{0, 0}, {1, 2}, {2, 4}, {3, 0}},
         "", "(none)"},
        {"LEFT on the slot operations goes back", [](MenuRig& r) { r.walk({0, 2, 4}); r.key(K::Right); r.key(K::Left); },
         Screen::Settings, {{0, 0}, {1, 2}, {2, 4}}, "", "(none)"},
        {"RIGHT on the LOAD list does nothing", [](MenuRig& r) { r.walk({0, 0, 0}); r.key(K::Right); },
         Screen::Settings, {{0, 0}, {1, 0}, {2, 0}}, "", "(none)"},
        {"RIGHT on the SAVE AS list does nothing", [](MenuRig& r) { r.walk({0, 1, 4}); r.key(K::Right); },
         Screen::Settings, {{0, 0}, {1, 1}, {2, 4}}, "", "(none)"},
        {"DOWN in SYSEX SEND's kind column selects PATTERN at pattern A01, RIGHT then moves the list",
         [](MenuRig& r) {
             // The page has two columns, the kind and the list. While the kind is PROJECT the list
             // has one row, so the knob turned by 5 stays on row 0.
             r.walk({4, 0});
             r.yes();
             r.knob(5);  // one row only: PROJECT
             r.key(K::Down);
             // DOWN changed the kind and not the row: kind 1 is PATTERN, with 128 rows. After
             // RIGHT, FUNC + DOWN has to move in that list, which leaves the cursor on row 5 while
             // page 13 stays open.
             EXPECT_EQ(r.app().settings_menu.sysex_kind, 1u);
             EXPECT_EQ(r.app().settings_row_count(r.top()), 128u);
             r.key(K::Right);
             r.key(K::Down, true);
         },
         Screen::Settings, {{0, 4}, {12, 0}, {13, 5}}, "", "(none)"},
        {"UP in SYSEX RECEIVE's kind column selects PATTERN again",
         [](MenuRig& r) {
             // Receiving starts on the 128 patterns' kind as 0, and DOWN goes to the kind with 9
             // rows. The knob is turned past those 9 rows before UP, so the expected cursor 0
             // means that changing the kind also puts the cursor back on the first row.
             r.walk({4, 1});
             r.yes();
             r.key(K::Down);
             EXPECT_EQ(r.app().settings_row_count(r.top()), 9u);
             r.knob(20);
             r.key(K::Up);
             EXPECT_EQ(r.app().settings_menu.sysex_kind, 0u);
         },
         Screen::Settings, {{0, 4}, {12, 1}, {14, 0}}, "", "(none)"},
        {"UP and DOWN switch the sub-pages of TO SEND FX, LEFT and RIGHT do nothing",
         [](MenuRig& r) {
             // The sub-page is kept in the arg of the top path entry, so switching it adds no page
             // to the path. DOWN takes arg from 0 to 1, RIGHT in between must not disturb it, and
             // UP takes it back to 0. One NO then leaves the whole page.
             r.walk({5, 1});
             r.yes();
             r.key(K::Down);
             EXPECT_EQ(r.top().arg, 1u);
             r.key(K::Right);
             r.key(K::Up);
             EXPECT_EQ(r.top().arg, 0u);
             r.no();
         },
         Screen::Settings, {{0, 5}, {15, 1}}, "", "(none)"},
        {"a pending confirmation ignores the arrows and the knob",
         [](MenuRig& r) {
             // The confirmation is asked directly, so it does not depend on the page shown: here
             // it waits on PATTERN, page 6, although it is about a song. The cursor has to be
             // still on row 1 afterwards and the prompt still there.
             r.walk({2, 1});
             r.app().ask_confirm("CLEAR SONG 1?", confirm_action::ClearSong{});
             for (K k : {K::Up, K::Down, K::Left, K::Right}) r.key(k, true);
             r.knob(2);
         },
         Screen::Settings, {{0, 2}, {6, 1}}, "", "CLEAR SONG 1?"},
        {"NO drops a pending confirmation and stays",
         [](MenuRig& r) {
             r.walk({2, 1});
             r.app().ask_confirm("CLEAR SONG 1?", confirm_action::ClearSong{});
             r.no();
         },
         Screen::Settings, {{0, 2}, {6, 1}}, "", "(none)"},
        {"NO while SYSEX RECEIVE listens and a confirmation waits stops only the listening",
         [](MenuRig& r) {
             // Both states are set by hand to be present at once. One NO ends one thing, and the
             // listening comes first; the confirmation stays and needs a NO of its own.
             r.walk({1});
             r.app().sysex_listen = SysexListen{0, 3};
             r.app().ask_confirm("CLEAR SONG 1?", confirm_action::ClearSong{});
             r.no();
             EXPECT_FALSE(r.app().sysex_listen);
         },
         Screen::Settings, {{0, 1}}, "SYSEX RECEIVE: stopped", "CLEAR SONG 1?"},
        {"moving onto PC MIDI IN shows the full port name",
         [](MenuRig& r) {
             // The message comes from moving onto the row: the walk ends on row 1, PC MIDI OUT,
             // and UP goes to row 0. It keeps the name's own letter case, while the row text shows
             // names in capitals.
             r.app().settings_menu.settings.midi_in = "A very long port name";
             r.walk({3, 1, 1});
             r.key(K::Up);
         },
         Screen::Settings, {{0, 3}, {8, 1}, {10, 0}}, "PC MIDI IN: A very long port name", "(none)"},
        {"moving onto PC USB OUT on AUDIO ROUTING shows the device name",
         [](MenuRig& r) {
             // Here the walk's last knob turn is what reaches row 8, so no further key is needed
             // for the message.
             r.app().settings_menu.settings.usb_dev_out = "Card Out";
             r.walk({5, 8});
         },
         Screen::Settings, {{0, 5}, {15, 8}}, "PC USB OUT: Card Out", "(none)"},
        {"LEFT and RIGHT on FORMAT tick its boxes",
         [](MenuRig& r) {
             // LEFT and RIGHT both flip the box under the cursor. RIGHT ticks row 0; on row 1 the
             // first LEFT ticks and the second unticks. Going back to row 0 shows that its tick
             // was not touched by the keys on row 1.
             r.walk({7, 2});
             r.yes();
             r.key(K::Right);
             r.knob(1);
             r.key(K::Left);
             r.key(K::Left);
             EXPECT_EQ(r.row_text(), "SAMPLES [ ]");
             r.knob(-1);
             EXPECT_EQ(r.row_text(), "PROJ+PST+KIT [X]");
         },
         Screen::Settings, {{0, 7}, {19, 2}, {21, 0}}, "", "(none)"},
        {"OS UPGRADE answers with a message", [](MenuRig& r) { r.walk({7, 1}); r.yes(); }, Screen::Settings,
         {{0, 7}, {19, 1}}, "OS UPGRADE: Quillbeat has no OS to upgrade", "(none)"},
        {"STORAGE is a page without rows",
         [](MenuRig& r) { r.walk({7, 3}); r.yes(); r.key(K::Down); r.knob(3); }, Screen::Settings,
         {{0, 7}, {19, 3}, {22, 0}}, "", "(none)"},
    };
    // A new rig for each case, so that no path, pending prompt or slot file is carried over to the
    // next one.
    for (const NavCase& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRig rig;
        // Dropped before the keys, so that an expected empty status means that the keys themselves
        // left no message.
        rig.app().status_message.reset();
        c.keys(rig);
        EXPECT_EQ(rig.app().screen, c.screen);
        std::vector<std::pair<int, int>> path;
        // Reduced to id and cursor for the comparison. The sub and arg of an entry are not
        // compared here; cases that depend on them check them within their keys.
        for (const MenuPos& p : rig.app().settings_menu.path) path.emplace_back(p.id, static_cast<int>(p.cursor));
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(rig.status(), c.status);
        EXPECT_EQ(rig.prompt(), c.prompt);
    }
}

TEST(SettingsKeys, MenuTitlesAndRows) {
    MenuRig rig;
    App& app = rig.app();
    // Builds a page straight from a position, without opening SETTINGS or pressing a key. The
    // second number of a position picks the variant of a page that serves several purposes: {7, 2}
    // is the RELOAD form of the pattern parts, {2, 2} the MANAGE form of the slot list.
    const auto labels = [&](MenuPos pos) {
        std::string out;
        // The three dots are not part of the label; they stand for a value of kind More, so
        // PATTERN's rows carry them here and SONG's rows do not.
        for (const MenuRow& row : app.build_settings_menu(pos).rows)
            out += row.label + (row.value.kind == MenuValue::Kind::More ? "..." : "") + "|";
        return app.build_settings_menu(pos).title + ": " + out;
    };
    EXPECT_EQ(labels({0}),
              "SETTINGS: PROJECT|SONG|PATTERN|MIDI CONFIG|SYSEX DUMP|AUDIO ROUTING|PERSONALIZE|SYSTEM|");
    EXPECT_EQ(labels({1}), "PROJECT: LOAD PROJECT|SAVE PROJECT AS|MANAGE PROJECTS|");
    EXPECT_EQ(labels({4}), "SONG: RENAME|CLEAR|LOAD|SAVE TO PROJ|");
    EXPECT_EQ(labels({6}), "PATTERN: RENAME...|CLEAR...|SAVE TO PROJ...|RELOAD FROM PROJ...|");
    EXPECT_EQ(labels({7, 2}), "RELOAD: WHOLE PATTERN|KIT DATA|SEQUENCE DATA|");
    EXPECT_EQ(labels({8}), "MIDI: SYNC|PORT CONFIG|CHANNELS|");
    EXPECT_EQ(labels({12}), "SYSEX: SYSEX SEND|SYSEX RECEIVE|");
    EXPECT_EQ(labels({15}), "ROUTING: TO MAIN...|TO SEND FX...|USB IN|USB OUT|INT TO MAIN|USB TO MAIN DB|"
                            "PRE/POST FADER|PC USB IN|PC USB OUT|");
    EXPECT_EQ(labels({19}), "SYSTEM: USB CONFIG|OS UPGRADE|FORMAT +RIVUR|STORAGE|");
    EXPECT_EQ(labels({20}), "USB CFG: TUNNELCAST|USB MIDI|USB AUDIO/MIDI|");
    EXPECT_EQ(labels({21}), "FORMAT: PROJ+PST+KIT|SAMPLES|");
    // These pages have no rows in the built page, yet 13 and 14 do have a list to move in: the
    // walks above count 128 and 9 rows there through settings_row_count. Code that needs the
    // number of rows of a position has to ask that function and not the size of rows.
    for (std::uint8_t page : {13, 14, 16, 17, 22}) EXPECT_TRUE(app.build_settings_menu({page}).rows.empty());
    EXPECT_EQ(app.settings_row_count({16}), 0u);
    EXPECT_EQ(app.settings_row_count({22}), 0u);
    // The first 20 characters are the title with its colon and space (8), the label of the first
    // slot (9), the separator and the start of the second row. The label begins with a blank, the
    // place where the open project's slot shows a > sign.
    EXPECT_EQ(labels({2, 2}).substr(0, 20), "MANAGE:  001 ----| 0");
}

// One key press on one row. The start function prepares the settings, the walk goes to the row,
// and the result is compared both on the screen and in the file.
struct SettingCase {
    std::vector<int> rows;  // walked from the root
    void (*start)(Settings&);
    PanelKind key;
    const char* before;     // the row before the key; nullptr: not checked
    const char* after;
    const char* json_key;   // "key" or "key[i]"
    const char* json;       // as written in settings.json
};

// For cases that begin with the default settings.
void unchanged(Settings&) {}

TEST(SettingsKeys, EverySettingStepsAndIsWritten) {
    using K = PanelKind;
    // Choices go round: INPUT FROM steps from its last entry to DISABLED, and OUTPUT TO from 0
    // back to 3. Channels, LED and decibels stop at their ends: track 16 stays on channel 16.
    // Boxes flip with either key. Numbers beyond a list go to one entry from both sides:
    // encoder_dest 2 becomes 1 with LEFT and RIGHT. A port that is not there, Old Port, steps as
    // NONE does: RIGHT to Port A, LEFT to Port B.
    const SettingCase cases[] = {
        {{3, 0, 0}, unchanged, K::Right, "CLOCK RECEIVE [ ]", "CLOCK RECEIVE [X]", "clock_recv", "true"},
        {{3, 0, 1}, [](Settings& s) { s.clock_send = true; }, K::Left, nullptr, "CLOCK SEND [ ]", "clock_send", "false"},
        {{3, 0, 2}, unchanged, K::Right, nullptr, "TRANSPORT RECEIVE [X]", "transport_recv", "true"},
        {{3, 0, 3}, unchanged, K::Left, nullptr, "TRANSPORT SEND [X]", "transport_send", "true"},
        {{3, 0, 4}, unchanged, K::Right, nullptr, "PROG CH RECEIVE [X]", "prg_recv", "true"},
        {{3, 0, 5}, [](Settings& s) { s.prg_send = true; }, K::Right, nullptr, "PROG CH SEND [ ]", "prg_send", "false"},
        {{3, 1, 2}, unchanged, K::Right, nullptr, "TURBO SPEED [X]", "turbo", "true"},
        {{3, 1, 3}, [](Settings& s) { s.out_port = 7; }, K::Right, "OUT PORT FUNC ?", "OUT PORT FUNC DIN 48", "out_port", "2"},
        {{3, 1, 4}, unchanged, K::Left, "THRU PORT FUNC MIDI", "THRU PORT FUNC DIN 48", "thru_port", "2"},
        {{3, 1, 5}, unchanged, K::Right, "INPUT FROM MIDI+USB", "INPUT FROM DISABLED", "input_from", "0"},
        {{3, 1, 6}, [](Settings& s) { s.output_to = 0; }, K::Left, nullptr, "OUTPUT TO MIDI+USB", "output_to", "3"},
        {{3, 1, 7}, [](Settings& s) { s.output_ch = 1; }, K::Right, nullptr, "OUTPUT CH AUTO CH", "output_ch", "0"},
        {{3, 1, 8}, unchanged, K::Left, nullptr, "PARAM OUTPUT NRPN", "param_output", "1"},
        {{3, 1, 9}, [](Settings& s) { s.encoder_dest = 2; }, K::Left, "ENCODER DEST EXT", "ENCODER DEST INT+EXT", "encoder_dest", "1"},
        {{3, 1, 9}, [](Settings& s) { s.encoder_dest = 2; }, K::Right, nullptr, "ENCODER DEST INT+EXT", "encoder_dest", "1"},
        {{3, 1, 10}, [](Settings& s) { s.trig_dest = 2; }, K::Right, nullptr, "TRIG KEY DEST INT", "trig_dest", "0"},
        {{3, 1, 11}, unchanged, K::Left, nullptr, "MUTE DEST EXT", "mute_dest", "2"},
        {{3, 1, 12}, unchanged, K::Right, "RECEIVE NOTES [X]", "RECEIVE NOTES [ ]", "recv_notes", "false"},
        {{3, 1, 13}, unchanged, K::Left, nullptr, "RECEIVE CC/NRPN [ ]", "recv_cc", "false"},
        {{3, 1, 0}, unchanged, K::Left, "PC MIDI IN NONE", "PC MIDI IN PORT B", "midi_in", "\"Port B\""},
        {{3, 1, 0}, [](Settings& s) { s.midi_in = "Port B"; }, K::Right, nullptr, "PC MIDI IN NONE", "midi_in", "\"\""},
        {{3, 1, 0}, [](Settings& s) { s.midi_in = "Old Port"; }, K::Right, "PC MIDI IN OLD PORT", "PC MIDI IN PORT A", "midi_in", "\"Port A\""},
        {{3, 1, 0}, [](Settings& s) { s.midi_in = "Old Port"; }, K::Left, nullptr, "PC MIDI IN PORT B", "midi_in", "\"Port B\""},
        {{3, 1, 1}, unchanged, K::Right, "PC MIDI OUT NONE", "PC MIDI OUT RIG MIDI OUT", "midi_out", "\"Rig MIDI Out\""},
        {{3, 2, 0}, unchanged, K::Left, "TRACK 1 CHANNEL 1", "TRACK 1 CHANNEL OFF", "track_ch[0]", "0"},
        {{3, 2, 15}, unchanged, K::Right, "TRACK 16 CHANNEL 16", "TRACK 16 CHANNEL 16", "track_ch[15]", "16"},
        {{3, 2, 16}, unchanged, K::Right, "FX CONTROL CH OFF", "FX CONTROL CH 1", "fx_ch", "1"},
        {{3, 2, 17}, [](Settings& s) { s.auto_ch = 1; }, K::Left, nullptr, "AUTO CHANNEL OFF", "auto_ch", "0"},
        {{3, 2, 18}, [](Settings& s) { s.prg_in_ch = 1; }, K::Left, nullptr, "PROG CHG IN CH AUTO", "prg_in_ch", "0"},
        {{3, 2, 19}, unchanged, K::Left, "PROG CHG OUT CH AUTO", "PROG CHG OUT CH AUTO", "prg_out_ch", "0"},
        {{5, 2}, [](Settings& s) { s.usb_config = 2; }, K::Right, "USB IN MAIN", "USB IN OFF", "usb_in", "1"},
        {{5, 3}, [](Settings& s) { s.usb_config = 2; s.usb_out_l = 4; s.usb_out_r = 5; }, K::Right, "USB OUT MAIN",
         "USB OUT L:T5/R:T6", "usb_out", "3"},
        {{5, 3}, [](Settings& s) { s.usb_config = 2; }, K::Left, nullptr, "USB OUT OFF", "usb_out", "2"},
        {{5, 4}, unchanged, K::Left, "INT TO MAIN ON", "INT TO MAIN OFF", "int_to_main", "0"},
        {{5, 5}, [](Settings& s) { s.usb_to_main_db = 18; }, K::Right, nullptr, "USB TO MAIN DB +18", "usb_to_main_db", "18"},
        {{5, 6}, unchanged, K::Right, "PRE/POST FADER POST", "PRE/POST FADER PRE", "pre_post", "0"},
        {{5, 7}, unchanged, K::Right, "PC USB IN NONE", "PC USB IN CARD IN", "usb_dev_in", "\"Card In\""},
        {{5, 8}, unchanged, K::Left, "PC USB OUT NONE", "PC USB OUT CARD OUT", "usb_dev_out", "\"Card Out\""},
        {{6, 0}, unchanged, K::Right, "LED INTENSITY MAX", "LED INTENSITY MAX", "led", "2"},
        {{6, 1}, unchanged, K::Left, "LED BACKLIGHT [X]", "LED BACKLIGHT [ ]", "backlight", "false"},
        {{6, 2}, unchanged, K::Right, nullptr, "REMEMBER SUBPAGE [X]", "remember_sub", "true"},
        {{6, 3}, unchanged, K::Right, "U/D KEY MODE KB OCT", "U/D KEY MODE NAV", "ud_kb_oct", "false"},
        {{6, 4}, unchanged, K::Right, nullptr, "PAGE AUTOCOPY [ ]", "page_autocopy", "false"},
        {{6, 5}, unchanged, K::Right, "NOTE PARAM CHRO", "NOTE PARAM SCALE", "note_scale", "true"},
        {{6, 6}, unchanged, K::Right, nullptr, "LIVE REC OVERDUB [X]", "overdub", "true"},
        {{6, 7}, unchanged, K::Left, "PARAM LIVE REC ALL", "PARAM LIVE REC TRIGS", "param_all_steps", "false"},
        {{6, 8}, unchanged, K::Left, "TRK SELECT NORMAL", "TRK SELECT INVERTED", "trk_select", "3"},
        {{6, 8}, unchanged, K::Yes, nullptr, "TRK SELECT SILENT", "trk_select", "1"},  // YES is RIGHT
    };
    // One rig serves all the cases, so settings.json stays in place and is written over from case
    // to case.
    MenuRig rig;
    // With NONE in front, the list is NONE, Port A, Port B. That is why LEFT from NONE gives Port
    // B and RIGHT from Port B gives NONE.
    rig.midi_double().set_inputs({"Port A", "Port B"});
    rig.host().table.push_back(TestDevice{.name = "Card In", .input = true});
    rig.host().table.push_back(TestDevice{.name = "Card Out", .output = true});
    std::set<std::string> keys;
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.after);
        // Back to the defaults before the start function, or a value stepped by an earlier case
        // would shift the expected one. Both have to happen before the walk, because the row
        // before the key is read right after it.
        rig.app().settings_menu.settings = Settings{};
        c.start(rig.app().settings_menu.settings);
        rig.walk(c.rows);
        if (c.before) {
            EXPECT_EQ(rig.row_text(), c.before);
        }
        rig.key(c.key);
        EXPECT_EQ(rig.row_text(), c.after);
        // The value is compared as written, without white space: strings keep their quotes, so no
        // port is a pair of quotes, and track_ch[0] picks the first element of the array.
        EXPECT_EQ(json_value(test_support::read_whole_file(settings_path()), c.json_key), c.json);
        std::string key = c.json_key;
        // Cuts the index off, so that track_ch[0] and track_ch[15] count as one setting. Without a
        // bracket, find gives npos and the whole key is kept.
        keys.insert(key.substr(0, key.find('[')));
        rig.settings();  // closes
    }
    // The 48 cases name 41 different keys; encoder_dest, midi_in, track_ch, usb_out and trk_select
    // occur more than once. A new setting needs a case above and a higher count here.
    EXPECT_EQ(keys.size(), 41u);
}

// The numbers are handed to the rig with its options, before the App exists, and not set in the
// open menu as in the table above.
TEST(SettingsKeys, NumbersBeyondAListReadFromSettingsJson) {
    RigOptions o;
    o.settings.out_port = 7;
    o.settings.encoder_dest = 2;
    MenuRig rig(o);
    rig.walk({3, 1, 3});
    EXPECT_EQ(rig.row_text(), "OUT PORT FUNC ?");
    rig.key(PanelKind::Right);
    EXPECT_EQ(rig.row_text(), "OUT PORT FUNC DIN 48");
    // From row 3 to row 9, ENCODER DEST.
    rig.knob(6);
    EXPECT_EQ(rig.row_text(), "ENCODER DEST EXT");
    rig.key(PanelKind::Right);
    EXPECT_EQ(rig.row_text(), "ENCODER DEST INT+EXT");
    // Read back from the file, so the corrected number has been saved and not just shown.
    EXPECT_EQ(Settings::load().encoder_dest, 1);
}

}  // namespace
}  // namespace quill
