// SDL key codes and scan codes to the key names of KEY_NAMES.
#pragma once

#include <SDL.h>

#include <string_view>

namespace quill::toolkit::sdl {

// What the layout makes of the key (digits of the keypad read as digits, its
// Enter as Enter); empty when the key has no name.
std::string_view logical_key_name(SDL_Keycode key) noexcept;
// Where the key is, named as on a US layout; empty when the position has no name.
std::string_view physical_key_name(SDL_Scancode code) noexcept;

}  // namespace quill::toolkit::sdl
