/*
 * Turns a Keymap into the text of keymap.json and back, with a read_value and a write_value
 * overload for each record. The calls nest as the data does: map, entries, binding, then combo and
 * action, then panel key. A reader fills a local value and assigns `out` only on success, so a
 * failure leaves the caller's value as it was. The failure travels up as false to
 * keymap_from_json(), which returns the reader's error text.
 */
#include "ui/keymap_model/keymap_json.hpp"

#include <array>
#include <optional>
#include <string>

#include "json/record.hpp"
#include "json/values.hpp"
#include "json/writer.hpp"

namespace quill {
namespace {

// The order must be that of KeyCombo::Kind, because reading casts the index to the kind and
// writing indexes by the kind: "Ctrl" stands at 3, the value of Kind::Ctrl. A changed spelling
// would keep saved maps from reading.
constexpr std::array<std::string_view, 5> COMBO_NAMES{"Key", "Chord", "Shift", "Ctrl", "Alt"};
// Must follow the order of PanelKey::Kind: "Play" is at 8 in both. A name inserted in only one of
// them would shift the keys after it.
constexpr std::array<std::string_view, 21> PANEL_KEY_NAMES{
    "Trig", "PageKey", "Func", "Trk",  "Ptn",   "Song",  "Keyboard", "Rec",     "Play",    "Stop",      "Yes",
    "No",   "Up",      "Down", "Left", "Right", "Page",  "Tempo",    "Samples", "Settings", "PresetKit",
};
constexpr std::array<std::string_view, 2> ACTION_NAMES{"Press", "Turn"};
constexpr json::Field TURN_FIELDS[] = {{"knob"}, {"up"}};
// Without "version" the map keeps 0, so migrate() treats it as older than any numbered layout.
constexpr json::Field KEYMAP_FIELDS[] = {{"version", json::Need::Defaulted}, {"entries"}};

// A variant that carries a value, given as a bare name.
bool fail_missing_payload(json::Reader& r, std::string_view expected) {
    return r.fail("invalid type: unit variant, expected " + std::string(expected));
}

// A variant without a value is only ever its bare name; {"Shift": null} does
// not read.
bool fail_unit_payload(json::Reader& r) { return r.fail("invalid type: newtype variant, expected unit variant"); }

// A page name as a bare string.
bool read_page_name(json::Reader& r, std::uint8_t& index) {
    // Tested before read_string() so that a value of another type, such as a number, fails with a
    // message that asks for a page name.
    if (r.peek_token() != '"') return r.fail_invalid_type("a page name");
    std::string name;
    if (!r.read_string(name)) return false;
    const std::optional<Page> page = page_from_name(name);
    if (!page) return json::fail_unknown_variant(r, name, PAGE_NAMES);
    index = static_cast<std::uint8_t>(*page);
    return true;
}

}  // namespace

bool read_value(json::Reader& r, KeyCombo& out) {
    KeyCombo combo;
    // `payload` tells {"Key": "A"} from a bare "Key". Key and Chord need the value and fail
    // without it; Shift, Ctrl and Alt are the reverse and fail when a value is there.
    if (!json::read_enum(r, COMBO_NAMES, [&](json::Reader& rr, std::size_t i, bool payload) {
            combo.kind = static_cast<KeyCombo::Kind>(i);
            if (combo.has_name())
                return payload ? rr.read_string(combo.name) : fail_missing_payload(rr, "newtype variant");
            return !payload || fail_unit_payload(rr);
        }))
        return false;
    out = std::move(combo);
    return true;
}

bool read_value(json::Reader& r, PanelKey& out) {
    PanelKey key;
    if (!json::read_enum(r, PANEL_KEY_NAMES, [&](json::Reader& rr, std::size_t i, bool payload) {
            key.kind = static_cast<PanelKey::Kind>(i);
            if (!key.has_index()) return !payload || fail_unit_payload(rr);
            if (!payload) return fail_missing_payload(rr, "newtype variant");
            if (key.kind == PanelKey::Kind::Trig) return rr.read_int(key.index);
            return read_page_name(rr, key.index);
        }))
        return false;
    out = key;
    return true;
}

bool read_value(json::Reader& r, Action& out) {
    Action action;
    if (!json::read_enum(r, ACTION_NAMES, [&](json::Reader& rr, std::size_t i, bool payload) {
            action.kind = static_cast<Action::Kind>(i);
            if (action.kind == Action::Kind::Press)
                return payload ? read_value(rr, action.key) : fail_missing_payload(rr, "newtype variant");
            if (!payload) return fail_missing_payload(rr, "struct variant");
            // The field index follows TURN_FIELDS: 0 is the knob, 1 the direction. Reordering that
            // table would swap the two reads.
            return json::read_struct(rr, "variant Action::Turn", TURN_FIELDS, [&](json::Reader& t, std::size_t f) {
                return f == 0 ? t.read_int(action.knob) : t.read_bool(action.up);
            });
        }))
        return false;
    out = action;
    return true;
}

bool read_value(json::Reader& r, KeyBinding& out) {
    KeyBinding binding;
    if (!json::read_tuple(r, 2, [&](json::Reader& rr, std::size_t i) {
            return i == 0 ? read_value(rr, binding.combo) : read_value(rr, binding.action);
        }))
        return false;
    out = std::move(binding);
    return true;
}

bool read_value(json::Reader& r, Keymap& out) {
    // Only the object form: a map written as [version, entries] does not read.
    if (r.peek_token() == '[') return r.fail_invalid_type("struct Keymap");
    Keymap map;
    if (!json::read_struct(r, "Keymap", KEYMAP_FIELDS, [&](json::Reader& rr, std::size_t f) {
            return f == 0 ? rr.read_int(map.version) : json::read_value(rr, map.entries);
        }))
        return false;
    out = std::move(map);
    return true;
}

void write_value(json::ValueWriter& w, const KeyCombo& combo) {
    // The remainder keeps the index inside the table; for the five kinds it changes nothing.
    const std::string_view name = COMBO_NAMES[static_cast<std::size_t>(combo.kind) % COMBO_NAMES.size()];
    if (combo.kind != KeyCombo::Kind::Key && combo.kind != KeyCombo::Kind::Chord) {
        w.variant(name);
        return;
    }
    // A variant with a value is an object with one field, so the chord Shift+Minus becomes
    // {"Chord": "Shift+Minus"}.
    w.begin_record("KeyCombo");
    w.field(name);
    w.string(combo.name);
    w.end_record();
}

void write_value(json::ValueWriter& w, const PanelKey& key) {
    const std::string_view name = PANEL_KEY_NAMES[static_cast<std::size_t>(key.kind) % PANEL_KEY_NAMES.size()];
    if (!key.has_index()) {
        w.variant(name);
        return;
    }
    // The first trig key goes out as {"Trig": 0}, while a page key carries its page's name, the
    // same two forms that the reader takes.
    w.begin_record("PanelKey");
    w.field(name);
    if (key.kind == PanelKey::Kind::Trig)
        w.integer(key.index);
    else
        w.variant(PAGE_NAMES[key.index % PAGE_NAMES.size()]);
    w.end_record();
}

void write_value(json::ValueWriter& w, const Action& action) {
    w.begin_record("Action");
    if (action.kind == Action::Kind::Press) {
        w.field("Press");
        write_value(w, action.key);
    } else {
        w.field("Turn");
        // The inner record holds the turn's fields: LEVEL up becomes {"Turn": {"knob": 8, "up":
        // true}}.
        w.begin_record("Turn");
        json::write_field(w, "knob", action.knob);
        json::write_field(w, "up", action.up);
        w.end_record();
    }
    w.end_record();
}

void write_value(json::ValueWriter& w, const KeyBinding& binding) {
    w.begin_tuple();
    write_value(w, binding.combo);
    write_value(w, binding.action);
    w.end_tuple();
}

void write_value(json::ValueWriter& w, const Keymap& map) {
    w.begin_record("Keymap");
    // Written as it stands. load() has already raised it to the current version, so a map saved
    // after loading does not go through the old layout steps again.
    json::write_field(w, "version", map.version);
    json::write_field(w, "entries", map.entries);
    w.end_record();
}

std::string keymap_to_json_pretty(const Keymap& map) { return json::write_text(map, json::Form::Pretty); }

Result<Keymap> keymap_from_json(std::string_view text) {
    json::ReadResult<Keymap> read = json::read_text<Keymap>(text);
    if (!read.value) return Error{std::move(read.error)};
    return std::move(*read.value);
}

}  // namespace quill
