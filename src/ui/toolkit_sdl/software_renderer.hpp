// Which OpenGL draws: a speed trick of the window that repeats what one
// renderer does is switched on for that renderer alone, known by its name.
#pragma once

namespace quill::toolkit::sdl {

// Whether the current context's renderer is Mesa's software rasteriser
// llvmpipe (its name is in GL_RENDERER). The window's OpenGL context must be
// current.
bool renderer_is_llvmpipe();

}  // namespace quill::toolkit::sdl
