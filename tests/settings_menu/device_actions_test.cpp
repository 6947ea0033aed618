// The device branches of SETTINGS: the routing word, the USB rows and their
// hints, the USB OUT pairing, USB CONFIG, MIDI ports reopened by name, SysEx
// dumps sent and armed, and FORMAT on a temporary +Rivur.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "audio/midi/midi_sysex_dump.hpp"
#include "factory/refs/factory_refs.hpp"
#include "model/library_slots.hpp"
#include "settings_menu/menu_rig.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using test_support::MenuRig;
using test_support::read_whole_file;
using test_support::RigOptions;

// Creates the parent folders first, so a test can name a deep path directly. An existing file is
// replaced, and binary mode keeps the byte count equal to the text length, which the folder size
// test relies on. The stream is a temporary, so the file is closed and complete when the function
// returns.
void put_file(const fs::path& path, const std::string& text = "x") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every file and folder below `root` (links as themselves), relative.
std::set<std::string> tree(const fs::path& root) {
    // A set gives sorted, order-free comparison, since directory iteration has no fixed order.
    std::set<std::string> out;
    std::error_code ec;
    // The error code overloads end the walk instead of throwing, so a missing root gives an empty
    // set. By default the iterator does not descend into linked folders, and lexically_relative
    // works on the path text alone, so a link is listed under its own name and never resolved.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        out.insert(it->path().lexically_relative(root).string());
    return out;
}

// Follows single bits of the shared routing word through key presses and checks that the stored
// settings agree. The presses build on each other, so each expected word is the previous one with
// at most one more bit cleared.
TEST(DeviceSettings, TrigKeysInvertTheRoutingBits) {
    MenuRig rig;
    App& app = rig.app();
    const auto word = [&] { return load(rig.shared().routing_masks); };
    // All routes start on. Bits 0-15 are the tracks to MAIN, bits 16-20 the five other sources to
    // MAIN, bits 24-39 the tracks to SEND FX and bits 40-43 its four other sources.
    ASSERT_EQ(word(), 0x0FFFFF1FFFFFu);
    rig.walk({5, 0});
    rig.yes();
    rig.key(PanelKind::Down);  // the other sources
    app.settings_trig_key(5);  // trig key 6: no source
    EXPECT_EQ(word(), 0x0FFFFF1FFFFFu);
    app.settings_trig_key(4);  // trig key 5: R
    // Key index 4 on the other sources is bit 16 + 4 = 20, so 0x1F in that field becomes 0x0F, the
    // same value that main_oth holds on disk.
    EXPECT_EQ(word(), 0x0FFFFF0FFFFFu);
    EXPECT_EQ(Settings::load().main_oth, 0x0F);
    rig.key(PanelKind::Up);
    app.settings_trig_key(15);
    // Up returns to the tracks, where index 15 clears bit 15: the low 16 bits go from FFFF to
    // 7FFF.
    EXPECT_EQ(word(), 0x0FFFFF0F7FFFu);

    rig.walk({5, 1});
    rig.yes();
    app.settings_trig_key(0);
    // Track index 0 of the second page is bit 24, so the field FFFF becomes FFFE while the MAIN
    // bits cleared earlier stay cleared.
    EXPECT_EQ(word(), 0x0FFFFE0F7FFFu);
    rig.key(PanelKind::Down);
    app.settings_trig_key(4);  // TO SEND FX has four other sources
    app.settings_trig_key(3);
    // Index 4 is beyond the four sources and does nothing; index 3 clears bit 43, taking the field
    // from 0x0F to 0x07.
    EXPECT_EQ(word(), 0x07FFFE0F7FFFu);
    EXPECT_EQ(Settings::load().fx_oth, 0x07);

    rig.walk({5, 3});  // AUDIO ROUTING itself: no pairing with USB OUT at MAIN
    app.settings_trig_key(2);
    // With the cursor on a row of the top menu, outside the routing pages, a trig key must leave
    // the word alone too.
    rig.walk({6});
    app.settings_trig_key(2);
    EXPECT_EQ(word(), 0x07FFFE0F7FFFu);
}

