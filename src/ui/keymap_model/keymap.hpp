// The PC key map's records: key combinations, panel keys, actions, bindings and
// the map itself, with the default map, loading and migrating keymap.json,
// saving it, and the edits that key learning makes. Plain values without any
// window-toolkit type, so that the map and its tests build without the window
// libraries. The texts shown for them are in keymap_text.hpp.
// Thread: UI
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "params/machine.hpp"
#include "util/result.hpp"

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

    // "Shift", "Ctrl" or "Alt" for a modifier alone, else the name.
    std::string text() const;
    // The name cut at every "+", each part shortened by abbreviate_key_part
    // ("Shift+Minus" shows as "S+-"); a modifier alone as text().
    std::string display_text() const;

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

    // The key's identifier text, unique per key: "Trig(0)", "PageKey(Src)",
    // "Play" ... (the key widgets' identifiers).
    std::string fmt_debug() const;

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

// The key names of the modifier keys; a map never binds them as a Key.
inline constexpr std::array<std::string_view, 8> MODIFIER_KEY_NAMES{
    "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight", "SuperLeft", "SuperRight",
};

// Keys that maps older than `version` did not have, added when free.
struct AddedKey {
    std::string_view name;
    std::uint32_t version;
    PanelKey key;
};
inline constexpr std::array<AddedKey, 5> ADDED_KEYS{{
    {"O", 3, {PanelKey::Kind::Ptn, 0}},
    {"L", 3, {PanelKey::Kind::Keyboard, 0}},
    {"F4", 4, {PanelKey::Kind::Settings, 0}},
    {"F11", 4, {PanelKey::Kind::Song, 0}},
    {"F12", 4, {PanelKey::Kind::PresetKit, 0}},
}};

// The data knobs' keys, knob A to H: (down, up). OLD_KNOB_KEYS is the layout
// of maps before version 6.
using KnobKeys = std::array<std::pair<std::string_view, std::string_view>, 8>;
inline constexpr KnobKeys KNOB_KEYS{{
    {"A", "S"}, {"D", "F"}, {"G", "H"}, {"J", "K"}, {"Z", "X"}, {"C", "V"}, {"B", "N"}, {"M", "Comma"},
}};
inline constexpr KnobKeys OLD_KNOB_KEYS{{
    {"A", "G"}, {"S", "H"}, {"D", "J"}, {"F", "K"}, {"Z", "B"}, {"X", "N"}, {"C", "M"}, {"V", "Comma"},
}};

// The bindings in order (the first binding of a combo wins) and the version of
// the map's layout.
struct Keymap {
    static constexpr std::uint32_t CURRENT_VERSION = 6;

    std::uint32_t version = 0;
    std::vector<KeyBinding> entries;

    // The default map, at the current version.
    static Keymap defaults();

    // keymap.json of the data folder (settings_dir() when none is given), read
    // and brought forward to the current version in memory; the defaults when
    // the file is missing or does not read. Never fails, reports nothing and
    // never writes the file.
    static Keymap load();
    static Keymap load(const std::filesystem::path& data_folder);

    // Why keymap.json of the data folder is there but does not read, so that
    // load() gives the defaults; nothing when it reads or is missing.
    static std::optional<std::string> unread(const std::filesystem::path& data_folder);

    // Writes keymap.json whole (temporary file, then rename), creating the data
    // folder first. A file there that does not read is moved aside first, to
    // "keymap.json.unreadable" (".unreadable-2", ...). A failure gives the
    // system's error text; the file then keeps its old content.
    Status save() const;
    Status save(const std::filesystem::path& data_folder) const;

    // The action of the first binding of `combo`.
    std::optional<Action> lookup(const KeyCombo& combo) const;

    // The removals keep the order of the bindings that stay.
    void remove_combo(const KeyCombo& combo);
    void remove_action(const Action& action);
    void remove_combo_or_action(const KeyCombo& combo, const Action& action);
    // Every turn of a data knob (0..7).
    void remove_data_knob_turns();
    // Every Key binding whose name is one of `names`.
    void remove_keys_named(std::span<const std::string_view> names);

    // Brings a map read from a file of an older version forward to the current
    // layout (the steps of load after reading).
    void migrate();

    bool operator==(const Keymap&) const = default;
};

// The path of keymap.json in a data folder.
std::filesystem::path keymap_path(const std::filesystem::path& data_folder);

}  // namespace quill
