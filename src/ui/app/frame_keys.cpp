// PC keys in the frame: through the key map they press and release panel keys
// and turn knobs. A bound chord acts alone (the panel keys of its modifiers
// read as up meanwhile); a held key presses its panel key once, however often
// it repeats, while a key bound to a knob turns it on every repeat. Losing the
// window's focus lets every held key go.
#include <algorithm>
#include <string>
#include <vector>

#include "ui/app/app.hpp"
#include "ui/app/pc_keys.hpp"

namespace quill {

namespace {

// The panel key a modifier alone presses, if the map binds it to a press.
std::optional<PanelKey> modifier_press(const Keymap& keymap, KeyCombo::Kind modifier) {
    const auto action = keymap.lookup(KeyCombo{modifier, {}});
    if (!action || action->kind != Action::Kind::Press) return std::nullopt;
    return action->key;
}

// Ctrl+Minus, Ctrl+Plus and Ctrl+Equals zoom the window when no binding takes
// them; 0 for any other key event.
int zoom_direction(const KeyEvent& e, const std::string& key) {
    if (!e.pressed || !e.modifiers.ctrl || e.modifiers.alt) return 0;
    if (key == "Minus") return -1;
    if (key == "Plus" || key == "Equals") return 1;
    return 0;
}

}  // namespace

void App::frame_pc_keys(const FrameInput& input) {
    if (!input.focused) {
        release_all_keys_on_focus_loss();
        return;
    }
    if (map_target) {
        learn_keys(input);
        return;
    }
    map_pending_modifier.reset();
    const bool dialog_open = key_conflict || reset_keys_dialog || factory_reset_dialog || load_dialog || replace_dialog;
    if (dialog_open) {
        modifier_states = input.modifiers;
        return;
    }

    // Modifiers alone, when the map binds them to a panel key.
    for (const auto& [flag, kind] : MODIFIER_FLAGS) {
        const bool down = input.modifiers.*flag;
        if (down == modifier_states.*flag) continue;
        const auto key = modifier_press(keymap, kind);
        if (!key) continue;
        if (down) key_down(key->kind, key->index);
        else release_key(key->kind, key->index);
    }

    for (const KeyEvent& e : input.events) {
        const std::string& key = e.physical ? *e.physical : e.key;
        if (is_modifier_key(key) || is_modifier_key(e.key)) continue;

        if (!e.pressed) {
            const auto it = pc_key_presses.find(key);
            if (it == pc_key_presses.end()) continue;
            const PanelKey released = it->second;
            pc_key_presses.erase(it);
            release_key(released.kind, released.index);
            continue;
        }

        const KeyCombo combo = KeyCombo::from_key(key_modifiers(e.modifiers), key);
        const std::optional<Action> chord_action =
            combo.kind == KeyCombo::Kind::Chord ? keymap.lookup(combo) : std::nullopt;
        if (const int zoom = zoom_direction(e, key); zoom != 0 && !chord_action) {
            if (window) window->zoom(zoom);
            continue;
        }
        std::optional<Action> action = chord_action;
        if (action) {
            // The chord acts alone: the panel keys of its modifiers read as up.
            for (const auto& [flag, kind] : MODIFIER_FLAGS)
                if (e.modifiers.*flag)
                    if (const auto pressed = modifier_press(keymap, kind)) suppressed_keys.push_back(*pressed);
        } else {
            action = keymap.lookup(KeyCombo::key(key));
        }

        if (action && action->kind == Action::Kind::Turn) {
            turn_knob(action->knob, action->up ? 1 : -1);
        } else if (action && !e.repeat && !pc_key_presses.contains(key)) {
            pc_key_presses.emplace(key, action->key);
            key_down(action->key.kind, action->key.index);
        }
        suppressed_keys.clear();
    }
    modifier_states = input.modifiers;
}

void App::release_all_keys_on_focus_loss() {
    if (!screenshot_run()) {
        // The keys pressed before the focus went, also those still waiting
        // to act, are let go after them.
        // Once for the keys that wait: the frames without focus repeat it.
        if (focus_release_waits) return finish_focus_loss();
        std::function<void(App&)> release = [](App& app) {
            app.focus_release_waits = false;
            std::vector<PanelKey> held;
            for (const auto& [key, count] : app.held_keys)
                if (count > 0 && app.is_key_down(key.kind, key.index)) held.push_back(key);
            for (const PanelKey& key : held) {
                app.held_keys[key] = 0;
                app.key_up(key.kind, key.index);
            }
        };
        if (wait_in_order(release)) focus_release_waits = true;
        else release(*this);
    }
    finish_focus_loss();
}

void App::finish_focus_loss() {
    pc_key_presses.clear();
    map_pending_modifier.reset();
    modifier_states = ModifierStates{};
}

}  // namespace quill
