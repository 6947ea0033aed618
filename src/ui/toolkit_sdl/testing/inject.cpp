/*
 * Builds SDL events by hand and pushes them into SDL's queue, then exposes a few of the window's
 * own counters and switches to tests. Each injector fills a zeroed SDL_Event, stamps it with the
 * current ticks and, except for quit, the target window's ID, and hands it to one shared push.
 * Nothing is handled here: an event takes effect only once the queue is pumped. The remaining
 * functions forward to the SDL window.
 */
#include "ui/toolkit_sdl/testing/inject.hpp"

#include "ui/toolkit_sdl/sdl_window_impl.hpp"
#include "ui/toolkit_sdl/x11_hints.hpp"

#include <cstdlib>

namespace quill::toolkit::testing {

namespace {

// Null when the window is not an SDL one; the callers below then fall back to 0, false, none or
// doing nothing.
sdl::SdlWindow* sdl_of(Window& w) { return dynamic_cast<sdl::SdlWindow*>(&w); }

Uint32 window_id(Window& w) {
    auto* s = sdl_of(w);
    return s ? SDL_GetWindowID(s->sdl_window()) : 0;
}

// SDL_PushEvent gives 1 only when the event was queued; 0 (dropped by an event filter) and
// negative errors both count as failure.
bool push(SDL_Event& e) { return SDL_PushEvent(&e) == 1; }

// Ctrl and command both become left Ctrl, so the two cannot be told apart in the event.
Uint16 sdl_mods(const Modifiers& m) {
    Uint16 mod = KMOD_NONE;
    if (m.shift) mod |= KMOD_LSHIFT;
    if (m.ctrl || m.command) mod |= KMOD_LCTRL;
    if (m.alt) mod |= KMOD_LALT;
    return mod;
}

}  // namespace

bool inject_key(Window& window, const InjectedKey& key) {
    const SDL_Keycode code = SDL_GetKeyFromName(key.key.c_str());
    if (code == SDLK_UNKNOWN) return false;
    SDL_Scancode scan = SDL_SCANCODE_UNKNOWN;
    // Three ways to a position: empty takes the one the current layout gives the key, "#30" skips
    // the '#' and yields scan code 30, anything else is looked up by name.
    if (key.scancode.empty())
        scan = SDL_GetScancodeFromKey(code);
    else if (key.scancode.front() == '#')
        scan = static_cast<SDL_Scancode>(std::atoi(key.scancode.c_str() + 1));
    else
        scan = SDL_GetScancodeFromName(key.scancode.c_str());
    // Only a position that was asked for must resolve; "#0" is refused too, as 0 is
    // SDL_SCANCODE_UNKNOWN.
    if (!key.scancode.empty() && scan == SDL_SCANCODE_UNKNOWN) return false;
    SDL_Event e{};
    e.type = key.pressed ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.timestamp = SDL_GetTicks();
    e.key.windowID = window_id(window);
    e.key.state = key.pressed ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = key.repeat ? 1 : 0;
    e.key.keysym.sym = code;
    e.key.keysym.scancode = scan;
    e.key.keysym.mod = sdl_mods(key.modifiers);
    return push(e);
}

bool inject_pointer_motion(Window& window, int x, int y, unsigned buttons) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.timestamp = SDL_GetTicks();
    e.motion.windowID = window_id(window);
    e.motion.state = buttons;
    e.motion.x = x;
    e.motion.y = y;
    return push(e);
}

bool inject_pointer_button(Window& window, int x, int y, PointerButton button, bool pressed) {
    // Indexed by PointerButton's value, so the order must follow that enum; SDL itself numbers
    // middle 2 and right 3.
    static constexpr Uint8 SDL_BUTTONS[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    SDL_Event e{};
    e.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.timestamp = SDL_GetTicks();
    e.button.windowID = window_id(window);
    e.button.button = SDL_BUTTONS[static_cast<int>(button)];
    e.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return push(e);
}

bool inject_wheel(Window& window, float dx, float dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.timestamp = SDL_GetTicks();
    e.wheel.windowID = window_id(window);
    // The whole steps are cut toward zero: 0.5 becomes 0 here and survives only in preciseX and
    // preciseY.
    e.wheel.x = static_cast<Sint32>(dx);
    e.wheel.y = static_cast<Sint32>(dy);
    e.wheel.preciseX = dx;
    e.wheel.preciseY = dy;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return push(e);
}

bool inject_focus(Window& window, bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.timestamp = SDL_GetTicks();
    e.window.windowID = window_id(window);
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return push(e);
}

bool inject_quit(Window& /*window*/) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    e.quit.timestamp = SDL_GetTicks();
    return push(e);
}

std::optional<AspectHints> window_aspect_hints(Window& window) {
    auto* s = sdl_of(window);
    return s ? sdl::read_aspect_hints(s->sdl_window()) : std::nullopt;
}

bool copies_parts(Window& window) {
    auto* s = sdl_of(window);
    return s && s->presentation() == sdl::SdlWindow::Presentation::SubBuffer;
}

std::uint64_t copied_tiles(Window& window) {
    auto* s = sdl_of(window);
    return s ? s->copied_tiles() : 0;
}

void forget_tile_pictures(Window& window) {
    if (auto* s = sdl_of(window)) s->forget_tile_pictures();
}

void use_framebuffer_object(Window& window) {
    if (auto* s = sdl_of(window)) s->use_framebuffer_object();
}

std::size_t kept_stroke_pictures(Window& window) {
    auto* s = sdl_of(window);
    return s ? s->kept_stroke_pictures() : 0;
}

void use_stroke_pictures(Window& window, bool on) {
    if (auto* s = sdl_of(window)) s->use_stroke_pictures(on);
}


}  // namespace quill::toolkit::testing