TEST(DeviceSettings, UsbRowsRefuseOrHint) {
    struct Case {
        // Edits the settings in memory before the key is pressed; a lambda without captures
        // converts to this plain function pointer.
        void (*start)(Settings&);
        int row;  // of AUDIO ROUTING
        PanelKind key;
        const char* status;
        const char* after;
    };
    using K = PanelKind;
    // Without USB AUDIO/MIDI, rows 2 and 3 refuse the key and keep their value, while rows 4 and 5
    // take the new value and add a hint that it has no effect yet. With usb_config 2 the rows
    // move, and the hint names what is still to be chosen. Once an input device is named, as with
    // "Card", USB IN gives no hint.
    const Case cases[] = {
        {[](Settings&) {}, 3, K::Right, "USB OUT: set SYSTEM > USB CONFIG to USB AUDIO/MIDI first", "USB OUT MAIN"},
        {[](Settings&) {}, 2, K::Yes, "USB IN: set SYSTEM > USB CONFIG to USB AUDIO/MIDI first", "USB IN MAIN"},
        {[](Settings&) {}, 5, K::Right, "USB audio is off: set SYSTEM > USB CONFIG to USB AUDIO/MIDI", "USB TO MAIN DB +1"},
        {[](Settings&) {}, 4, K::Left, "USB audio is off: set SYSTEM > USB CONFIG to USB AUDIO/MIDI", "INT TO MAIN OFF"},
        {[](Settings& s) { s.usb_config = 2; }, 4, K::Left,
         "INT TO MAIN OFF: the internal sound does not go to the main output", "INT TO MAIN OFF"},
        {[](Settings& s) { s.usb_config = 2; }, 4, K::Right,
         "INT TO MAIN AUTO: no internal sound at the main output while USB audio runs", "INT TO MAIN AUTO"},
        {[](Settings& s) { s.usb_config = 2; }, 4, K::Yes,  // YES is RIGHT
         "INT TO MAIN AUTO: no internal sound at the main output while USB audio runs", "INT TO MAIN AUTO"},
        {[](Settings& s) { s.usb_config = 2; s.usb_in = 1; }, 2, K::Right,
         "USB IN: select the audio device with PC USB IN", "USB IN MAIN"},
        {[](Settings& s) { s.usb_config = 2; s.usb_in = 1; s.usb_dev_in = "Card"; }, 2, K::Right, "", "USB IN MAIN"},
        {[](Settings& s) { s.usb_config = 2; }, 3, K::Right,
         "USB OUT: press a trig key two times for one track in stereo, or two trig keys for left and right",
         "USB OUT L:T1/R:T1"},
        {[](Settings& s) { s.usb_config = 2; s.usb_out = 2; }, 3, K::Right,
         "USB OUT: select the audio device with PC USB OUT", "USB OUT MAIN"},
        {[](Settings& s) { s.usb_config = 2; s.usb_out = 1; }, 3, K::Right, "", "USB OUT OFF"},
        {[](Settings& s) { s.usb_config = 2; }, 6, K::Left, "", "PRE/POST FADER PRE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        // A fresh rig for each case, so that a value or message from one row of the table cannot
        // carry into the next.
        MenuRig rig;
        c.start(rig.app().settings_menu.settings);
        rig.walk({5, c.row});
        // Clears what the walk may have left, so an empty expected status proves that the key
        // itself said nothing.
        rig.app().status_message.reset();
        rig.key(c.key);
        EXPECT_EQ(rig.status(), c.status);
        EXPECT_EQ(rig.row_text(), c.after);
    }
}

TEST(DeviceSettings, UsbOutPairingWithTrigKeys) {
    RigOptions o;
    o.settings.usb_config = 2;
    // With this value the row shows a left and a right track, the mode in which trig keys pick the
    // pair.
    o.settings.usb_out = 3;
    MenuRig rig(o);
    App& app = rig.app();
    rig.walk({5, 3});
    app.settings_trig_key(4);
    EXPECT_EQ(rig.status(), "USB OUT: T5 again = stereo; another trig key = the right channel");
    // The first press only remembers the left channel; the second completes the pair. The same key
    // twice gives one track on both sides.
    app.settings_trig_key(4);
    EXPECT_EQ(rig.status(), "USB OUT: track 5 in stereo");
    EXPECT_EQ(rig.row_text(), "USB OUT L:T5/R:T5");
    app.settings_trig_key(2);
    app.settings_trig_key(3);
    EXPECT_EQ(rig.status(), "USB OUT: left = track 3, right = track 4");
    // Keys count from 0 and messages from 1: keys 2 and 3 are reported as tracks 3 and 4 but
    // stored as 2 and 3.
    const Settings saved = Settings::load();
    EXPECT_EQ(saved.usb_out_l, 2);
    EXPECT_EQ(saved.usb_out_r, 3);

    // A routing change ends a pairing half done; so does opening the page.
    app.settings_trig_key(7);
    // Key 7 has left a pair half done. The cursor goes one row down, Left changes INT TO MAIN, and
    // the cursor comes back. Key 9 must then ask for a second key again; if key 7 were still
    // remembered, it would complete the pair T8/T10.
    rig.knob(1);
    rig.key(PanelKind::Left);
    rig.knob(-1);
    app.settings_trig_key(9);
    EXPECT_EQ(rig.status(), "USB OUT: T10 again = stereo; another trig key = the right channel");
    rig.walk({5, 3});
    app.settings_trig_key(1);
    EXPECT_EQ(rig.status(), "USB OUT: T2 again = stereo; another trig key = the right channel");
    // T2 is waiting for its partner, but the cursor is now off the USB OUT row. Had the key
    // counted, T2 would have become stereo and the stored right channel 1 instead of 3.
    rig.knob(1);
    app.settings_trig_key(1);  // not on USB OUT: nothing
    EXPECT_EQ(Settings::load().usb_out_r, 3);
}

TEST(DeviceSettings, UsbConfigTicksItsRow) {
    MenuRig rig;
    const char* messages[] = {
        "TUNNELCAST: Quillbeat has no Tunnelcast. USB audio is off",
        "USB MIDI: USB audio is off. MIDI uses the MIDI ports of the PC",
        "USB AUDIO/MIDI: USB IN and USB OUT are on. Select PC USB IN and PC USB OUT in AUDIO ROUTING",
    };
    // Starts with 2, which is not the default, as the refusals in the table above show; then 0 and
    // 1, so each pass picks a value different from the one before.
    for (int row : {2, 0, 1}) {
        rig.walk({7, 0});
        rig.yes();
        rig.knob(row);
        rig.yes();
        EXPECT_EQ(rig.status(), messages[row]);
        // The tick must follow the choice: the row under the cursor reads as its plain label plus
        // the mark.
        EXPECT_EQ(rig.row_text(), std::string(rig.page().rows[row].label) + " [X]");
        EXPECT_EQ(Settings::load().usb_config, row);
    }
}

TEST(DeviceSettings, MidiPortsFollowTheSettings) {
    RigOptions o;
    o.settings.midi_in = "Rig MIDI In";
    MenuRig rig(o);
    // Precondition for the rest: the port named in the settings is open from the start, so a later
    // closed state comes from the key.
    ASSERT_TRUE(rig.midi_double().input_connected(0));
    rig.walk({3, 1, 5});
    rig.key(PanelKind::Right);  // INPUT FROM: MIDI+USB to DISABLED
    EXPECT_EQ(rig.row_text(), "INPUT FROM DISABLED");
    EXPECT_FALSE(rig.midi_double().input_connected(0));
    rig.key(PanelKind::Left);
    EXPECT_TRUE(rig.midi_double().input_connected(0));
    // Switching the input off closes the port but keeps its name in the settings, which is how
    // Left can reopen the same one.
    EXPECT_EQ(rig.app().midi_ports->input_name, "Rig MIDI In");

    // Ports that do not open: their lines joined.
    rig.app().settings_menu.settings.midi_in = "Gone In";
    // Both ports are set up to fail in different ways: the output exists but refuses to open, the
    // input name matches nothing. Changing the output row reopens both, and the output's message
    // comes first.
    rig.midi_double().refuse_output(0, "busy");
    rig.walk({3, 1, 1});
    rig.key(PanelKind::Right);
    EXPECT_EQ(rig.status(), "MIDI OUT Rig MIDI Out: busy; MIDI IN Gone In: not found");
}

TEST(DeviceSettings, SysexSendOfAPatternAndTheProject) {
    RigOptions o;
    o.settings.midi_out = "Rig MIDI Out";
    MenuRig rig(o);
    App& app = rig.app();
    // The name goes to the working pattern after the switch, not into the stored patterns, so the
    // dump can carry "lead" only if the send stores the working pattern first.
    app.project.switch_pattern(10);
    app.project.pname = "lead";

    rig.walk({4, 0});
    rig.yes();
    rig.key(PanelKind::Down);
    rig.key(PanelKind::Right);
    rig.knob(10);
    rig.yes();
    const auto sent = rig.midi_double().sent();
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<std::uint8_t> head{0xF0, 0x7D, 0x51, 0x4C, 0x32, 0x02, 0x00, 0x0A};
    EXPECT_EQ(std::vector<std::uint8_t>(sent[0].begin(), sent[0].begin() + 8), head);
    const auto dump = parse_sysex_dump(sent[0]);
    ASSERT_TRUE(dump);
    EXPECT_EQ(dump->text, app.project.patterns[10].to_json_compact());
    EXPECT_EQ(Pattern::from_json(dump->text)->name, "lead");  // the working pattern was stored first
    // Whole kilobytes, rounded down: a dump of 1500 bytes is reported as 1 KB.
    EXPECT_EQ(rig.status(), "SYSEX SEND: " + std::to_string(sent[0].size() / 1024) + " KB sent");

    rig.key(PanelKind::Left);
    rig.key(PanelKind::Up);
    rig.yes();
    ASSERT_EQ(rig.midi_double().sent().size(), 2u);
    const auto project_dump = parse_sysex_dump(rig.midi_double().sent()[1]);
    ASSERT_TRUE(project_dump);
    EXPECT_EQ(project_dump->type, 1);
    EXPECT_EQ(project_dump->index, 0u);
    EXPECT_EQ(project_dump->text, app.project.to_json_compact());

    // The chosen output is gone: nothing is sent, and the send says so.
    rig.midi_double().set_outputs({});
    app.settings_menu.settings.midi_out = "Gone Out";
    app.apply_settings();
    rig.yes();
    EXPECT_EQ(rig.status(), "SYSEX SEND failed: no MIDI output");
    // No output chosen at all.
    app.settings_menu.settings.midi_out = "";
    app.apply_settings();
    rig.yes();
    EXPECT_EQ(rig.status(), "SYSEX SEND: select a MIDI output (MIDI CONFIG > PORT CONFIG > PC MIDI OUT)");
    // Still the two dumps from before, so neither failed send reached the port.
    EXPECT_EQ(rig.midi_double().sent().size(), 2u);
}

// What SYSEX SEND says for each outcome of the port: sent, refused with the
// port's own text, or no output open (the chosen one is not there).
TEST(DeviceSettings, SysexSendReportsWhatThePortDid) {
    struct Row {
        const char* output;
        const char* port_error;  // the port refuses sends with this text
        const char* status;      // nullptr: "{} KB sent"
    };
    const Row rows[] = {{"Rig MIDI Out", nullptr, nullptr},
                        {"Rig MIDI Out", "device unplugged", "SYSEX SEND failed: device unplugged"},
                        {"Gone Out", nullptr, "SYSEX SEND failed: no MIDI output"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status ? row.status : "sent");
        RigOptions o;
        o.settings.midi_out = row.output;
        MenuRig rig(o);
        if (row.port_error) rig.midi_double().fail_sends(0, row.port_error);
        rig.walk({4, 0});
        // The first YES opens the SYSEX SEND page and the second sends what it offers by default.
        rig.yes();
        rig.yes();
        const auto sent = rig.midi_double().sent();
        if (row.status) {
            EXPECT_EQ(rig.status(), row.status);
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(rig.status(), "SYSEX SEND: " + std::to_string(sent[0].size() / 1024) + " KB sent");
        }
    }
}

TEST(DeviceSettings, SysexReceiveArmsAndNeverWritesOverAFile) {
    MenuRig rig;
    App& app = rig.app();
    rig.walk({4, 1});
    rig.yes();
    // The second YES tries to listen while no input is chosen, so it must explain that and leave
    // sysex_listen unset.
    rig.yes();
    EXPECT_EQ(rig.status(), "SYSEX RECEIVE: select a MIDI input (MIDI CONFIG > PORT CONFIG > PC MIDI IN)");
    EXPECT_FALSE(app.sysex_listen);

    app.settings_menu.settings.midi_in = "Rig MIDI In";
    app.apply_settings();
    rig.knob(5);
    rig.yes();
    EXPECT_EQ(rig.status(), "SYSEX RECEIVE: listening. NO = stop");
    EXPECT_EQ(app.sysex_listen, (SysexListen{0, 5}));
    Pattern pattern;
    pattern.name = "in";
    const std::string ptext = pattern.to_json_compact();
    // The dump names index 0, yet the pattern lands in slot 5, shown as A06: the slot chosen on
    // the page wins over the one in the dump. A stored pattern also ends the listening.
    rig.midi(build_sysex_dump(2, 0, std::span(reinterpret_cast<const std::uint8_t*>(ptext.data()), ptext.size())));
    rig.frame();
    EXPECT_EQ(rig.status(), "SYSEX RECEIVE: pattern stored in A06");
    EXPECT_EQ(app.project.patterns[5].name, "in");
    EXPECT_FALSE(app.sysex_listen);

    // Presets into bank B, which is full.
    for (std::size_t s = 0; s < PRESET_SLOTS_PER_BANK; ++s)
        put_file(preset_slot_path(presets_dir(), PRESET_SLOTS_PER_BANK + s), "kept");
    rig.key(PanelKind::Down);
    rig.key(PanelKind::Right);
    EXPECT_EQ(app.settings_row_count(rig.top()), 9u);
    rig.knob(2);
    rig.yes();
    // The first number tells presets (1) from patterns (0); the second is the row chosen, where
    // row 2 is bank B.
    EXPECT_EQ(app.sysex_listen, (SysexListen{1, 2}));
    Preset preset;
    preset.name = "bass";
    const std::string text = preset.to_json_compact();
    rig.midi(build_sysex_dump(3, 0, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    rig.frame();
    EXPECT_EQ(rig.status(), "SYSEX RECEIVE: no free preset slot");
    const std::set<std::string> files = tree(presets_dir());
    EXPECT_EQ(files.size(), PRESET_SLOTS_PER_BANK);
    EXPECT_EQ(read_whole_file(preset_slot_path(presets_dir(), 300)), "kept");

    // A project dump takes the first slot where nothing is, past an unreadable file.
    put_file(project_slot_path(0), "not a project");
    Project sent = Project::create();
    sent.name = "dumped";
    const std::string ptext2 = sent.to_json_compact();
    // Sent without arming again: the refused preset left the listening on, and a project dump is
    // taken even though presets were chosen.
    rig.midi(build_sysex_dump(1, 0, std::span(reinterpret_cast<const std::uint8_t*>(ptext2.data()), ptext2.size())));
    rig.frame();
    // Project files are written beside the interface, so the message and the file are checked
    // after that work has been taken over.
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(rig.status(), "SYSEX RECEIVE: project stored in slot 002 (LOAD PROJECT to open it)");
    EXPECT_EQ(read_whole_file(project_slot_path(0)), "not a project");
    // The answer "stopped" shows that listening went on after the project was stored, unlike after
    // a pattern.
    rig.no();
    EXPECT_EQ(rig.status(), "SYSEX RECEIVE: stopped");
}

// A +Rivur with every kind of entry, and a folder outside it that a link names.
struct DriveTree {
    fs::path outside;

    // The outside folder lies in the data folder but not below the +Rivur, so precious.wav can be
    // reached from there just through the link.
    explicit DriveTree(const fs::path& data_dir) : outside(data_dir / "outside") {
        put_file(outside / "precious.wav");
        put_file(project_slot_path(0));
        put_file(project_slot_path(1));
        put_file(preset_slot_path(presets_dir(), 0));
        put_file(kit_slot_path(kits_dir(), 0));
        put_file(factory_dir() / "drums" / "kick.wav");
        put_file(drive_root() / "loose.wav");
        put_file(drive_root() / "notes.txt");
        put_file(drive_root() / "incoming" / "a.wav");
        put_file(drive_root() / "recorded" / "takes" / "REC001.wav");
        fs::create_symlink(outside, drive_root() / "link");
    }
};

TEST(Format, ErasesByTheBoxesTicked) {
    struct Case {
        bool projects;
        bool samples;
        std::size_t count;
        std::set<std::string> left;
    };
    const std::set<std::string> kept_samples{"FACTORY", "FACTORY/drums", "FACTORY/drums/kick.wav", "incoming",
                                             "recorded"};
    // Counts are files and links, not folders. PROJ+PST+KIT erases two projects, one preset and
    // one kit: 4. SAMPLES erases loose.wav, notes.txt, a.wav, REC001.wav and the link itself: 5,
    // with recorded/takes removed but not counted. Both give 9. The factory folder and the
    // standard folders stay.
    const Case cases[] = {
        {true, false, 4,
         {"FACTORY", "FACTORY/drums", "FACTORY/drums/kick.wav", "incoming", "incoming/a.wav", "kits", "link",
          "loose.wav", "notes.txt", "presets", "projects", "recorded", "recorded/takes",
          "recorded/takes/REC001.wav"}},
        {false, true, 5,
         {"FACTORY", "FACTORY/drums", "FACTORY/drums/kick.wav", "incoming", "kits", "kits/A001.json", "presets",
          "presets/A001.json", "projects", "projects/001.quillbeat.json", "projects/002.quillbeat.json",
          "recorded"}},
        {true, true, 9, {"FACTORY", "FACTORY/drums", "FACTORY/drums/kick.wav", "incoming", "kits", "presets",
                         "projects", "recorded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        MenuRig rig;
        App& app = rig.app();
        const DriveTree drive(rig.data_dir());
        // The open project is one of the slots at stake, so the test can see whether the app drops
        // the path when its file is erased.
        app.project_path = project_slot_path(1);
        rig.walk({7, 2});
        rig.yes();
        // YES with neither box ticked must refuse instead of asking for confirmation.
        rig.yes();
        EXPECT_EQ(rig.status(), "Select PROJ+PST+KIT or SAMPLES first (LEFT/RIGHT)");
        if (c.projects) rig.key(PanelKind::Right);
        rig.knob(1);
        if (c.samples) rig.key(PanelKind::Right);
        rig.yes();
        EXPECT_EQ(rig.prompt(), "FORMAT THE +RIVUR? THE FILES ARE ERASED");
        rig.yes();
        EXPECT_EQ(rig.status(), "+Rivur formatted: " + std::to_string(c.count) + " item(s) erased");
        EXPECT_EQ(tree(drive_root()), c.left);
        EXPECT_TRUE(fs::exists(drive.outside / "precious.wav"));
        EXPECT_TRUE(fs::exists(settings_path()));  // in the data folder, outside the +Rivur
        EXPECT_EQ(app.project_path.has_value(), !c.projects);
        EXPECT_EQ(rig.top_id(), 21);
        // The boxes are cleared after a format, so pressing YES again does not repeat the erasure.
        EXPECT_EQ(app.settings_menu.format_choice, (std::array<bool, 2>{false, false}));
    }
}

TEST(Format, ProjectsFolderFromTheEnvironmentLosesOnlySlotFiles) {
    MenuRig rig;
    const fs::path elsewhere = rig.data_dir() / "elsewhere";
    ::setenv("QUILL_PROJECTS_DIR", elsewhere.c_str(), 1);
    // Slot numbers run from 1 to 128, so 129 stays. "+7" and the "trellow" name count as slot
    // files and go, along with 001 and 128: 4 in all. The file in "sub" stays because subfolders
    // are not searched.
    for (const char* name : {"001.quillbeat.json", "128.quillbeat.json", "+7.quillbeat.json", "007.trellow.json",
                             "129.quillbeat.json", "notes.txt", "sub/001.quillbeat.json", "keep.quillbeat.json"})
        put_file(elsewhere / name);
    fs::create_directories(elsewhere / "002.quillbeat.json");  // a folder of that name stays
    EXPECT_EQ(format_drive(true, false), 4u);
    EXPECT_EQ(tree(elsewhere), (std::set<std::string>{"002.quillbeat.json", "129.quillbeat.json", "keep.quillbeat.json",
                                                      "notes.txt", "sub", "sub/001.quillbeat.json"}));
}

TEST(Format, WipeAndSizeNeverFollowLinks) {
    MenuRig rig;
    const fs::path root = rig.data_dir() / "tree";
    put_file(root / "a.bin", std::string(100, 'a'));
    put_file(root / "sub" / "b.bin", std::string(20, 'b'));
    put_file(rig.data_dir() / "out" / "c.bin", std::string(1000, 'c'));
    fs::create_symlink(rig.data_dir() / "out", root / "to_out");
    fs::create_symlink(rig.data_dir() / "out" / "c.bin", root / "to_c");
    // 100 + 20 = 120: the file in the subfolder counts, while the 1000 bytes behind the two links
    // do not.
    EXPECT_EQ(folder_size(root), 120u);
    EXPECT_EQ(folder_size(rig.data_dir() / "missing"), 0u);
    // A link given as the folder itself is refused: nothing behind it is erased, and the link
    // stays to be counted in the next call.
    EXPECT_EQ(wipe_folder(root / "to_out"), 0u);
    // a.bin, b.bin and the two links make 4; "sub" is removed without being counted, and the root
    // folder itself is kept.
    EXPECT_EQ(wipe_folder(root), 4u);
    EXPECT_TRUE(fs::exists(root));
    EXPECT_TRUE(tree(root).empty());
    EXPECT_TRUE(fs::exists(rig.data_dir() / "out" / "c.bin"));
    EXPECT_EQ(wipe_folder(rig.data_dir() / "missing"), 0u);
}

}  // namespace
}  // namespace quill
