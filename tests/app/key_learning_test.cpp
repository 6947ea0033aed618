// MAP KEYS: learning a key or a knob's two keys from the PC keys of a frame,
// Escape and Delete, conflicts, and keymap.json written at every change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/folders.hpp"
#include "support/app_rig.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using test_support::AppRig;

const Action PLAY = Action::press(panel_key(PanelKind::Play));
const Action KNOB_A_DOWN = Action::turn(0, false);
const Action KNOB_A_UP = Action::turn(0, true);

// A rig learning `target`, as after a click on its control in MAP KEYS mode.
struct Learning {
    AppRig rig;

    explicit Learning(Action target) {
        rig.app().map_mode = true;
        rig.app().map_target = target;
    }
    App& app() { return rig.app(); }
    // One frame in which `key` is pressed; its release comes in the next.
    void key(const std::string& name) {
        rig.pc_down(name);
        rig.frame();
        rig.pc_up(name);
        rig.frame();
    }
    // keymap.json as the next start reads it.
    Keymap on_disk() const { return Keymap::load(); }
};

// The data folder made unwritable: a file stands where its folder must be
// (the tests run as root, whom permissions do not stop).
void block_data_folder() {
    fs::remove_all(settings_dir());
    std::ofstream(settings_dir()) << "not a folder";
}

TEST(AppKeyLearning, KnobLearnsItsMinusKeyThenItsPlusKey) {
    Learning l(KNOB_A_DOWN);
    l.key("A");
    EXPECT_EQ(l.rig.status(), "knob A - = A");
    EXPECT_EQ(l.app().map_target, KNOB_A_UP) << "the + key comes next";

    l.key("A");
    EXPECT_EQ(l.rig.status(), "A is already the \u2212 key. Press another key for +");
    EXPECT_EQ(l.app().map_target, KNOB_A_UP) << "still waiting";

    l.key("S");
    EXPECT_EQ(l.rig.status(), "Knob A:  \u2212 = A   + = S");
    EXPECT_FALSE(l.app().map_target);
    EXPECT_TRUE(l.app().map_mode) << "MAP KEYS stays on";
    EXPECT_EQ(l.app().keymap.lookup(KeyCombo::key("A")), KNOB_A_DOWN);
    EXPECT_EQ(l.app().keymap.lookup(KeyCombo::key("S")), KNOB_A_UP);
    EXPECT_EQ(l.on_disk(), l.app().keymap);
    EXPECT_TRUE(l.rig.inputs().empty()) << "no key reached the panel";
}

TEST(AppKeyLearning, PlusKeyLearnedAsMinusMovesAndTheSummaryNamesWhatIsLeft) {
    Learning l(KNOB_A_DOWN);
    l.key("S");  // knob A's + key
    EXPECT_EQ(l.app().keymap.lookup(KeyCombo::key("S")), KNOB_A_DOWN);
    EXPECT_FALSE(l.app().keymap.lookup(KeyCombo::key("A"))) << "one key per action";
    EXPECT_EQ(l.app().map_target, KNOB_A_UP);

    l.app().map_target = Action::turn(1, true);  // knob B's + key, without its − key
    l.app().keymap.remove_action(Action::turn(1, false));
    l.key("F13");
    EXPECT_EQ(l.rig.status(), "Knob B:  \u2212 = \u2014   + = F13");
}

TEST(AppKeyLearning, KeyBoundToItsOwnControlIsRenewed) {
    Learning l(PLAY);
    l.key("Space");
    EXPECT_EQ(l.rig.status(), "[PLAY] = Space");
    EXPECT_FALSE(l.app().map_target);
    EXPECT_FALSE(l.app().key_conflict);
    EXPECT_EQ(l.app().keymap.entries.back(), (KeyBinding{KeyCombo::key("Space"), PLAY}));
    EXPECT_EQ(l.app().keymap.entries.size(), Keymap::defaults().entries.size());
}

TEST(AppKeyLearning, KeyOfAnotherControlRaisesTheConflict) {
    Learning l(PLAY);
    l.key("Q");  // trig 9
    ASSERT_TRUE(l.app().key_conflict);
    EXPECT_EQ(l.app().key_conflict->combo, KeyCombo::key("Q"));
    EXPECT_EQ(l.app().key_conflict->new_action, PLAY);
    EXPECT_EQ(l.app().key_conflict->old_action, Action::press(panel_key(PanelKind::Trig, 8)));
    EXPECT_TRUE(l.app().key_conflict_guard);
    EXPECT_FALSE(l.app().map_target);
    EXPECT_EQ(l.app().keymap, Keymap::defaults()) << "nothing bound until the dialog says so";

    // Confirmed, the dialog binds it.
    l.app().assign_mapped_key(l.app().key_conflict->combo, l.app().key_conflict->new_action);
    EXPECT_EQ(l.app().keymap.lookup(KeyCombo::key("Q")), PLAY);
    EXPECT_FALSE(l.app().keymap.lookup(KeyCombo::key("Space")));
}

