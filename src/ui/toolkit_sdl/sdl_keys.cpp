/*
 * Turns SDL key codes and scan codes into entries of one shared name table, so that a key press
 * can be matched by what it types or by where it sits. Each public lookup first settles the keys
 * on which the two views differ (letters, digits, punctuation), then hands the rest to a common
 * switch. Runs of consecutive codes are computed as table indices, single keys are found by
 * spelling. The indices rely on the table's order: digits from 36, letters from 46, function keys
 * from 72. Moving entries there means changing the numbers here.
 */
#include "ui/toolkit_sdl/sdl_keys.hpp"

#include "ui/toolkit/key_names.hpp"

namespace quill::toolkit::sdl {

namespace {

// The name of KEY_NAMES spelled `name`; a typo here fails the key tests.
std::string_view named(std::string_view name) noexcept { return find_key_name(name); }

// F1 is entry 72 and F35 entry 106 (72 + 35 - 1). The range check guards the table access, and a
// number outside it gives an empty name.
std::string_view function_key(int n) noexcept {
    return n >= 1 && n <= 35 ? KEY_NAMES[static_cast<std::size_t>(72 + n - 1)] : std::string_view{};
}

// Keys that have the same name whether looked up by code or by position.
std::string_view common_key(SDL_Keycode key) noexcept {
    // Both lookups come here last, so an empty result from here means that the key has no name at
    // all.
    switch (key) {
    case SDLK_DOWN: return named("Down");
    case SDLK_LEFT: return named("Left");
    case SDLK_RIGHT: return named("Right");
    case SDLK_UP: return named("Up");
    case SDLK_ESCAPE: return named("Escape");
    case SDLK_TAB: return named("Tab");
    case SDLK_BACKSPACE: return named("Backspace");
    // Three key codes share one name, so a binding to Enter cannot tell the keypad's key from the
    // main one.
    case SDLK_RETURN: case SDLK_RETURN2: case SDLK_KP_ENTER: return named("Enter");
    case SDLK_SPACE: return named("Space");
    case SDLK_INSERT: return named("Insert");
    case SDLK_DELETE: return named("Delete");
    case SDLK_HOME: return named("Home");
    case SDLK_END: return named("End");
    case SDLK_PAGEUP: return named("PageUp");
    case SDLK_PAGEDOWN: return named("PageDown");
    case SDLK_COPY: return named("Copy");
    case SDLK_CUT: return named("Cut");
    case SDLK_PASTE: return named("Paste");
    case SDLK_AC_BACK: return named("BrowserBack");
    case SDLK_AC_FORWARD: return named("BrowserForward");
    case SDLK_AC_REFRESH: return named("BrowserRefresh");
    case SDLK_AC_SEARCH: return named("BrowserSearch");
    case SDLK_AC_HOME: return named("BrowserHome");
    case SDLK_AC_BOOKMARKS: return named("BrowserFavorites");
    case SDLK_AC_STOP: return named("BrowserStop");
    case SDLK_AUDIOPLAY: return named("MediaPlayPause");
    case SDLK_AUDIONEXT: return named("MediaTrackNext");
    case SDLK_AUDIOPREV: return named("MediaTrackPrevious");
    case SDLK_AUDIOSTOP: return named("MediaStop");
    case SDLK_AUDIOMUTE: case SDLK_MUTE: return named("AudioVolumeMute");
    case SDLK_VOLUMEDOWN: return named("AudioVolumeDown");
    case SDLK_VOLUMEUP: return named("AudioVolumeUp");
    case SDLK_MAIL: return named("LaunchMail");
    case SDLK_APP1: return named("LaunchApp1");
    case SDLK_APP2: return named("LaunchApp2");
    case SDLK_LSHIFT: return named("ShiftLeft");
    case SDLK_RSHIFT: return named("ShiftRight");
    case SDLK_LCTRL: return named("ControlLeft");
    case SDLK_RCTRL: return named("ControlRight");
    case SDLK_LALT: return named("AltLeft");
    case SDLK_RALT: return named("AltRight");
    case SDLK_LGUI: return named("SuperLeft");
    case SDLK_RGUI: return named("SuperRight");
    case SDLK_CAPSLOCK: return named("CapsLock");
    case SDLK_NUMLOCKCLEAR: return named("NumLock");
    case SDLK_SCROLLLOCK: return named("ScrollLock");
    case SDLK_PRINTSCREEN: return named("PrintScreen");
    case SDLK_PAUSE: return named("Pause");
    case SDLK_MENU: case SDLK_APPLICATION: return named("Menu");
    case SDLK_EJECT: return named("Eject");
    case SDLK_HELP: return named("Help");
    case SDLK_POWER: return named("Power");
    case SDLK_SLEEP: return named("Sleep");
    case SDLK_CLEAR: case SDLK_KP_CLEAR: return named("Clear");
    // Keypad keys have codes of their own, outside the range SDLK_0 to SDLK_9, so the index
    // arithmetic for the main digits does not reach them. A physical lookup of a keypad digit ends
    // here too and gives the same name.
    case SDLK_KP_0: return named("0");
    case SDLK_KP_1: return named("1");
    case SDLK_KP_2: return named("2");
    case SDLK_KP_3: return named("3");
    case SDLK_KP_4: return named("4");
    case SDLK_KP_5: return named("5");
    case SDLK_KP_6: return named("6");
    case SDLK_KP_7: return named("7");
    case SDLK_KP_8: return named("8");
    case SDLK_KP_9: return named("9");
    case SDLK_KP_PLUS: return named("Plus");
    case SDLK_KP_MINUS: return named("Minus");
    case SDLK_KP_PERIOD: return named("Period");
    case SDLK_KP_DIVIDE: return named("Slash");
    case SDLK_KP_EQUALS: return named("Equals");
    case SDLK_KP_COMMA: return named("Comma");
    default: break;
    }
    // SDL numbers the function keys in two separate runs, with other keys between them, so each
    // run has its own base. SDLK_F13 gives 0 + 13 = 13, which is entry 84.
    if (key >= SDLK_F1 && key <= SDLK_F12) return function_key(static_cast<int>(key - SDLK_F1) + 1);
    if (key >= SDLK_F13 && key <= SDLK_F24) return function_key(static_cast<int>(key - SDLK_F13) + 13);
    return {};
}

}  // namespace

std::string_view logical_key_name(SDL_Keycode key) noexcept {
    // SDL's letter codes are the lower-case characters, which are consecutive: SDLK_c gives 46 + 2
    // = 48.
    if (key >= SDLK_a && key <= SDLK_z) return KEY_NAMES[static_cast<std::size_t>(46 + (key - SDLK_a))];
    // Here 0 comes first, as in the character set: SDLK_0 is entry 36 and SDLK_3 is entry 39.
    if (key >= SDLK_0 && key <= SDLK_9) return KEY_NAMES[static_cast<std::size_t>(36 + (key - SDLK_0))];
    switch (key) {
    case SDLK_COLON: return named("Colon");
    case SDLK_COMMA: return named("Comma");
    case SDLK_BACKSLASH: return named("Backslash");
    case SDLK_SLASH: return named("Slash");
    // Written as a character, like the curly brackets below, because SDL 2 key codes for printable
    // keys are the characters themselves and it has no constant for these.
    case '|': return named("Pipe");
    case SDLK_QUESTION: return named("Questionmark");
    case SDLK_EXCLAIM: return named("Exclamationmark");
    case SDLK_LEFTBRACKET: return named("OpenBracket");
    case SDLK_RIGHTBRACKET: return named("CloseBracket");
    case '{': return named("OpenCurlyBracket");
    case '}': return named("CloseCurlyBracket");
    case SDLK_BACKQUOTE: return named("Backtick");
    case SDLK_MINUS: return named("Minus");
    case SDLK_PERIOD: return named("Period");
    case SDLK_PLUS: return named("Plus");
    case SDLK_EQUALS: return named("Equals");
    case SDLK_SEMICOLON: return named("Semicolon");
    case SDLK_QUOTE: return named("Quote");
    default: return common_key(key);
    }
}

std::string_view physical_key_name(SDL_Scancode code) noexcept {
    // Scan codes for letters also run from A to Z, but they stand for US positions: on a French
    // layout the key that types "a" is found here as Q.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return KEY_NAMES[static_cast<std::size_t>(46 + (code - SDL_SCANCODE_A))];
    // The digit row runs 1..9, 0.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return KEY_NAMES[static_cast<std::size_t>(37 + (code - SDL_SCANCODE_1))];
    switch (code) {
    // Its scan code follows that of 9, so the formula above would give 37 + 9 = 46, the entry for
    // the letter A.
    case SDL_SCANCODE_0: return named("0");
    case SDL_SCANCODE_MINUS: return named("Minus");
    case SDL_SCANCODE_EQUALS: return named("Equals");
    case SDL_SCANCODE_LEFTBRACKET: return named("OpenBracket");
    case SDL_SCANCODE_RIGHTBRACKET: return named("CloseBracket");
    // The ISO keyboard's key beside Enter sits where the US backslash does.
    case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSHASH: return named("Backslash");
    case SDL_SCANCODE_SEMICOLON: return named("Semicolon");
    case SDL_SCANCODE_APOSTROPHE: return named("Quote");
    case SDL_SCANCODE_GRAVE: return named("Backtick");
    case SDL_SCANCODE_COMMA: return named("Comma");
    case SDL_SCANCODE_PERIOD: return named("Period");
    case SDL_SCANCODE_SLASH: return named("Slash");
    // The additional ISO key has no counterpart on a US keyboard, so it gets a name of its own
    // instead of sharing Backslash.
    case SDL_SCANCODE_NONUSBACKSLASH: return named("IntlBackslash");
    // From here to Delete the keys need cases although the common switch has them: their key codes
    // are control characters or a space, not codes made from the scan code. Converted by the
    // default below, SDL_SCANCODE_RETURN would not equal SDLK_RETURN and would come back without a
    // name.
    case SDL_SCANCODE_ESCAPE: return named("Escape");
    case SDL_SCANCODE_RETURN: return named("Enter");
    case SDL_SCANCODE_TAB: return named("Tab");
    case SDL_SCANCODE_BACKSPACE: return named("Backspace");
    case SDL_SCANCODE_SPACE: return named("Space");
    case SDL_SCANCODE_DELETE: return named("Delete");
    case SDL_SCANCODE_UNKNOWN: return {};
    // The other keys' codes are their positions' codes.
    default: return common_key(SDL_SCANCODE_TO_KEYCODE(code));
    }
}

}  // namespace quill::toolkit::sdl
