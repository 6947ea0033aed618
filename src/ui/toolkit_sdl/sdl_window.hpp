// The window over SDL2, OpenGL 3 and Dear ImGui 1.86: the only code of the
// program that includes their headers.
#pragma once

#include <chrono>
#include <memory>

#include "ui/toolkit/window.hpp"
#include "util/result.hpp"

namespace quill::toolkit {

// Settings of the process that the window's drawing needs, made where the
// environment does not make them already: Mesa's software OpenGL rasterises on
// the thread that draws (LP_NUM_THREADS=0). A frame draws a few small parts,
// and handing those to helper threads costs more CPU than it saves. SIGPIPE is
// ignored, so that a display server that hangs up fails a write instead of
// ending the process. Changes the environment (for this process only: not for
// the programs it starts), so it is called before the process starts other
// threads; open_sdl_window calls it too.
void prepare_window_process();

// How long opening the window keeps asking a display that DISPLAY (or
// WAYLAND_DISPLAY) names when it does not take the connection: a server hangs
// up a new client while it resets after its last one left, and a busy one may
// refuse it.
inline constexpr std::chrono::milliseconds DISPLAY_WAIT{5000};

// How long opening the window may take in all. A display server that takes the
// connection and then never answers holds the X library, which has no limit of
// its own: past this the process says so on standard error and ends with exit
// code 1 ("Error: the display :N does not answer ..."). The window opens before
// anything of the user's is read or written, so nothing is lost. The tests
// shorten it with QUILL_WINDOW_OPEN_LIMIT_MS.
inline constexpr std::chrono::milliseconds WINDOW_OPEN_LIMIT{30000};

// Opens the window. One window at a time per process. Fails with SDL's or
// OpenGL's description (no display, no OpenGL 3 context, ...); "no display to
// open the window on" at once when no display is named, after DISPLAY_WAIT
// when the named one never answers; ends the process after WINDOW_OPEN_LIMIT.
Result<std::unique_ptr<Window>> open_sdl_window(const WindowOptions& options);

}  // namespace quill::toolkit
