// The mouse buttons held on the display, as the X server knows them.
#pragma once

#include <SDL.h>

#include <optional>

namespace quill::toolkit::sdl {

// Whether the primary, middle or secondary button is held anywhere on the
// display. SDL's own button state knows only the presses made inside its
// window; a drag begun in another program that crosses the window holds a
// button SDL never saw pressed. None where the window is not an X11 window.
std::optional<bool> buttons_held_on_display(SDL_Window* window);

}  // namespace quill::toolkit::sdl
