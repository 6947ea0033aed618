#include "ui/toolkit_sdl/x11_pointer.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace quill::toolkit::sdl {

std::optional<bool> buttons_held_on_display(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return std::nullopt;
    ::Window root = 0, child = 0;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned int mask = 0;
    // The mask holds the buttons wherever the pointer is, on this screen or another.
    XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &root_x, &root_y, &x, &y, &mask);
    return (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
}

}  // namespace quill::toolkit::sdl
