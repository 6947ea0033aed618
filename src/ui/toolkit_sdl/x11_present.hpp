// Showing parts of the window's back buffer (GLX_MESA_copy_sub_buffer, which
// Mesa's GLX offers): a window that never swaps keeps its picture in the back
// buffer, so a frame draws only what changed there and copies those parts to
// the window.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "ui/toolkit_sdl/frame_damage.hpp"

namespace quill::toolkit::sdl {

class SubBufferCopier {
public:
    // None when the window is not an X11 window or its GLX lacks the
    // extension. The window's OpenGL context must be current.
    static std::unique_ptr<SubBufferCopier> find(SDL_Window* window);

    ~SubBufferCopier();

    // Copies the rectangles (pixels, y down) of the back buffer of a drawable
    // `height` pixels high to the window; the drawing is finished first.
    void copy(const std::vector<PixelRect>& rects, int height) const;

    // Whether a copy failed since the last call (the window changed its size
    // between the drawing and the copy): the window then shows a picture that
    // is not whole, and the next frame must draw and copy all of it.
    bool take_failure() const noexcept;

private:
    using CopyFunction = void (*)(void*, unsigned long, int, int, int, int);
    SubBufferCopier(void* display, unsigned long window, CopyFunction copy);

    void* display_;
    unsigned long window_;
    CopyFunction copy_;
};

}  // namespace quill::toolkit::sdl
