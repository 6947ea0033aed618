// The PC key map's records: key combinations, panel keys, actions, bindings and
// the map itself. Plain values without any window-toolkit type, so that the
// file codec and its tests build without the window libraries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "params/machine.hpp"

namespace quill {

// The modifier keys held with a key event.
struct KeyModifiers {
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
};

// A PC key combination. Key and Chord carry a name (a key name, or modifier
// names and a key name joined by "+"); Shift, Ctrl and Alt are a modifier
// pressed alone.
struct KeyCombo {
    enum class Kind : std::uint8_t { Key = 0, Chord = 1, Shift = 2, Ctrl = 3, Alt = 4 };
    Kind kind = Kind::Key;
    std::string name;  // Key and Chord only

    static KeyCombo key(std::string name) { return KeyCombo{Kind::Key, std::move(name)}; }
    static KeyCombo chord(std::string name) { return KeyCombo{Kind::Chord, std::move(name)}; }

    bool has_name() const noexcept { return kind == Kind::Key || kind == Kind::Chord; }

    // The combination of a key event: "Ctrl+", "Alt+" and "Shift+" for the held
    // modifiers, in that order, before the key's name, as a Chord; the bare
    // name as a Key when no modifier is held.
    static KeyCombo from_key(KeyModifiers mods, std::string_view key);

    // Same kind and, for Key and Chord, the same name byte for byte.
    friend bool operator==(const KeyCombo& a, const KeyCombo& b) noexcept {
        if (a.kind != b.kind) return false;
        return !a.has_name() || a.name == b.name;
    }
};

// A key of the instrument's panel: its kind and, for Trig (0-based trig key)
// and PageKey (a Page), an index.
struct PanelKey {
    enum class Kind : std::uint8_t {
        Trig, PageKey, Func, Trk, Ptn, Song, Keyboard, Rec, Play, Stop, Yes, No,
        Up, Down, Left, Right, Page, Tempo, Samples, Settings, PresetKit,
    };
    Kind kind = Kind::Func;
    std::uint8_t index = 0;

    bool has_index() const noexcept { return kind == Kind::Trig || kind == Kind::PageKey; }

    // Same kind and, for Trig and PageKey only, the same index.
    friend bool operator==(const PanelKey& a, const PanelKey& b) noexcept {
        return a.kind == b.kind && (!a.has_index() || a.index == b.index);
    }
};

// What a binding does: press a panel key, or turn a knob one step.
struct Action {
    enum class Kind : std::uint8_t { Press = 0, Turn = 1 };
    Kind kind = Kind::Press;
    PanelKey key;           // Press
    std::uint8_t knob = 0;  // Turn: 0..7 data knobs A..H, 8 LEVEL/DATA, 9 MAIN VOL
    bool up = false;        // Turn: true turns up

    friend bool operator==(const Action& a, const Action& b) noexcept {
        if (a.kind != b.kind) return false;
        return a.kind == Kind::Press ? a.key == b.key : a.knob == b.knob && a.up == b.up;
    }

    static Action press(PanelKey key) { return Action{Kind::Press, key, 0, false}; }
    static Action turn(std::uint8_t knob, bool up) { return Action{Kind::Turn, {}, knob, up}; }
};

struct KeyBinding {
    KeyCombo combo;
    Action action;

    bool operator==(const KeyBinding&) const = default;
};

// The bindings in order (the first binding of a combo wins) and the version of
// the map's layout.
struct Keymap {
    static constexpr std::uint32_t CURRENT_VERSION = 6;

    std::uint32_t version = 0;
    std::vector<KeyBinding> entries;

    // The default map, at the current version.
    static Keymap defaults();

    // The action of the first binding of `combo`.
    std::optional<Action> lookup(const KeyCombo& combo) const;

    bool operator==(const Keymap&) const = default;
};

}  // namespace quill
