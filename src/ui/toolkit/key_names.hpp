// The 145 key names the window gives key events (the key map's names): the
// logical name of a key comes from what the keyboard layout makes of it, the
// physical name from its position (the US layout's name for that position).
#pragma once

#include <array>
#include <string_view>

namespace quill::toolkit {

inline constexpr std::array<std::string_view, 145> KEY_NAMES = {
    "Down", "Left", "Right", "Up", "Escape", "Tab", "Backspace", "Enter", "Space", "Insert", "Delete",
    "Home", "End", "PageUp", "PageDown", "Copy", "Cut", "Paste", "Colon", "Comma", "Backslash", "Slash",
    "Pipe", "Questionmark", "Exclamationmark", "OpenBracket", "CloseBracket", "OpenCurlyBracket",
    "CloseCurlyBracket", "Backtick", "Minus", "Period", "Plus", "Equals", "Semicolon", "Quote",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24",
    "F25", "F26", "F27", "F28", "F29", "F30", "F31", "F32", "F33", "F34", "F35",
    "BrowserBack", "BrowserForward", "BrowserRefresh", "BrowserSearch", "BrowserHome",
    "BrowserFavorites", "BrowserStop", "MediaPlayPause", "MediaTrackNext", "MediaTrackPrevious",
    "MediaStop", "AudioVolumeMute", "AudioVolumeDown", "AudioVolumeUp", "LaunchMail", "LaunchApp1",
    "LaunchApp2", "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight",
    "SuperLeft", "SuperRight", "IntlBackslash", "CapsLock", "NumLock", "ScrollLock", "PrintScreen",
    "Pause", "Menu", "Fn", "Eject", "Help", "Power", "Sleep", "Clear",
};

// The entry of KEY_NAMES equal to `name` (a view of static storage), or an empty
// view when the name is none of them.
std::string_view find_key_name(std::string_view name) noexcept;

}  // namespace quill::toolkit
