// The OpenGL 3 functions the window's own shader programs need, looked up at
// run time, and the building of such a program.
#pragma once

#include <SDL_opengl.h>

#include <span>
#include <string>
#include <utility>

namespace quill::toolkit::sdl {

struct GlFunctions {
    PFNGLCREATESHADERPROC create_shader = nullptr;
    PFNGLSHADERSOURCEPROC shader_source = nullptr;
    PFNGLCOMPILESHADERPROC compile_shader = nullptr;
    PFNGLGETSHADERIVPROC shader_iv = nullptr;
    PFNGLDELETESHADERPROC delete_shader = nullptr;
    PFNGLCREATEPROGRAMPROC create_program = nullptr;
    PFNGLATTACHSHADERPROC attach_shader = nullptr;
    PFNGLBINDATTRIBLOCATIONPROC bind_attrib = nullptr;
    PFNGLGETATTRIBLOCATIONPROC attrib_location = nullptr;
    PFNGLLINKPROGRAMPROC link_program = nullptr;
    PFNGLGETPROGRAMIVPROC program_iv = nullptr;
    PFNGLDELETEPROGRAMPROC delete_program = nullptr;
    PFNGLUSEPROGRAMPROC use_program = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC uniform_location = nullptr;
    PFNGLGETUNIFORMFVPROC uniform_fv = nullptr;
    PFNGLUNIFORM1IPROC uniform_1i = nullptr;
    PFNGLUNIFORM2FPROC uniform_2f = nullptr;
    PFNGLUNIFORM2IPROC uniform_2i = nullptr;
    PFNGLUNIFORMMATRIX4FVPROC uniform_matrix_4fv = nullptr;
    PFNGLGENVERTEXARRAYSPROC gen_vertex_arrays = nullptr;
    PFNGLBINDVERTEXARRAYPROC bind_vertex_array = nullptr;
    PFNGLDELETEVERTEXARRAYSPROC delete_vertex_arrays = nullptr;
    PFNGLGENBUFFERSPROC gen_buffers = nullptr;
    PFNGLBINDBUFFERPROC bind_buffer = nullptr;
    PFNGLBUFFERDATAPROC buffer_data = nullptr;
    PFNGLDELETEBUFFERSPROC delete_buffers = nullptr;
    PFNGLVERTEXATTRIBPOINTERPROC attrib_pointer = nullptr;
    PFNGLENABLEVERTEXATTRIBARRAYPROC enable_attrib = nullptr;
    PFNGLACTIVETEXTUREPROC active_texture = nullptr;

    // False when any is missing. The OpenGL context must be current.
    bool load();
};

// The framebuffer object functions of OpenGL 3, looked up at run time.
struct FramebufferFunctions {
    PFNGLGENFRAMEBUFFERSPROC gen = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC del = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC texture_2d = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC status = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blit = nullptr;

    // False when any is missing. The OpenGL context must be current.
    bool load();
};

// The bound 2D texture samples its nearest texel, clamped at the edges, from
// its one level.
void sample_nearest();

// A program of the two shaders, each given the `version` line first, with
// the named attributes at the given places. 0 where it does not compile or link.
unsigned int build_program(const GlFunctions& gl, const std::string& version, const char* vertex_shader,
                           const char* fragment_shader,
                           std::span<const std::pair<unsigned int, const char*>> attributes);

}  // namespace quill::toolkit::sdl
