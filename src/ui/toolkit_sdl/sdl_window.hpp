// The window over SDL2, OpenGL 3 and Dear ImGui 1.86: the only code of the
// program that includes their headers.
#pragma once

#include <chrono>
#include <memory>

#include "ui/toolkit/window.hpp"
#include "util/result.hpp"
#include "util/time_limits.hpp"

namespace quill::toolkit {

// Settings of the process that the window's drawing needs, made where the
// environment does not make them already: Mesa's software OpenGL rasterises on
// the thread that draws (LP_NUM_THREADS=0). A frame draws a few small parts,
// and handing those to helper threads costs more CPU than it saves. SIGPIPE is
// ignored, so that a display server that hangs up fails a write instead of
// ending the process. SIGHUP (the terminal that started the program closed,
// a logout) asks the window to close, as SIGINT and SIGTERM do, unless the
// process was started with it ignored. Changes the environment (for this
// process only: not for the programs it starts), so it is called before the
// process starts other threads; open_sdl_window calls it too.
void prepare_window_process();

// A display server that takes the connection and then never answers holds the
// X library, which has no limit of its own. So each time opening the window
// has taken WINDOW_OPEN_LIMIT (util/time_limits.hpp), the display is asked
// over a connection of its own, within DISPLAY_ANSWER_WAIT, whether it
// answers. When it does not, the process says so on standard error and ends
// with exit code 1 ("Error: the display :N does not answer ..."): the window
// opens before anything of the user's is read or written, so nothing is
// lost. When it answers, the start is only slow (a loaded machine, the OpenGL
// driver's loading): that is said once ("Warning: the window has not opened
// within ...") and the opening goes on, asked about again each time the limit
// passes. Without an X display to ask (only Wayland's named) the process ends
// when the limit passes. The tests set their own limit with
// WINDOW_OPEN_LIMIT_VARIABLE.
//
// Opens the window. One window at a time per process. Fails with SDL's or
// OpenGL's description (no display, no OpenGL 3 context, ...); "no display to
// open the window on" at once when no display is named, after DISPLAY_WAIT
// when the named one never answers; ends the process as above.
Result<std::unique_ptr<Window>> open_sdl_window(const WindowOptions& options);

}  // namespace quill::toolkit
