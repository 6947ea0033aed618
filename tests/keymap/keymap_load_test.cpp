// Loading keymap.json: what does not read gives the defaults, and older maps
// come forward to today's layout in memory while the file stays as it was.
#include <gtest/gtest.h>

#include <optional>

#include "json/values.hpp"
#include "support/temp_dir.hpp"
#include "ui/keymap_model/keymap.hpp"
#include "ui/keymap_model/keymap_json.hpp"

namespace quill {
namespace {

using PK = PanelKey::Kind;

// Kinds without an index, such as PLAY, leave it at 0; Trig and PageKey use it to say which key is
// meant.
KeyBinding k_press(std::string name, PK kind, std::uint8_t index = 0) {
    return {KeyCombo::key(std::move(name)), Action::press({kind, index})};
}
KeyBinding k_turn(std::string name, std::uint8_t knob, bool up) {
    return {KeyCombo::key(std::move(name)), Action::turn(knob, up)};
}
KeyBinding chord_turn(std::string name, std::uint8_t knob, bool up) {
    return {KeyCombo::chord(std::move(name)), Action::turn(knob, up)};
}
// Shift held alone is a combo of its own kind with an empty name, so it differs from a Key binding
// named "ShiftLeft".
KeyBinding shift_press(PK kind) { return {{KeyCombo::Kind::Shift, {}}, Action::press({kind, 0})}; }

using Bindings = std::vector<KeyBinding>;

// The first list is taken by value, so shared lists such as ALL_ADDED and OLD_KNOBS stay as they
// are when a case builds on them.
Bindings cat(Bindings a, const Bindings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The data knobs on the keys of `names`: knob by knob, down then up.
Bindings knobs(std::initializer_list<const char*> names) {
    // The place in the list carries both facts: i / 2 is the knob and an odd i means up. In
    // OLD_KNOBS, "H" is at 3, so it turns knob 1 up. Sixteen names fill knobs 0 to 7.
    Bindings out;
    std::uint8_t i = 0;
    for (const char* n : names) {
        out.push_back(k_turn(n, static_cast<std::uint8_t>(i / 2), i % 2 == 1));
        ++i;
    }
    return out;
}
// Both layouts use the same sixteen keys and differ in what these turn: "G" is knob 0 up here but
// knob 2 down in NEW_KNOBS. A migration therefore can't tell them apart by key names alone.
const Bindings OLD_KNOBS = knobs({"A", "G", "S", "H", "D", "J", "F", "K", "Z", "B", "X", "N", "C", "M", "V", "Comma"});
const Bindings NEW_KNOBS = knobs({"A", "S", "D", "F", "G", "H", "J", "K", "Z", "X", "C", "V", "B", "N", "M", "Comma"});
// The old bindings in the order of their key names.
Bindings old_knobs_by_text() {
    // The names are listed in byte order, which puts "Comma" between "C" and "D". This is the
    // order expected when the old knob bindings come out sorted behind the rest of the map.
    Bindings out;
    for (const char* n : {"A", "B", "C", "Comma", "D", "F", "G", "H", "J", "K", "M", "N", "S", "V", "X", "Z"})
        for (const KeyBinding& b : OLD_KNOBS)
            if (b.combo.name == n) out.push_back(b);
    return out;
}

// The bindings a version 3 map gains. ALL_ADDED below copies this list while the file's constants
// are being set up, so this definition has to stay above it.
const Bindings V4_KEYS = {k_press("F4", PK::Settings), k_press("F11", PK::Song), k_press("F12", PK::PresetKit)};
// What a map older than version 3 gains when none of these keys or actions is in use yet: O and L
// first, then the version 4 keys.
const Bindings ALL_ADDED = cat({k_press("O", PK::Ptn), k_press("L", PK::Keyboard)}, V4_KEYS);

// Without a version the member is left out altogether, which is how a file with no version is
// tested. The text is returned so that a test can compare the file with it byte for byte
// afterwards.
std::string file_text(std::optional<std::uint32_t> version, const Bindings& entries) {
    std::string text = "{";
    if (version) text += "\"version\": " + std::to_string(*version) + ", ";
    return text + "\"entries\": " + json::write_text(entries, json::Form::Compact) + "}";
}

class KeymapLoad : public test_support::TempDirTest {
protected:
    // The stream is a temporary, so the file is closed at the end of this statement, before a test
    // loads it. Binary mode keeps the bytes exactly as given.
    void write(const std::string& text) {
        std::ofstream(keymap_path(dir_), std::ios::binary) << text;
    }
};

TEST_F(KeymapLoad, OlderMapsComeForward) {
    // Swapping "A" with "Comma" and "H" with "Z" changes the order but not the set of bindings, so
    // the map still counts as having the old layout.
    Bindings shuffled_old = OLD_KNOBS;
    std::swap(shuffled_old[0], shuffled_old[15]);
    std::swap(shuffled_old[3], shuffled_old[8]);
    // "Comma" gives way to "Period" for knob 7 up. One differing key is enough for the knob
    // bindings to be left as the user set them.
    Bindings one_changed = OLD_KNOBS;
    one_changed[15] = k_turn("Period", 7, true);
    const Bindings trig = {k_press("1", PK::Trig, 0)};
    struct Case {
        const char* what;
        std::optional<std::uint32_t> version;
        Bindings in;
        Bindings want;
    };
    // Lists are compared in order, so `want` also fixes where a migrated binding lands. Replaced
    // keys stay in their place, as when Minus on knob 8 becomes Minus on knob 9 followed by
    // Shift+Minus on knob 8, while added keys go to the end. An addition is skipped if its key is
    // taken (O on PLAY) or its action is already bound (KEYS on K).
    const Case cases[] = {
        {"two bindings of one combo", 6, {k_press("Space", PK::Play), k_press("Space", PK::Stop)},
         {k_press("Space", PK::Play), k_press("Space", PK::Stop)}},
        {"no version: every step runs", std::nullopt,
         cat(cat(trig, {shift_press(PK::Func), k_press("Tab", PK::Trk), k_turn("Minus", 8, false),
                        k_turn("Equals", 8, true)}),
             OLD_KNOBS),
         cat(cat(cat(trig, {shift_press(PK::Trk), k_press("Tab", PK::Func), k_turn("Minus", 9, false),
                            chord_turn("Shift+Minus", 8, false), k_turn("Plus", 9, true),
                            chord_turn("Shift+Plus", 8, true)}),
                 ALL_ADDED),
             NEW_KNOBS)},
        {"version 1 with Plus taken: only Minus moves", 1,
         {k_turn("Minus", 8, false), k_turn("Equals", 8, true), k_press("Plus", PK::Play)},
         cat({k_turn("Equals", 8, true), k_press("Plus", PK::Play), k_turn("Minus", 9, false),
              chord_turn("Shift+Minus", 8, false)},
             ALL_ADDED)},
        {"version 1 with the chord bound: Minus stays", 1,
         {k_turn("Minus", 8, false), {KeyCombo::chord("Shift+Minus"), Action::press({PK::Play, 0})}},
         cat({k_turn("Minus", 8, false), {KeyCombo::chord("Shift+Minus"), Action::press({PK::Play, 0})}},
             ALL_ADDED)},
        {"version 2 has Minus on LEVEL kept", 2, {k_turn("Minus", 8, false)},
         cat({k_turn("Minus", 8, false)}, ALL_ADDED)},
        {"version 5, old knob keys in any order", 5, cat(trig, shuffled_old), cat(trig, NEW_KNOBS)},
        {"version 5, old knob keys and A bound again", 5,
         cat(cat(trig, shuffled_old), {k_press("A", PK::Play)}),
         cat(cat(trig, {k_press("A", PK::Play)}), old_knobs_by_text())},
        {"version 5, one knob key changed", 5, cat(trig, one_changed), cat(trig, one_changed)},
        {"version 2 with O taken", 2, {k_press("O", PK::Play)},
         cat({k_press("O", PK::Play), k_press("L", PK::Keyboard)}, V4_KEYS)},
        {"version 2 with KEYS pressed elsewhere", 2, {k_press("K", PK::Keyboard)},
         cat({k_press("K", PK::Keyboard), k_press("O", PK::Ptn)}, V4_KEYS)},
        {"version 3", 3, trig, cat(trig, V4_KEYS)},
        {"version 4 keeps TRK and FUNC unless both are the old ones", 4,
         {shift_press(PK::Func), k_press("Tab", PK::Play)}, {shift_press(PK::Func), k_press("Tab", PK::Play)}},
        {"version 5 keeps the old TRK and FUNC", 5, {shift_press(PK::Func), k_press("Tab", PK::Trk)},
         {shift_press(PK::Func), k_press("Tab", PK::Trk)}},
        {"modifier keys dropped", 6,
         {k_press("ShiftLeft", PK::Play), k_press("Space", PK::Play), k_press("SuperRight", PK::Stop),
          {KeyCombo::chord("Ctrl+ShiftLeft"), Action::press({PK::Stop, 0})}},
         {k_press("Space", PK::Play), {KeyCombo::chord("Ctrl+ShiftLeft"), Action::press({PK::Stop, 0})}}},
        {"trig 200 and knob 12 stay", 6, {k_press("1", PK::Trig, 200), k_turn("A", 12, true)},
         {k_press("1", PK::Trig, 200), k_turn("A", 12, true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = file_text(c.version, c.in);
        write(text);
        const Keymap map = Keymap::load(dir_);
        // The version is raised in memory even for the cases whose bindings don't change.
        EXPECT_EQ(map.version, 6u);
        EXPECT_EQ(map.entries, c.want);
        // Loading must not write: the old text has to survive until something saves the map.
        EXPECT_EQ(test_support::read_whole_file(keymap_path(dir_)), text);
    }
    // Loading keeps both bindings of Space, and lookup then settles on the first, PLAY.
    write(file_text(6, {k_press("Space", PK::Play), k_press("Space", PK::Stop)}));
    EXPECT_EQ(Keymap::load(dir_).lookup(KeyCombo::key("Space")), Action::press({PK::Play, 0}));
}

TEST_F(KeymapLoad, UnreadableFilesGiveTheDefaults) {
    // One flaw makes the whole file count as unreadable. In order: no text, a comma after the last
    // member, an index of 256 that doesn't fit a byte, an unknown key name, text behind the
    // object, a version with a fraction, and a byte that is not valid UTF-8. An index of 200 fits
    // a byte and is kept, as the test above shows.
    const char* texts[] = {
        "",
        R"({"version":6,"entries":[],})",
        R"({"version":6,"entries":[[{"Key":"A"},{"Press":{"Trig":256}}]]})",
        R"({"version":6,"entries":[[{"Key":"A"},{"Press":"Jump"}]]})",
        R"({"version":6,"entries":[]} [])",
        R"({"version":1.0,"entries":[]})",
        "{\"version\":6,\"entries\":[[{\"Key\":\"\xff\"},{\"Press\":\"Play\"}]]}",
    };
    for (const char* text : texts) {
        write(text);
        EXPECT_EQ(Keymap::load(dir_), Keymap::defaults()) << text;
        // The file isn't replaced by the defaults, so the user can still repair it by hand.
        EXPECT_EQ(test_support::read_whole_file(keymap_path(dir_)), text);
    }
    // With no file at all the defaults come back too, and loading doesn't create one.
    std::filesystem::remove(keymap_path(dir_));
    EXPECT_EQ(Keymap::load(dir_), Keymap::defaults());
    EXPECT_FALSE(std::filesystem::exists(keymap_path(dir_)));
    std::filesystem::create_directory(keymap_path(dir_));  // a folder in its place
    EXPECT_EQ(Keymap::load(dir_), Keymap::defaults());
}

TEST_F(KeymapLoad, SaveWritesTheGoldenTextAndReadsBack) {
    // The test creates neither "a" nor "b", so save has to make the missing folders itself.
    const std::filesystem::path folder = dir_ / "a" / "b";
    ASSERT_TRUE(Keymap::defaults().save(folder));
    const std::string golden =
        test_support::read_whole_file(std::filesystem::path(QUILL_TEST_DATA) / "golden" / "keymap_default.json");
    // Stops here if the golden file reads as empty, so that the comparison below has something to
    // compare with.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(test_support::read_whole_file(keymap_path(folder)), golden);
    EXPECT_EQ(Keymap::load(folder), Keymap::defaults());

    // A migrated map reaches the disk with the next save.
    write(file_text(3, {k_press("1", PK::Trig, 0)}));
    // The file holds version 3 with one trig key; the loaded map also has F4, F11 and F12. Saving
    // writes this grown map over the old text.
    const Keymap migrated = Keymap::load(dir_);
    ASSERT_TRUE(migrated.save(dir_));
    EXPECT_EQ(*keymap_from_json(test_support::read_whole_file(keymap_path(dir_))), migrated);
}

TEST_F(KeymapLoad, FailedSaveGivesTheSystemText) {
    // A file where the data folder should be.
    write(file_text(6, {k_press("Space", PK::Play)}));
    const std::string before = test_support::read_whole_file(keymap_path(dir_));
    // The path runs through keymap.json, a regular file, so the folder can't be made and the
    // system's own message is passed on. The existing map must come through unchanged.
    const Status blocked = Keymap::defaults().save(keymap_path(dir_) / "data");
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error(), "Not a directory (os error 20)");
    EXPECT_EQ(test_support::read_whole_file(keymap_path(dir_)), before);

    // A folder where keymap.json should be.
    std::filesystem::create_directories(dir_ / "other" / "keymap.json" / "x");
    // keymap.json is a folder here with "x" inside, so the new file can't take its place. Both
    // must still be there after the failure.
    const Status over_folder = Keymap::defaults().save(dir_ / "other");
    ASSERT_FALSE(over_folder);
    EXPECT_EQ(over_folder.error(), "Is a directory");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "other" / "keymap.json" / "x"));
    // Counts the entries of the folder; keymap.json itself is the one expected.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "other"), {}), 1);  // no temporary left
}

}  // namespace
}  // namespace quill
