// The aspect the window manager keeps while the user sizes the window, set as
// X11 size hints (the other hints, the minimum size among them, stay as they are).
#pragma once

#include <SDL.h>

#include <optional>

#include "ui/toolkit/window_rules.hpp"

namespace quill::toolkit::sdl {

// Sets the hints, or removes the aspect and base size when `hints` is none.
// Does nothing for a window that is not an X11 window.
void apply_aspect_hints(SDL_Window* window, const std::optional<AspectHints>& hints);

// The aspect hints the window carries now, or none (no aspect set, or not X11).
std::optional<AspectHints> read_aspect_hints(SDL_Window* window);

}  // namespace quill::toolkit::sdl
