// Key learning (MAP KEYS). While `map_target` names a control, PC keys are not
// played: the first key pressed in a frame is bound to the control. A key is
// learned in one step, a knob in two (its − key, then its + key). Escape stops
// learning, Delete clears the control's keys. A modifier pressed and released
// alone binds the modifier itself; held with another key it makes a chord.
//
// Every change of the map is saved at once; when keymap.json cannot be
// written the binding stays in memory and the status bar says so.
#include <string>
#include <utility>

#include <fmt/format.h>

#include "ui/app/app.hpp"
#include "ui/app/pc_keys.hpp"
#include "ui/keymap_model/keymap_text.hpp"

namespace quill {

namespace {

bool any_modifier(const ModifierStates& m) { return m.shift || m.ctrl || m.alt; }

// The text of the first binding of `action`, or an em dash when it has none.
std::string first_combo_text(const Keymap& keymap, const Action& action) {
    for (const KeyBinding& b : keymap.entries)
        if (b.action == action) return b.combo.text();
    return "\u2014";
}

}  // namespace

void App::learn_keys(const FrameInput& input) {
    // Modifiers: the first one pressed waits; released with no other key in
    // between, it is the key learned, and the frame ends there.
    for (const auto& [flag, kind] : MODIFIER_FLAGS) {
        const bool down = input.modifiers.*flag;
        if (down == modifier_states.*flag) continue;
        if (down) {
            if (!map_pending_modifier) map_pending_modifier = PendingModifier{KeyCombo{kind, {}}, false};
            continue;
        }
        if (!map_pending_modifier || map_pending_modifier->combo.kind != kind) continue;
        const bool alone = !map_pending_modifier->other_key;
        map_pending_modifier.reset();
        if (alone && map_target) {
            map_keys_step(KeyCombo{kind, {}}, *map_target);
            modifier_states = input.modifiers;
            return;
        }
    }

    // The first new press of the frame; repeats, releases and later presses
    // are ignored.
    for (const KeyEvent& e : input.events) {
        const std::string& key = e.physical ? *e.physical : e.key;
        if (!e.pressed || e.repeat || is_modifier_key(key) || is_modifier_key(e.key)) continue;
        if (!map_target) break;
        const Action target = *map_target;
        const bool plain = !any_modifier(e.modifiers);
        if (plain && key == "Escape") {
            map_target.reset();
            set_status_message("Mapping cancelled");
        } else if (plain && key == "Delete") {
            keymap.remove_action(target);
            map_target.reset();
            if (const Status saved = keymap.save(); !saved)
                set_status_message_owned("Could not save keymap: " + saved.error());
            else
                set_status_message_owned("Cleared key of " + action_label(target));
        } else {
            if (map_pending_modifier) map_pending_modifier->other_key = true;
            map_keys_step(KeyCombo::from_key(key_modifiers(e.modifiers), key), target);
        }
        break;
    }
    modifier_states = input.modifiers;
}

void App::map_keys_step(const KeyCombo& combo, Action target) {
    const std::optional<Action> bound = keymap.lookup(combo);
    const bool same_knob = bound && bound->kind == Action::Kind::Turn && target.kind == Action::Kind::Turn &&
                           bound->knob == target.knob;
    // Unbound, bound to the target itself, or the knob's + key learned as its
    // − key (it moves).
    if (!bound || *bound == target || (same_knob && bound->up && !target.up)) {
        assign_mapped_key(combo, target);
        return;
    }
    if (same_knob) {  // the knob's − key offered as its + key
        set_status_message_owned(fmt::format("{} is already the \u2212 key. Press another key for +", combo.text()));
        return;
    }
    // Bound to another control: the conflict dialog asks whether to move it.
    key_conflict = KeyConflict{combo, target, *bound};
    key_conflict_guard = true;
    map_target.reset();
}

void App::assign_mapped_key(KeyCombo combo, Action action) {
    // Afterwards the combo has one action and the action one combo.
    keymap.remove_combo_or_action(combo, action);
    const std::string combo_text = combo.text();
    keymap.entries.push_back(KeyBinding{std::move(combo), action});
    const Status saved = keymap.save();
    if (!saved)
        set_status_message_owned("Could not save keymap: " + saved.error());
    else
        set_status_message_owned(fmt::format("{} = {}", action_label(action), combo_text));

    if (action.kind == Action::Kind::Press) {
        map_target.reset();
    } else if (!action.up) {
        map_target = Action::turn(action.knob, true);  // the + key comes next
    } else {
        map_target.reset();
        // The knob's two keys; a failed save keeps its message instead.
        if (saved)
            set_status_message_owned(fmt::format("Knob {}:  \u2212 = {}   + = {}", knob_label(action.knob),
                                                 first_combo_text(keymap, Action::turn(action.knob, false)),
                                                 first_combo_text(keymap, Action::turn(action.knob, true))));
    }
}

}  // namespace quill
