// The texts of bindings: combo texts and their short forms, labels, sentence
// words, identifier texts and the order by text.
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/keymap_model/keymap_text.hpp"

namespace quill {
namespace {

using PK = PanelKey::Kind;

TEST(KeymapText, ComboTexts) {
    struct Case {
        KeyCombo combo;
        const char* text;
        const char* shown;
    };
    // The short form is made part by part: "Shift+Plus" becomes "S", the joining "+" and "+" for
    // Plus, so "S++". A chord ending in "+" has an empty last part and keeps its sign, giving
    // "C+". A modifier alone is not shortened, so Shift stays "Shift".
    const Case cases[] = {
        {KeyCombo::chord("Shift+Plus"), "Shift+Plus", "S++"},
        {KeyCombo::chord("Shift+Minus"), "Shift+Minus", "S+-"},
        {KeyCombo::chord("Ctrl+Alt+Backslash"), "Ctrl+Alt+Backslash", "C+A+\\"},
        {KeyCombo::chord("Ctrl+"), "Ctrl+", "C+"},
        {KeyCombo::key("Comma"), "Comma", ","},
        {KeyCombo::key("PageDown"), "PageDown", "PgDn"},
        {KeyCombo::key("Backspace"), "Backspace", "Bksp"},
        {KeyCombo::key("Quote"), "Quote", "'"},
        {KeyCombo::key("F7"), "F7", "F7"},
        {KeyCombo::key(""), "", ""},
        {{KeyCombo::Kind::Shift, ""}, "Shift", "Shift"},
        {{KeyCombo::Kind::Ctrl, ""}, "Ctrl", "Ctrl"},
        {{KeyCombo::Kind::Alt, ""}, "Alt", "Alt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.combo.text(), c.text);
        EXPECT_EQ(c.combo.display_text(), c.shown) << c.text;
    }
    EXPECT_EQ(KeyCombo::from_key({.ctrl = true, .shift = true}, "A").text(), "Ctrl+Shift+A");
    EXPECT_EQ(abbreviate_key_part("Equals"), "=");
    // The match is exact, so a lower-case "shift" passes through unchanged.
    EXPECT_EQ(abbreviate_key_part("shift"), "shift");
}

TEST(KeymapText, LabelsAndWords) {
    // Indexes count from 0 and labels from 1, so trig 15 reads "16".
    EXPECT_EQ(panel_key_label({PK::Trig, 0}), "1");
    EXPECT_EQ(panel_key_label({PK::Trig, 15}), "16");
    EXPECT_EQ(panel_key_label({PK::PageKey, 2}), "FLTR");
    EXPECT_EQ(panel_key_label({PK::Samples, 0}), "SAMPLING");
    EXPECT_EQ(panel_key_label({PK::Keyboard, 0}), "KEYS");
    EXPECT_EQ(panel_key_label({PK::PresetKit, 0}), "PRESET/KIT");
    EXPECT_EQ(panel_key_label({PK::Func, 0}), "FUNC");
    EXPECT_EQ(knob_label(0), "A");
    EXPECT_EQ(knob_label(7), "H");
    EXPECT_EQ(knob_label(8), "LEVEL");
    EXPECT_EQ(knob_label(9), "MAIN VOL");
    // A knob number out of range reads like knob 9 instead of failing; a loaded map may hold such
    // a number, as loading doesn't reject it.
    EXPECT_EQ(knob_label(200), "MAIN VOL");
    EXPECT_EQ(action_label(Action::press({PK::Play, 0})), "[PLAY]");
    EXPECT_EQ(action_label(Action::press({PK::Trig, 4})), "[5]");
    EXPECT_EQ(action_label(Action::turn(0, true)), "knob A +");
    EXPECT_EQ(action_label(Action::turn(8, false)), "knob LEVEL -");
    // The flag picks the verb form: false gives "press" and "turn", true gives "presses" and
    // "turns".
    EXPECT_EQ(action_words(Action::press({PK::Play, 0}), false), "press the PLAY key");
    EXPECT_EQ(action_words(Action::press({PK::Samples, 0}), true), "presses the SAMPLING key");
    EXPECT_EQ(action_words(Action::turn(0, true), true), "turns knob A up");
    EXPECT_EQ(action_words(Action::turn(9, false), false), "turn knob MAIN VOL down");
}

TEST(KeymapText, IdentifierTextsAreUnique) {
    std::vector<std::string> ids;
    for (std::uint8_t i = 0; i < 16; ++i) ids.push_back(PanelKey{PK::Trig, i}.fmt_debug());
    for (std::uint8_t i = 0; i < 6; ++i) ids.push_back(PanelKey{PK::PageKey, i}.fmt_debug());
    // Walks the enum by value, so it relies on Func to PresetKit standing in one unbroken run. A
    // kind added between them is covered without a change here, though it may shift the positions
    // checked below. The index 7 must not show in the texts of these kinds.
    for (auto k = static_cast<int>(PK::Func); k <= static_cast<int>(PK::PresetKit); ++k)
        ids.push_back(PanelKey{static_cast<PK>(k), 7}.fmt_debug());
    EXPECT_EQ(ids[0], "Trig(0)");
    EXPECT_EQ(ids[15], "Trig(15)");
    // Positions 0 to 15 are the trig keys and 16 to 21 the page keys. A page key carries the name
    // of its page, so PageKey(Trig) can't be mistaken for Trig(0).
    EXPECT_EQ(ids[16], "PageKey(Trig)");
    EXPECT_EQ(ids[21], "PageKey(Mod)");
    EXPECT_EQ(ids[22], "Func");
    EXPECT_EQ(ids[26], "Keyboard");
    EXPECT_EQ(ids.back(), "PresetKit");
    // Sorting puts equal texts side by side, so finding no equal neighbours proves that no text
    // occurs twice. A copy is sorted because `ids` is in the order in which the texts were made.
    std::vector<std::string> sorted = ids;
    std::ranges::sort(sorted);
    EXPECT_EQ(std::ranges::adjacent_find(sorted), sorted.end());
    EXPECT_EQ(fmt_debug(Page::Trig), "Trig");
    EXPECT_EQ(fmt_debug(Page::Mod), "Mod");
}

TEST(KeymapText, OrderByText) {
    // The knob number plays no part in the order; it serves as a tag to recognise a binding after
    // sorting.
    auto b = [](KeyCombo c, std::uint8_t knob = 0) { return KeyBinding{std::move(c), Action::turn(knob, false)}; };
    const KeyCombo shift{KeyCombo::Kind::Shift, ""};
    // A text that begins another comes first, so "C" is before "Comma".
    EXPECT_TRUE(binding_text_less(b(KeyCombo::key("C")), b(KeyCombo::key("Comma"))));
    EXPECT_TRUE(binding_text_less(b(KeyCombo::key("Comma")), b(KeyCombo::key("D"))));
    EXPECT_TRUE(binding_text_less(b(KeyCombo::key("S")), b(shift)));
    EXPECT_FALSE(binding_text_less(b(shift), b(KeyCombo::key("S"))));
    // Shift alone and a Key named "Shift" have the same text. Neither is less than the other,
    // which a sort needs for equal items.
    EXPECT_FALSE(binding_text_less(b(shift), b(KeyCombo::key("Shift"))));
    // Capitals come before small letters because bytes are compared, not alphabet positions.
    EXPECT_TRUE(binding_text_less(b(KeyCombo::key("Z")), b(KeyCombo::key("a"))));
    EXPECT_TRUE(binding_text_less(b(KeyCombo::key("z")), b(KeyCombo::key("\xc3\xa9"))));  // bytes above 127 last

    // Stable: bindings of one text keep their order.
    std::vector<KeyBinding> list = {b(KeyCombo::key("D"), 1), b(shift, 2),          b(KeyCombo::key("Shift"), 3),
                                    b(KeyCombo::key("C"), 4), b(KeyCombo::key("D"), 5), b(KeyCombo::key("Comma"), 6)};
    // Tags 1 to 6 stand for D, Shift, Shift, C, D and Comma. Sorted, that is C (4), Comma (6), D
    // (1, 5) and Shift (2, 3); the equal ones keep the order they came in.
    sort_bindings_by_text(list);
    std::vector<int> knobs;
    for (const KeyBinding& x : list) knobs.push_back(x.action.knob);
    EXPECT_EQ(knobs, (std::vector<int>{4, 6, 1, 5, 2, 3}));
}

}  // namespace
}  // namespace quill
