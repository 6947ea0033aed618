// The key map: the default bindings, lookup and the combination of a key event.
#include <gtest/gtest.h>

#include "ui/keymap_model/keymap.hpp"

namespace quill {
namespace {

using PK = PanelKey::Kind;

KeyCombo key(std::string name) { return KeyCombo::key(std::move(name)); }

TEST(KeymapDefaults, CountsAndRows) {
    const Keymap map = Keymap::defaults();
    EXPECT_EQ(map.version, 6u);
    // An ASSERT, since the rows below index the list up to 60 and a shorter one would be read past
    // its end.
    ASSERT_EQ(map.entries.size(), 61u);
    struct Row {
        std::size_t at;
        KeyCombo combo;
        Action action;
    };
    // The rows check the edges of each group, because the order of the defaults matters as well as
    // their content. The data knobs start at 41 with down before up, so a turn sits at 41 + 2 *
    // knob, plus 1 for up: "Comma", knob 7 up, is at 41 + 14 + 1 = 56.
    const Row rows[] = {
        {0, key("1"), Action::press({PK::Trig, 0})},
        {8, key("Q"), Action::press({PK::Trig, 8})},
        {15, key("I"), Action::press({PK::Trig, 15})},
        {16, key("F5"), Action::press({PK::PageKey, 0})},
        {21, key("F10"), Action::press({PK::PageKey, 5})},
        {22, key("Space"), Action::press({PK::Play, 0})},
        {27, key("Tab"), Action::press({PK::Func, 0})},
        {39, key("F12"), Action::press({PK::PresetKit, 0})},
        {40, {KeyCombo::Kind::Shift, ""}, Action::press({PK::Trk, 0})},
        {41, key("A"), Action::turn(0, false)},
        {42, key("S"), Action::turn(0, true)},
        {56, key("Comma"), Action::turn(7, true)},
        {57, key("Minus"), Action::turn(9, false)},
        {58, key("Plus"), Action::turn(9, true)},
        {59, KeyCombo::chord("Shift+Minus"), Action::turn(8, false)},
        {60, KeyCombo::chord("Shift+Plus"), Action::turn(8, true)},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(map.entries[r.at].combo, r.combo) << r.at;
        EXPECT_EQ(map.entries[r.at].action, r.action) << r.at;
    }
    // Every combo is bound once.
    for (std::size_t i = 0; i < map.entries.size(); ++i)
        for (std::size_t j = i + 1; j < map.entries.size(); ++j)
            EXPECT_FALSE(map.entries[i].combo == map.entries[j].combo) << map.entries[i].combo.name;
}

TEST(KeymapLookup, FirstBindingOfACombo) {
    Keymap map = Keymap::defaults();
    // A second binding of Space goes to the end, where it must not hide the first one.
    map.entries.push_back({key("Space"), Action::press({PK::Stop, 0})});
    EXPECT_EQ(map.lookup(key("Space")), Action::press({PK::Play, 0}));
    EXPECT_EQ(map.lookup({KeyCombo::Kind::Shift, ""}), Action::press({PK::Trk, 0}));
    EXPECT_EQ(map.lookup(KeyCombo::chord("Shift+Minus")), Action::turn(8, false));
    // The defaults bind nothing to Ctrl alone, so lookup gives no action.
    EXPECT_EQ(map.lookup({KeyCombo::Kind::Ctrl, ""}), std::nullopt);
    // Names are compared with their case: "space" is not "Space".
    EXPECT_EQ(map.lookup(key("space")), std::nullopt);
    EXPECT_EQ(map.lookup(KeyCombo::chord("Space")), std::nullopt);  // a Key, not a Chord
}

TEST(KeyComboFromKey, ModifiersInOrder) {
    struct Case {
        KeyModifiers mods;
        const char* name;
        KeyCombo want;
    };
    // The modifiers come out as Ctrl, Alt, Shift, whatever is held, so that one combination has a
    // single spelling for lookup to match. With no modifier the result is a plain Key, not a
    // chord.
    const Case cases[] = {
        {{}, "Minus", key("Minus")},
        {{.shift = true}, "Minus", KeyCombo::chord("Shift+Minus")},
        {{.ctrl = true, .shift = true}, "A", KeyCombo::chord("Ctrl+Shift+A")},
        {{.alt = true, .ctrl = true, .shift = true}, "F1", KeyCombo::chord("Ctrl+Alt+Shift+F1")},
        {{.alt = true}, "Space", KeyCombo::chord("Alt+Space")},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyCombo::from_key(c.mods, c.name), c.want) << c.want.name;
}

TEST(KeymapRemove, KeepOrder) {
    const KeyCombo shift{KeyCombo::Kind::Shift, ""};
    // The list holds near twins, so that a removal that matches too much shows up: "A" twice as a
    // Key and once as a chord, Shift alone beside the key "ShiftLeft", and PLAY with the indexes 0
    // and 9.
    const Keymap start{6,
                       {{key("A"), Action::turn(0, false)},
                        {key("Space"), Action::press({PK::Play, 0})},
                        {key("A"), Action::press({PK::Trig, 3})},
                        {shift, Action::press({PK::Trk, 0})},
                        {key("ShiftLeft"), Action::turn(8, true)},
                        {KeyCombo::chord("A"), Action::turn(7, true)},
                        {key("P"), Action::press({PK::Play, 9})},
                        {key("M"), Action::turn(9, false)}}};
    // A Key and a chord named "A" print alike here, so it is the position in the text that tells
    // which one is left.
    auto names = [](const Keymap& m) {
        std::string out;
        for (const KeyBinding& b : m.entries) out += b.combo.text() + " ";
        return out;
    };
    Keymap m = start;
    // Both Key bindings go, whatever their action; the "A" that remains is the chord.
    m.remove_combo(key("A"));
    EXPECT_EQ(names(m), "Space Shift ShiftLeft A P M ");
    m = start;
    m.remove_combo(shift);
    EXPECT_EQ(names(m), "A Space A ShiftLeft A P M ");
    m = start;
    m.remove_action(Action::press({PK::Play, 3}));  // the index of PLAY is not compared
    EXPECT_EQ(names(m), "A A Shift ShiftLeft A M ");
    m = start;
    // For trig keys the index does count: the map has trig 3, so asking for trig 4 removes
    // nothing.
    m.remove_action(Action::press({PK::Trig, 4}));
    EXPECT_EQ(m, start);
    // `m` still equals `start` here. Space goes by its combo and the first "A" by its action; the
    // second "A" stays, as it presses a trig key.
    m.remove_combo_or_action(key("Space"), Action::turn(0, false));
    EXPECT_EQ(names(m), "A Shift ShiftLeft A P M ");
    m = start;
    // Knobs 0 to 7 are the data knobs, so the first "A" and the chord go, while "ShiftLeft" on
    // knob 8 and "M" on knob 9 stay.
    m.remove_data_knob_turns();
    EXPECT_EQ(names(m), "Space A Shift ShiftLeft P M ");
    m = start;
    // "ShiftLeft" goes as a key name, but the combo of Shift alone is no Key and stays.
    m.remove_keys_named(MODIFIER_KEY_NAMES);
    EXPECT_EQ(names(m), "A Space A Shift A P M ");
    const std::string_view some[] = {"A", "M"};
    // Runs on the map already reduced above. The chord "A" stays, since names are matched against
    // Key bindings.
    m.remove_keys_named(some);
    EXPECT_EQ(names(m), "Space Shift A P ");
}

}  // namespace
}  // namespace quill
