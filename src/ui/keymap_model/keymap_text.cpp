/*
 * Produces the texts shown for key combos, panel keys, knobs and actions, and the text order of
 * bindings that the knob layout migration relies on. Most texts come from tables indexed by an
 * enum value, so a table and its enum must keep the same order. action_label() and action_words()
 * build on panel_key_label() and knob_label(), and display_text() shortens a combo part by part
 * through abbreviate_key_part().
 */
#include "ui/keymap_model/keymap_text.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

namespace quill {
namespace {

using PK = PanelKey::Kind;

// Matched against a whole part, never inside one; a name that is not listed, such as "F1" or
// "Space", is shown unchanged.
constexpr std::array<std::pair<std::string_view, std::string_view>, 21> KEY_PART_ABBREVIATIONS{{
    {"Alt", "A"},        {"Ctrl", "C"},          {"Shift", "S"},      {"Plus", "+"},       {"Minus", "-"},
    {"Comma", ","},      {"Slash", "/"},         {"Escape", "Esc"},   {"Delete", "Del"},   {"Insert", "Ins"},
    {"PageUp", "PgUp"},  {"PageDown", "PgDn"},   {"Equals", "="},     {"Period", "."},     {"Backtick", "`"},
    {"Backspace", "Bksp"}, {"Backslash", "\\"},  {"Semicolon", ";"},  {"OpenBracket", "["}, {"CloseBracket", "]"},
    {"Quote", "'"},
}};

constexpr std::array<std::string_view, 6> PAGE_KEY_LABELS{"TRIG", "SRC", "FLTR", "AMP", "FX", "MOD"};

// Labels of the kinds without an index, from Func on, in the order of the kinds.
constexpr std::array<std::string_view, 19> PLAIN_KEY_LABELS{
    "FUNC", "TRK", "PTN",  "SONG", "KEYS",  "REC",  "PLAY",  "STOP",     "YES",        "NO",
    "UP",   "DOWN", "LEFT", "RIGHT", "PAGE", "TEMPO", "SAMPLING", "SETTINGS", "PRESET/KIT",
};

// Identifier texts of the kinds, in the order of the kinds.
constexpr std::array<std::string_view, 21> PANEL_KEY_KIND_NAMES{
    "Trig", "PageKey", "Func", "Trk",  "Ptn",   "Song", "Keyboard", "Rec",     "Play",     "Stop",     "Yes",
    "No",   "Up",      "Down", "Left", "Right", "Page", "Tempo",    "Samples", "Settings", "PresetKit",
};

constexpr std::array<std::string_view, 3> MODIFIER_TEXTS{"Shift", "Ctrl", "Alt"};

}  // namespace

std::string KeyCombo::text() const {
    if (has_name()) return name;
    // The modifier kinds start at 2, so Shift (2) reads entry 0, Ctrl (3) entry 1 and Alt (4)
    // entry 2.
    return std::string(MODIFIER_TEXTS[(static_cast<std::size_t>(kind) - 2) % MODIFIER_TEXTS.size()]);
}

std::string KeyCombo::display_text() const {
    if (!has_name()) return text();
    std::string out;
    std::string_view rest = name;
    // "Ctrl+Shift+Minus" gives "C", "S" and "-", joined as "C+S+-". The last part has no "+" after
    // it and is added before the loop ends, so a plain name passes through once.
    for (;;) {
        const std::size_t plus = rest.find('+');
        out += abbreviate_key_part(rest.substr(0, plus));
        if (plus == std::string_view::npos) break;
        out += '+';
        rest.remove_prefix(plus + 1);
    }
    return out;
}

std::string PanelKey::fmt_debug() const {
    const std::string_view kind_name = PANEL_KEY_KIND_NAMES[static_cast<std::size_t>(kind) % 21];
    // The index stays 0-based here, while panel_key_label() counts from 1: the first trig key is
    // "Trig(0)" as an identifier and "1" as a label.
    if (kind == Kind::Trig) return fmt::format("{}({})", kind_name, index);
    if (kind == Kind::PageKey) {
        if (index < PAGE_NAMES.size()) return fmt::format("{}({})", kind_name, PAGE_NAMES[index]);
        return fmt::format("{}({})", kind_name, index);
    }
    return std::string(kind_name);
}

std::string fmt_debug(Page page) {
    const auto i = static_cast<std::size_t>(page);
    return i < PAGE_NAMES.size() ? std::string(PAGE_NAMES[i]) : std::to_string(i);
}

// The result points into the table or into `part` itself, so it must not outlive the text that was
// passed in.
std::string_view abbreviate_key_part(std::string_view part) {
    for (const auto& [long_form, short_form] : KEY_PART_ABBREVIATIONS)
        if (part == long_form) return short_form;
    return part;
}

std::string panel_key_label(PanelKey key) {
    switch (key.kind) {
        case PK::Trig:
            return std::to_string(key.index + 1);
        case PK::PageKey:
            if (key.index < PAGE_KEY_LABELS.size()) return std::string(PAGE_KEY_LABELS[key.index]);
            return std::to_string(key.index + 1);
        default:
            // The labels start at Func, which is 2: Func reads entry 0 and PresetKit (20) entry
            // 18, the last one.
            return std::string(
                PLAIN_KEY_LABELS[(static_cast<std::size_t>(key.kind) - static_cast<std::size_t>(PK::Func)) %
                                 PLAIN_KEY_LABELS.size()]);
    }
}

std::string_view knob_label(std::uint8_t knob) {
    constexpr std::array<std::string_view, 9> labels{"A", "B", "C", "D", "E", "F", "G", "H", "LEVEL"};
    // Knob 8 is the last entry; 9 and anything above it fall through to MAIN VOL.
    return knob < labels.size() ? labels[knob] : "MAIN VOL";
}

std::string action_label(const Action& action) {
    if (action.kind == Action::Kind::Press) return fmt::format("[{}]", panel_key_label(action.key));
    return fmt::format("knob {} {}", knob_label(action.knob), action.up ? "+" : "-");
}

std::string action_words(const Action& action, bool plural) {
    if (action.kind == Action::Kind::Press)
        return fmt::format("{} the {} key", plural ? "presses" : "press", panel_key_label(action.key));
    return fmt::format("{} knob {} {}", plural ? "turns" : "turn", knob_label(action.knob), action.up ? "up" : "down");
}

// Compares the combos only. Bindings with the same combo text count as equal whatever their
// actions.
bool binding_text_less(const KeyBinding& a, const KeyBinding& b) {
    // std::string compares bytes as char, which may be signed: compare as unsigned.
    const std::string ta = a.combo.text();
    const std::string tb = b.combo.text();
    return std::lexicographical_compare(ta.begin(), ta.end(), tb.begin(), tb.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

// The stable sort keeps bindings of equal text in their earlier order, so the result depends only
// on the input list.
void sort_bindings_by_text(std::vector<KeyBinding>& bindings) {
    std::ranges::stable_sort(bindings, binding_text_less);
}

}  // namespace quill
