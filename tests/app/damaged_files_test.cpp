// settings.json and keymap.json that do not read: the start uses the defaults
// and says so, and the first change keeps the damaged file, byte for byte,
// aside before it writes the new one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "model/folders.hpp"
#include "support/app_rig.hpp"
#include "support/temp_dir.hpp"
#include "ui/keymap_model/keymap_json.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using test_support::AppRig;
using test_support::RigOptions;

// Each test plants files through RigOptions::prepare, which runs before the App loads them, then
// reads the start message, makes a change and compares what is on disk. This helper does the
// damage: it puts a raw control byte in front of a chosen quoted name, where JSON allows none, and
// leaves every other byte alone. The text must contain that name, since a failed find would make
// insert throw.
std::string with_stray_byte(std::string text, std::string_view before) {
    return text.insert(text.find(before), "\x01");
}

// The user's own settings and keys, as written by the program.
std::string users_settings() {
    // Values set by the user, so that the later comparison with Settings{} shows that nothing of a
    // damaged file was taken over.
    Settings s;
    s.midi_out = "Studio Synth";
    s.clock_send = true;
    return settings_to_json_pretty(s);
}
std::string users_keys() {
    Keymap map = Keymap::defaults();
    // The F13 entry serves twice: its name marks where the stray byte goes, and looking it up
    // proves that an undamaged file was read.
    map.entries.push_back({KeyCombo::key("F13"), Action::press(panel_key(PanelKind::Play))});
    return keymap_to_json_pretty(map);
}

// Binds a key to PLAY the way a user does: with map mode on and a target chosen, the next key
// pressed is learned and keymap.json is written. Press and release each get a frame of their own.
void learn_play_key(AppRig& rig, const std::string& key) {
    rig.app().map_mode = true;
    rig.app().map_target = Action::press(panel_key(PanelKind::Play));
    rig.pc_down(key);
    rig.frame();
    rig.pc_up(key);
    rig.frame();
}

TEST(DamagedFiles, SettingsAndKeysAreKeptAsideAtTheFirstChange) {
    const std::string settings = with_stray_byte(users_settings(), "\"midi_out\"");
    const std::string keys = with_stray_byte(users_keys(), "\"F13\"");
    // One row per file. The change is run twice, so it has to be repeatable, and new_file_reads
    // loads from disk again instead of trusting what the App holds in memory.
    const struct Case {
        const char* name;
        const char* file;
        std::string bytes;
        const char* told;
        std::function<void(AppRig&)> change;
        std::function<bool()> new_file_reads;
    } cases[] = {
        {"settings", "settings.json", settings,
         "settings.json does not read: the defaults are used, and the file will be kept as settings.json.unreadable",
         [](AppRig& rig) {
             rig.app().settings_menu.settings.led = 0;
             EXPECT_TRUE(rig.app().save_settings());
         },
         [] { return !Settings::unread() && Settings::load().led == 0; }},
        {"keys", "keymap.json", keys,
         "keymap.json does not read: the default keys are used, and the file will be kept as keymap.json.unreadable",
         [](AppRig& rig) { learn_play_key(rig, "F14"); },
         [] {
             return !Keymap::unread(settings_dir()) &&
                    Keymap::load().lookup(KeyCombo::key("F14")) == Action::press(panel_key(PanelKind::Play));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigOptions o;
        // Binary mode keeps the stream from translating line ends, which would spoil the byte for
        // byte comparisons below.
        o.prepare = [&](const fs::path& data) { std::ofstream(data / c.file, std::ios::binary) << c.bytes; };
        AppRig rig(o);
        EXPECT_EQ(rig.status(), c.told);
        EXPECT_EQ(rig.app().settings(), Settings{}) << "the defaults";
        EXPECT_EQ(rig.app().keymap, Keymap::defaults());
        rig.frame();
        EXPECT_EQ(test_support::read_whole_file(settings_dir() / c.file), c.bytes) << "untouched until a change";

        c.change(rig);
        EXPECT_EQ(test_support::read_whole_file(settings_dir() / (std::string(c.file) + ".unreadable")), c.bytes);
        EXPECT_TRUE(c.new_file_reads());
        // By now the file on disk is the new one and reads well, so a second change has nothing to
        // move. A second move would show up under the name ending in -2, as the first name is
        // taken.
        c.change(rig);
        EXPECT_FALSE(fs::exists(settings_dir() / (std::string(c.file) + ".unreadable-2"))) << "moved once";
    }
}

// Damaged files together: one message tells of each, with the names they are
// kept under; a name already taken is never written over.
TEST(DamagedFiles, OneMessageTellsOfEveryDamagedFile) {
    RigOptions o;
    o.storage_file = true;
    o.prepare = [](const fs::path& data) {
        // Cut off in the middle of a string. Unlike the other two, this file is already moved
        // aside at the start, so the message says it is kept, not that it will be.
        std::ofstream(data / "storage.json") << "{\"session\": \"(proj";
        // Well-formed JSON can fail to read as well: here it is the value that is refused.
        std::ofstream(data / "settings.json") << "{\"led\": 300}";
        // Takes the first name, so the damaged settings must go to settings.json.unreadable-2.
        std::ofstream(data / "settings.json.unreadable") << "older";
        // An empty file counts as damaged, while a missing one does not.
        std::ofstream(data / "keymap.json") << "";
    };
    AppRig rig(o);
    EXPECT_EQ(rig.status(),
              "storage.json was damaged: what could be read is restored, the file is kept as storage.json.unreadable; "
              "settings.json does not read: the defaults are used, and the file will be kept as "
              "settings.json.unreadable-2; "
              "keymap.json does not read: the default keys are used, and the file will be kept as "
              "keymap.json.unreadable");
    EXPECT_TRUE(rig.app().save_settings());
    // The older copy is intact, and the damaged settings lie beside it with their original bytes.
    EXPECT_EQ(test_support::read_whole_file(settings_dir() / "settings.json.unreadable"), "older");
    EXPECT_EQ(test_support::read_whole_file(settings_dir() / "settings.json.unreadable-2"), "{\"led\": 300}");
}

// What reads, or is missing, is written over as before, and nothing is told.
TEST(DamagedFiles, FilesThatReadAreReplacedAsBefore) {
    RigOptions o;
    // Only the keymap is planted; settings.json is missing, which covers the other case that must
    // stay silent.
    o.prepare = [](const fs::path& data) { std::ofstream(data / "keymap.json") << users_keys(); };
    AppRig rig(o);
    EXPECT_EQ(rig.app().keymap.lookup(KeyCombo::key("F13")), Action::press(panel_key(PanelKind::Play)));
    EXPECT_FALSE(rig.status().find("does not read") != std::string::npos) << rig.status();
    // Writes keymap.json, and save_settings below writes settings.json, so both files have been
    // through a write before the check that no copy was set aside.
    learn_play_key(rig, "F14");
    EXPECT_TRUE(rig.app().save_settings());
    for (const char* name : {"settings.json.unreadable", "keymap.json.unreadable"})
        EXPECT_FALSE(fs::exists(settings_dir() / name)) << name;
}

}  // namespace
}  // namespace quill
