/*
 * Reads and writes the aspect ratio and base size in a window's X11 normal hints. Both functions
 * first get the display and window from SDL through x11_of(), and give up quietly when there are
 * none. Setting is a read, change and write back of the whole property.
 */
#include "ui/toolkit_sdl/x11_hints.hpp"

#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace quill::toolkit::sdl {

namespace {

struct X11Window {
    Display* display = nullptr;
    ::Window window = 0;
};

std::optional<X11Window> x11_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return X11Window{info.info.x11.display, info.info.x11.window};
}

}  // namespace

void apply_aspect_hints(SDL_Window* window, const std::optional<AspectHints>& hints) {
    const auto x = x11_of(window);
    if (!x) return;
    XSizeHints* h = XAllocSizeHints();
    if (!h) return;
    long supplied = 0;
    // Writing replaces the whole property, so the current hints are fetched first to keep the
    // others; without any, flags start at 0.
    if (!XGetWMNormalHints(x->display, x->window, h, &supplied)) h->flags = 0;
    if (hints) {
        h->flags |= PAspect | PBaseSize;
        // Equal minimum and maximum pin the ratio: 16 and 9 allow only 16:9.
        h->min_aspect.x = h->max_aspect.x = hints->num;
        h->min_aspect.y = h->max_aspect.y = hints->den;
        h->base_width = hints->base_width;
        h->base_height = hints->base_height;
    } else {
        h->flags &= ~(PAspect | PBaseSize);
    }
    XSetWMNormalHints(x->display, x->window, h);
    XFree(h);
    XFlush(x->display);
}

std::optional<AspectHints> read_aspect_hints(SDL_Window* window) {
    const auto x = x11_of(window);
    if (!x) return std::nullopt;
    XSizeHints* h = XAllocSizeHints();
    if (!h) return std::nullopt;
    long supplied = 0;
    std::optional<AspectHints> out;
    if (XGetWMNormalHints(x->display, x->window, h, &supplied) && (h->flags & PAspect)) {
        // Base fields count only when their flag is set, otherwise 0 is reported.
        out = AspectHints{h->min_aspect.x, h->min_aspect.y, (h->flags & PBaseSize) ? h->base_width : 0,
                          (h->flags & PBaseSize) ? h->base_height : 0};
    }
    XFree(h);
    return out;
}

}  // namespace quill::toolkit::sdl