TEST(AppKeyLearning, EscapeCancelsAndDeleteClears) {
    {
        Learning l(PLAY);
        l.key("Escape");
        EXPECT_EQ(l.rig.status(), "Mapping cancelled");
        EXPECT_FALSE(l.app().map_target);
        EXPECT_EQ(l.app().keymap, Keymap::defaults());
    }
    Learning l(PLAY);
    l.key("Delete");
    EXPECT_EQ(l.rig.status(), "Cleared key of [PLAY]");
    EXPECT_FALSE(l.app().map_target);
    EXPECT_FALSE(l.app().keymap.lookup(KeyCombo::key("Space")));
    EXPECT_EQ(l.on_disk(), l.app().keymap);

    // With a modifier held they are keys like any other.
    l.app().map_target = PLAY;
    l.rig.hold_modifiers({.ctrl = true});
    l.key("Escape");
    EXPECT_EQ(l.rig.status(), "[PLAY] = Ctrl+Escape");
}

TEST(AppKeyLearning, OnlyTheFirstNewPressOfAFrameCounts) {
    Learning l(PLAY);
    l.rig.pc_repeat("X");
    l.rig.pc_up("Y");
    l.rig.pc_down("ShiftLeft");
    l.rig.pc_down("F13");
    l.rig.pc_down("F14");
    l.rig.frame();
    EXPECT_EQ(l.app().keymap.lookup(KeyCombo::key("F13")), PLAY);
    EXPECT_FALSE(l.app().keymap.lookup(KeyCombo::key("F14")));
}

TEST(AppKeyLearning, ModifierAloneOrInAChord) {
    // Pressed and released alone: the modifier itself.
    Learning l(Action::press(panel_key(PanelKind::Trk)));
    l.rig.hold_modifiers({.shift = true});
    l.rig.frame();
    EXPECT_TRUE(l.app().map_pending_modifier);
    EXPECT_TRUE(l.app().map_target) << "nothing learned while it is held";
    l.rig.hold_modifiers({});
    l.rig.frame();
    EXPECT_EQ(l.rig.status(), "[TRK] = Shift");
    EXPECT_FALSE(l.app().map_pending_modifier);

    // Held with a key: the chord, and its release learns nothing more.
    l.app().map_target = PLAY;
    l.rig.hold_modifiers({.shift = true});
    l.rig.frame();
    l.key("P");
    EXPECT_EQ(l.rig.status(), "[PLAY] = Shift+P");
    l.app().map_target = PLAY;
    l.rig.hold_modifiers({});
    l.rig.frame();
    EXPECT_EQ(l.app().map_target, PLAY);
    EXPECT_EQ(l.app().keymap.lookup(KeyCombo{KeyCombo::Kind::Shift, {}}), Action::press(panel_key(PanelKind::Trk)));
}

TEST(AppKeyLearning, UnwritableDataFolderIsReportedAndTheMapKeptInMemory) {
    const std::string failed = "Could not save keymap: ";
    {
        Learning l(PLAY);
        block_data_folder();
        l.key("F13");
        EXPECT_TRUE(l.rig.status().starts_with(failed)) << l.rig.status();
        EXPECT_GT(l.rig.status().size(), failed.size());
        EXPECT_EQ(l.app().keymap.lookup(KeyCombo::key("F13")), PLAY);
        EXPECT_FALSE(l.app().map_target);
    }
    {
        Learning l(KNOB_A_DOWN);
        block_data_folder();
        l.key("F13");
        EXPECT_TRUE(l.rig.status().starts_with(failed)) << l.rig.status();
        l.key("F14");
        EXPECT_TRUE(l.rig.status().starts_with(failed)) << "the knob summary does not hide it: " << l.rig.status();
        EXPECT_FALSE(l.app().map_target);
        EXPECT_EQ(l.app().keymap.lookup(KeyCombo::key("F14")), KNOB_A_UP);
    }
    Learning l(PLAY);
    block_data_folder();
    l.key("Delete");
    EXPECT_TRUE(l.rig.status().starts_with(failed)) << l.rig.status();
    EXPECT_FALSE(l.app().keymap.lookup(KeyCombo::key("Space")));
    EXPECT_FALSE(l.app().map_target);
}

}  // namespace
}  // namespace quill
