// The texts by which bindings are shown: labels of panel keys, knobs and
// actions, the words of an action in a sentence, shortened key names, and the
// order of bindings by their text. (KeyCombo::text, KeyCombo::display_text and
// PanelKey::fmt_debug are members of the records.)
// Thread: any (pure)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "params/machine.hpp"
#include "ui/keymap_model/keymap.hpp"

namespace quill {

// The short form of one part of a key name ("Shift" → "S", "PageDown" →
// "PgDn", "Comma" → ","); any other part is returned as it is.
std::string_view abbreviate_key_part(std::string_view part);

// The panel's label of a key: "1" to "16" for trig keys, "TRIG" ... "MOD" for
// page keys, "PLAY", "SAMPLING", "PRESET/KIT" ...
std::string panel_key_label(PanelKey key);

// "A" to "H" for the data knobs 0..7, "LEVEL" for 8, "MAIN VOL" for any other.
std::string_view knob_label(std::uint8_t knob);

// "[PLAY]" for a press, "knob A +" / "knob A -" for a turn.
std::string action_label(const Action& action);

// An action in a sentence: "press the PLAY key", "turn knob A up"; with
// `plural` the verb takes its third-person form ("presses", "turns").
std::string action_words(const Action& action, bool plural);

// A page's identifier text: "Trig", "Src", "Fltr", "Amp", "Fx", "Mod".
std::string fmt_debug(Page page);

// Whether a's combo text sorts before b's: byte by byte, a prefix first.
bool binding_text_less(const KeyBinding& a, const KeyBinding& b);

// Sorts by binding_text_less; bindings of equal text keep their order.
void sort_bindings_by_text(std::vector<KeyBinding>& bindings);

}  // namespace quill
