#include "ui/toolkit_sdl/x11_present.hpp"

#include <GL/glx.h>
#include <SDL_syswm.h>
#include <X11/Xproto.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace quill::toolkit::sdl {

namespace {

bool has_extension(const char* list, std::string_view name) {
    if (!list) return false;
    std::string_view rest(list);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(' '), rest.size());
        if (rest.substr(0, end) == name) return true;
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return false;
}

// A copy's region is checked against the back buffer by the X server: when the
// window's size changes between the drawing and the copy, the request fails
// with an X error, whose default handler ends the program. Failed image puts
// (the requests GLX copies with) are noted here instead; all other errors go on
// to the handler that was there before.
struct ErrorTrap {
    XErrorHandler previous = nullptr;
    Display* display = nullptr;
    int shm_major = -1;  // the MIT-SHM extension's request code, -1: none
    bool failed = false;
    int users = 0;
};
ErrorTrap trap;

constexpr int SHM_PUT_IMAGE = 3;  // MIT-SHM's ShmPutImage

int trap_errors(Display* display, XErrorEvent* e) {
    const bool put = e->request_code == X_PutImage ||
                     (trap.shm_major >= 0 && e->request_code == trap.shm_major && e->minor_code == SHM_PUT_IMAGE);
    if (display == trap.display && put) {
        trap.failed = true;
        return 0;
    }
    return trap.previous ? trap.previous(display, e) : 0;
}

}  // namespace

SubBufferCopier::SubBufferCopier(void* display, unsigned long window, CopyFunction copy)
    : display_(display), window_(window), copy_(copy) {
    if (trap.users++ == 0) {
        trap.display = static_cast<Display*>(display);
        int event = 0, error = 0;
        if (!XQueryExtension(trap.display, "MIT-SHM", &trap.shm_major, &event, &error)) trap.shm_major = -1;
        trap.previous = XSetErrorHandler(trap_errors);
    }
}

SubBufferCopier::~SubBufferCopier() {
    if (--trap.users > 0) return;
    // Put back the handler before ours, unless someone has replaced ours since.
    XErrorHandler current = XSetErrorHandler(trap.previous);
    if (current != trap_errors) XSetErrorHandler(current);
    trap = ErrorTrap{};
}

bool SubBufferCopier::take_failure() const noexcept { return std::exchange(trap.failed, false); }

std::unique_ptr<SubBufferCopier> SubBufferCopier::find(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    Display* display = info.info.x11.display;
    if (!display || !glXGetCurrentContext()) return nullptr;
    if (!has_extension(glXQueryExtensionsString(display, DefaultScreen(display)), "GLX_MESA_copy_sub_buffer"))
        return nullptr;
    using Copy = void (*)(Display*, GLXDrawable, int, int, int, int);
    const auto copy = reinterpret_cast<Copy>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    if (!copy) return nullptr;
    return std::unique_ptr<SubBufferCopier>(
        new SubBufferCopier(display, info.info.x11.window, reinterpret_cast<CopyFunction>(copy)));
}

void SubBufferCopier::copy(const std::vector<PixelRect>& rects, int height) const {
    auto* display = static_cast<Display*>(display_);
    const auto copy = reinterpret_cast<void (*)(Display*, GLXDrawable, int, int, int, int)>(copy_);
    for (const PixelRect& r : rects)
        if (!r.empty())  // GLX counts rows from the bottom
            copy(display, static_cast<GLXDrawable>(window_), r.x0, height - r.y1, r.x1 - r.x0, r.y1 - r.y0);
    XFlush(display);
}

}  // namespace quill::toolkit::sdl
