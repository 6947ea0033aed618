// The window over SDL2, OpenGL 3 and Dear ImGui 1.86: the only code of the
// program that includes their headers.
#pragma once

#include <memory>

#include "ui/toolkit/window.hpp"
#include "util/result.hpp"

namespace quill::toolkit {

// Settings of the process that the window's drawing needs, made where the
// environment does not make them already: Mesa's software OpenGL rasterises on
// the thread that draws (LP_NUM_THREADS=0). A frame draws a few small parts,
// and handing those to helper threads costs more CPU than it saves. Changes
// the environment (for this process only: not for the programs it starts),
// so it is called before the process starts other threads; open_sdl_window
// calls it too.
void prepare_window_process();

// Opens the window. One window at a time per process. Fails with SDL's or
// OpenGL's description (no display, no OpenGL 3 context, ...).
Result<std::unique_ptr<Window>> open_sdl_window(const WindowOptions& options);

}  // namespace quill::toolkit
