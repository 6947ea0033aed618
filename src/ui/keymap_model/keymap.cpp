/*
 * Builds the default key map, loads and saves keymap.json, and edits the list of bindings that key
 * learning changes. load() starts from defaults(), swaps in the parsed file if there is one, and
 * passes the result through migrate(), which rewrites bindings of older layouts step by step. The
 * steps share one list, `entries`, where lookup() takes the first match, so they test or clear a
 * combo before they bind it. The version is raised last because the steps test it.
 */
#include "ui/keymap_model/keymap.hpp"

#include <algorithm>

#include "model/folders.hpp"
#include "ui/keymap_model/keymap_json.hpp"
#include "ui/keymap_model/keymap_text.hpp"
#include "util/atomic_file.hpp"
#include "util/out_of_memory.hpp"
#include "util/text_file.hpp"
#include "util/unreadable_file.hpp"

namespace quill {
namespace {

using PK = PanelKey::Kind;

// Appends without looking for duplicates; an earlier entry with the same combo would still win in
// lookup().
void bind(Keymap& map, KeyCombo combo, Action action) {
    map.entries.push_back(KeyBinding{std::move(combo), action});
}

KeyCombo key_combo(std::string_view name) { return KeyCombo::key(std::string(name)); }

// The 16 data-knob bindings of a layout, knob by knob, down then up.
std::vector<KeyBinding> knob_bindings(const KnobKeys& keys) {
    std::vector<KeyBinding> out;
    for (std::uint8_t k = 0; k < keys.size(); ++k) {
        out.push_back({key_combo(keys[k].first), Action::turn(k, false)});
        out.push_back({key_combo(keys[k].second), Action::turn(k, true)});
    }
    return out;
}

// The kind is tested first because a Press carries knob 0, which would otherwise pass as data knob
// A.
bool turns_data_knob(const Action& a) { return a.kind == Action::Kind::Turn && a.knob < 8; }

// Maps up to version 1 turned LEVEL with "Minus" and "Equals"; they now turn
// MAIN VOL ("Equals" as "Plus") and LEVEL takes the Shift chords.
void move_volume_keys(Keymap& map) {
    struct Row {
        std::string_view old_key, new_key, chord;
        bool up;
    };
    // A version 1 map with Minus on LEVEL down ends with Minus on MAIN VOL down and Shift+Minus on
    // LEVEL down. Each row is decided alone, so one direction can move while the other stays.
    constexpr Row rows[] = {{"Minus", "Minus", "Shift+Minus", false}, {"Equals", "Plus", "Shift+Plus", true}};
    for (const Row& row : rows) {
        const KeyCombo old_key = key_combo(row.old_key);
        const KeyCombo new_key = key_combo(row.new_key);
        const KeyCombo chord = KeyCombo::chord(std::string(row.chord));
        const Action level = Action::turn(8, row.up);
        const Action main_vol = Action::turn(9, row.up);
        if (map.lookup(old_key) != level) continue;
        if (std::ranges::any_of(map.entries, [&](const KeyBinding& b) { return b.action == main_vol; })) continue;
        if (map.lookup(chord)) continue;
        // Where the name stays the same, as with Minus, this lookup would find the old LEVEL
        // binding itself, so only Equals becoming Plus is tested.
        if (row.old_key != row.new_key && map.lookup(new_key)) continue;
        map.remove_combo(old_key);
        map.remove_combo_or_action(new_key, main_vol);
        bind(map, new_key, main_vol);
        map.remove_combo_or_action(chord, level);
        bind(map, chord, level);
    }
}

void add_new_keys(Keymap& map) {
    for (const AddedKey& row : ADDED_KEYS) {
        // A version 3 map gets F4, F11 and F12 but not O and L: its layout already had those two,
        // so their absence is kept.
        if (map.version >= row.version) continue;
        const KeyCombo combo = key_combo(row.name);
        const Action action = Action::press(row.key);
        if (map.lookup(combo)) continue;
        if (std::ranges::any_of(map.entries, [&](const KeyBinding& b) { return b.action == action; })) continue;
        bind(map, combo, action);
    }
}

// Before version 5 Shift pressed FUNC and Tab TRK; they trade places.
void trade_trk_and_func(Keymap& map) {
    const KeyCombo tab = key_combo("Tab");
    const KeyCombo shift{KeyCombo::Kind::Shift, {}};
    const Action trk = Action::press({PK::Trk, 0});
    const Action func = Action::press({PK::Func, 0});
    // Both keys must still have their old actions; changing Tab alone, for example, could leave
    // TRK without a key.
    if (map.lookup(tab) != trk || map.lookup(shift) != func) return;
    for (KeyBinding& b : map.entries) {
        if (b.combo == shift) b.action = trk;
        else if (b.combo == tab) b.action = func;
    }
}

// A map that still turns the data knobs with exactly the old 16 keys gets the
// new layout, unless one of the new keys is taken by something else: then the
// old bindings stay, moved to the end in text order.
void relayout_data_knobs(Keymap& map) {
    std::vector<KeyBinding> old_layout = knob_bindings(OLD_KNOB_KEYS);
    sort_bindings_by_text(old_layout);
    std::vector<KeyBinding> current;
    for (const KeyBinding& b : map.entries)
        if (turns_data_knob(b.action)) current.push_back(b);
    sort_bindings_by_text(current);
    // Both lists are sorted, so the order in the file does not matter. One extra, missing or
    // changed data-knob binding makes them differ, and the user's own layout stays.
    if (current != old_layout) return;
    map.remove_data_knob_turns();
    // Both layouts use the same 16 keys, so the old turns must be removed first or each lookup
    // would succeed. After that a key is taken only if it had a second binding.
    const bool new_keys_taken = std::ranges::any_of(KNOB_KEYS, [&](const auto& pair) {
        return map.lookup(key_combo(pair.first)) || map.lookup(key_combo(pair.second));
    });
    const std::vector<KeyBinding> added = new_keys_taken ? old_layout : knob_bindings(KNOB_KEYS);
    map.entries.insert(map.entries.end(), added.begin(), added.end());
}

}  // namespace

KeyCombo KeyCombo::from_key(KeyModifiers mods, std::string_view key) {
    std::string text;
    if (mods.ctrl) text += "Ctrl+";
    if (mods.alt) text += "Alt+";
    if (mods.shift) text += "Shift+";
    // Decided before the key is appended, while the text holds only modifiers: Ctrl and Shift with
    // "A" give the Chord "Ctrl+Shift+A", no modifier gives the Key "A".
    const Kind kind = text.empty() ? Kind::Key : Kind::Chord;
    text += key;
    return KeyCombo{kind, std::move(text)};
}

Keymap Keymap::defaults() {
    Keymap map;
    map.version = CURRENT_VERSION;
    constexpr std::string_view trig_keys[16] = {"1", "2", "3", "4", "5", "6", "7", "8",
                                                "Q", "W", "E", "R", "T", "Y", "U", "I"};
    for (std::uint8_t i = 0; i < 16; ++i) bind(map, key_combo(trig_keys[i]), Action::press({PK::Trig, i}));
    constexpr std::string_view page_keys[6] = {"F5", "F6", "F7", "F8", "F9", "F10"};
    for (std::uint8_t i = 0; i < 6; ++i) bind(map, key_combo(page_keys[i]), Action::press({PK::PageKey, i}));
    constexpr std::pair<std::string_view, PK> panel_keys[] = {
        {"Space", PK::Play},  {"Escape", PK::Stop},   {"F1", PK::Rec},           {"F2", PK::Tempo},
        {"F3", PK::Samples},  {"Tab", PK::Func},      {"Enter", PK::Yes},        {"Backspace", PK::No},
        {"Up", PK::Up},       {"Down", PK::Down},     {"Left", PK::Left},        {"Right", PK::Right},
        {"P", PK::Page},      {"O", PK::Ptn},         {"L", PK::Keyboard},       {"F4", PK::Settings},
        {"F11", PK::Song},    {"F12", PK::PresetKit},
    };
    for (const auto& [name, kind] : panel_keys) bind(map, key_combo(name), Action::press({kind, 0}));
    // Bound as the modifier kind, not as a Key named "ShiftLeft", which migrate() would remove.
    bind(map, KeyCombo{KeyCombo::Kind::Shift, {}}, Action::press({PK::Trk, 0}));
    for (KeyBinding& b : knob_bindings(KNOB_KEYS)) map.entries.push_back(std::move(b));
    bind(map, key_combo("Minus"), Action::turn(9, false));
    bind(map, key_combo("Plus"), Action::turn(9, true));
    bind(map, KeyCombo::chord("Shift+Minus"), Action::turn(8, false));
    bind(map, KeyCombo::chord("Shift+Plus"), Action::turn(8, true));
    return map;
}

std::filesystem::path keymap_path(const std::filesystem::path& data_folder) { return data_folder / "keymap.json"; }

Keymap Keymap::load() { return load(settings_dir()); }

namespace {
// Parses the whole text and drops the result, so unread() and save() judge a file by the reader
// that load() uses.
bool reads_as_keymap(std::string_view text) { return static_cast<bool>(keymap_from_json(text)); }
}  // namespace

std::optional<std::string> Keymap::unread(const std::filesystem::path& data_folder) {
    return why_file_does_not_read(keymap_path(data_folder), MAX_RECORD_FILE_BYTES, reads_as_keymap);
}

Keymap Keymap::load(const std::filesystem::path& data_folder) {
    Keymap map = Keymap::defaults();
    const bool failed = ran_out_of_memory([&] {
        if (Result<std::string> text = read_text_file(keymap_path(data_folder), MAX_RECORD_FILE_BYTES)) {
            // The map is replaced only after the whole text has parsed, so a failed read leaves
            // the defaults, not half a map.
            if (Result<Keymap> read = keymap_from_json(*text)) map = std::move(*read);
        }
    });
    if (failed) map = Keymap::defaults();
    map.migrate();
    return map;
}

// Modifier names go first: a Key "AltLeft" bound to PTN would otherwise count as PTN's key and
// keep "O" from being added. A version 4 map skips the volume step and gets no added keys, but
// still goes through the TRK and FUNC trade and the knob layout check.
void Keymap::migrate() {
    remove_keys_named(MODIFIER_KEY_NAMES);
    if (version <= 1) move_volume_keys(*this);
    add_new_keys(*this);
    if (version < 5) trade_trk_and_func(*this);
    if (version <= 5) relayout_data_knobs(*this);
    version = CURRENT_VERSION;
}

Status Keymap::save() const { return save(settings_dir()); }

Status Keymap::save(const std::filesystem::path& data_folder) const {
    if (Status st = create_folders(data_folder); !st) return st;
    // A file that does not read holds the user's keys all the same.
    if (Status st = set_aside_if_unreadable(keymap_path(data_folder), MAX_RECORD_FILE_BYTES, reads_as_keymap); !st)
        return st;
    return write_file_atomic(keymap_path(data_folder), keymap_to_json_pretty(*this));
}

std::optional<Action> Keymap::lookup(const KeyCombo& combo) const {
    for (const KeyBinding& b : entries)
        if (b.combo == combo) return b.action;
    return std::nullopt;
}

void Keymap::remove_combo(const KeyCombo& combo) {
    std::erase_if(entries, [&](const KeyBinding& b) { return b.combo == combo; });
}

void Keymap::remove_action(const Action& action) {
    std::erase_if(entries, [&](const KeyBinding& b) { return b.action == action; });
}

// Clears both sides, so that one binding added afterwards is the only one for its combo and its
// action: giving X to knob A down drops X's old action and the old key of A down.
void Keymap::remove_combo_or_action(const KeyCombo& combo, const Action& action) {
    std::erase_if(entries, [&](const KeyBinding& b) { return b.combo == combo || b.action == action; });
}

void Keymap::remove_data_knob_turns() {
    std::erase_if(entries, [](const KeyBinding& b) { return turns_data_knob(b.action); });
}

void Keymap::remove_keys_named(std::span<const std::string_view> names) {
    // Only the Key kind is compared; chords and a modifier bound alone stay.
    std::erase_if(entries, [&](const KeyBinding& b) {
        return b.combo.kind == KeyCombo::Kind::Key && std::ranges::find(names, b.combo.name) != names.end();
    });
}

}  // namespace quill
