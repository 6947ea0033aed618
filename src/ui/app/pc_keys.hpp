// The names of PC keys as key events carry them (KeyEvent::key and ::physical)
// and as key-map bindings store them.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "ui/app/platform.hpp"
#include "ui/keymap_model/keymap.hpp"

namespace quill {

inline constexpr std::array<std::string_view, 145> PC_KEY_NAMES{{
    "Down", "Left", "Right", "Up", "Escape", "Tab", "Backspace", "Enter", "Space", "Insert",
    "Delete", "Home", "End", "PageUp", "PageDown", "Copy", "Cut", "Paste", "Colon", "Comma",
    "Backslash", "Slash", "Pipe", "Questionmark", "Exclamationmark", "OpenBracket", "CloseBracket",
    "OpenCurlyBracket", "CloseCurlyBracket", "Backtick", "Minus", "Period", "Plus", "Equals",
    "Semicolon", "Quote", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D",
    "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24", "F25",
    "F26", "F27", "F28", "F29", "F30", "F31", "F32", "F33", "F34", "F35", "BrowserBack",
    "BrowserForward", "BrowserRefresh", "BrowserSearch", "BrowserHome", "BrowserFavorites",
    "BrowserStop", "MediaPlayPause", "MediaTrackNext", "MediaTrackPrevious", "MediaStop",
    "AudioVolumeMute", "AudioVolumeDown", "AudioVolumeUp", "LaunchMail", "LaunchApp1",
    "LaunchApp2", "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight",
    "SuperLeft", "SuperRight", "IntlBackslash", "CapsLock", "NumLock", "ScrollLock", "PrintScreen",
    "Pause", "Menu", "Fn", "Eject", "Help", "Power", "Sleep", "Clear",
}};

// The modifier keys (MODIFIER_KEY_NAMES of the key map) never press a panel
// key themselves.
constexpr bool is_modifier_key(std::string_view name) noexcept {
    return std::find(MODIFIER_KEY_NAMES.begin(), MODIFIER_KEY_NAMES.end(), name) != MODIFIER_KEY_NAMES.end();
}

constexpr bool is_pc_key_name(std::string_view name) noexcept {
    return std::find(PC_KEY_NAMES.begin(), PC_KEY_NAMES.end(), name) != PC_KEY_NAMES.end();
}

// Shift, Ctrl and Alt in the order the frame looks at them: each one's flag in
// ModifierStates and the combination of the modifier pressed alone.
struct ModifierFlag {
    bool ModifierStates::*held;
    KeyCombo::Kind alone;
};
inline constexpr ModifierFlag MODIFIER_FLAGS[] = {
    {&ModifierStates::shift, KeyCombo::Kind::Shift},
    {&ModifierStates::ctrl, KeyCombo::Kind::Ctrl},
    {&ModifierStates::alt, KeyCombo::Kind::Alt},
};

// The modifiers of a key event as KeyCombo::from_key takes them.
constexpr KeyModifiers key_modifiers(const ModifierStates& m) noexcept { return KeyModifiers{m.alt, m.ctrl, m.shift}; }

}  // namespace quill
