// keymap.json: the key map as JSON.
//
// {"version": 6, "entries": [[combo, action], ...]}, where a combo is
// {"Key": name}, {"Chord": text} or one of "Shift", "Ctrl", "Alt"; an action is
// {"Press": panel key} or {"Turn": {"knob": n, "up": bool}}; a panel key is
// {"Trig": n}, {"PageKey": page name} or a kind name such as "Play".
//
// Reading also accepts a missing "version" (0), unknown keys in the map and in
// a Turn (skipped) and a Turn as [knob, up]. Everything else fails with the
// JSON reader's error text: the map as an array, a variant without a value
// written as {"Shift": null}, a repeated key, a number out of its range or
// written with a fraction ("1.0"), trailing text.
// Thread: UI
#pragma once

#include <string>
#include <string_view>

#include "json/reader.hpp"
#include "json/value_writer.hpp"
#include "ui/keymap_model/keymap.hpp"
#include "util/result.hpp"

namespace quill {

bool read_value(json::Reader& r, KeyCombo& out);
bool read_value(json::Reader& r, PanelKey& out);
bool read_value(json::Reader& r, Action& out);
bool read_value(json::Reader& r, KeyBinding& out);
bool read_value(json::Reader& r, Keymap& out);

void write_value(json::ValueWriter& w, const KeyCombo& combo);
void write_value(json::ValueWriter& w, const PanelKey& key);
void write_value(json::ValueWriter& w, const Action& action);
void write_value(json::ValueWriter& w, const KeyBinding& binding);
void write_value(json::ValueWriter& w, const Keymap& map);

// The pretty text of keymap.json, and its reader.
std::string keymap_to_json_pretty(const Keymap& map);
Result<Keymap> keymap_from_json(std::string_view text);

}  // namespace quill
