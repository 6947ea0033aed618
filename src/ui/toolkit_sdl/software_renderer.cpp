/*
 * Tells llvmpipe from other renderers by searching OpenGL's renderer string.
 */
#include "ui/toolkit_sdl/software_renderer.hpp"

#include <SDL_opengl.h>

#include <cstring>

namespace quill::toolkit::sdl {

bool renderer_is_llvmpipe() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // A null name, from a failed query, counts as another renderer.
    return name && std::strstr(name, "llvmpipe") != nullptr;
}

}  // namespace quill::toolkit::sdl
