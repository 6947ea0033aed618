// The window over SDL2, OpenGL 3 and Dear ImGui 1.86: the only code of the
// program that includes their headers.
#pragma once

#include <memory>

#include "ui/toolkit/window.hpp"
#include "util/result.hpp"

namespace quill::toolkit {

// Opens the window. One window at a time per process. Fails with SDL's or
// OpenGL's description (no display, no OpenGL 3 context, ...).
Result<std::unique_ptr<Window>> open_sdl_window(const WindowOptions& options);

}  // namespace quill::toolkit
