/*
 * Fills tables of OpenGL function pointers through SDL, sets a texture's sampling and turns shader
 * sources into a linked program. A table's load() has to succeed before its pointers are used, and
 * build_program calls through the GlFunctions table it is given. Failure is reported by return
 * value alone, false from a load and 0 from a build, and the caller owns the program it gets back.
 */
#include "ui/toolkit_sdl/gl_programs.hpp"

#include <SDL.h>

#include <type_traits>

namespace quill::toolkit::sdl {

namespace {

// Looks up one OpenGL function by name; `all` turns false where it is missing.
template <typename F>
void look_up(F& fn, const char* name, bool& all) {
    fn = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    // Once false, this stays false, but the lookups go on, so after a failed load each field holds
    // its own result, null or not.
    all = all && fn != nullptr;
}

}  // namespace

bool GlFunctions::load() {
    bool all = true;
    // A generic lambda, because each field has its own function pointer type, which the cast in
    // look_up takes from the field.
    const auto get = [&all](auto& fn, const char* name) { look_up(fn, name, all); };
    get(create_shader, "glCreateShader");
    get(shader_source, "glShaderSource");
    get(compile_shader, "glCompileShader");
    get(shader_iv, "glGetShaderiv");
    get(delete_shader, "glDeleteShader");
    get(create_program, "glCreateProgram");
    get(attach_shader, "glAttachShader");
    get(bind_attrib, "glBindAttribLocation");
    get(attrib_location, "glGetAttribLocation");
    get(link_program, "glLinkProgram");
    get(program_iv, "glGetProgramiv");
    get(delete_program, "glDeleteProgram");
    get(use_program, "glUseProgram");
    get(uniform_location, "glGetUniformLocation");
    get(uniform_fv, "glGetUniformfv");
    get(uniform_1i, "glUniform1i");
    get(uniform_2f, "glUniform2f");
    get(uniform_2i, "glUniform2i");
    get(uniform_matrix_4fv, "glUniformMatrix4fv");
    get(gen_vertex_arrays, "glGenVertexArrays");
    get(bind_vertex_array, "glBindVertexArray");
    get(delete_vertex_arrays, "glDeleteVertexArrays");
    get(gen_buffers, "glGenBuffers");
    get(bind_buffer, "glBindBuffer");
    get(buffer_data, "glBufferData");
    get(delete_buffers, "glDeleteBuffers");
    get(attrib_pointer, "glVertexAttribPointer");
    get(enable_attrib, "glEnableVertexAttribArray");
    get(active_texture, "glActiveTexture");
    return all;
}

bool FramebufferFunctions::load() {
    bool all = true;
    const auto get = [&all](auto& fn, const char* name) { look_up(fn, name, all); };
    get(gen, "glGenFramebuffers");
    get(del, "glDeleteFramebuffers");
    get(bind, "glBindFramebuffer");
    get(texture_2d, "glFramebufferTexture2D");
    get(status, "glCheckFramebufferStatus");
    get(blit, "glBlitFramebuffer");
    return all;
}

// These settings are stored in the texture object bound to the active unit, so the texture must be
// bound first and keeps them afterwards.
void sample_nearest() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

unsigned int build_program(const GlFunctions& gl, const std::string& version, const char* vertex_shader,
                           const char* fragment_shader,
                           std::span<const std::pair<unsigned int, const char*>> attributes) {
    // The #version directive needs a line of its own, hence the newline. The string lives here
    // because both compile calls point into it.
    const std::string first = version + "\n";
    const auto compile = [&](GLenum kind, const char* body) -> GLuint {
        const GLuint shader = gl.create_shader(kind);
        if (shader == 0) return 0;
        const char* parts[2] = {first.c_str(), body};
        // Null lengths mean that both parts end at their terminating zero; OpenGL joins them in
        // order.
        gl.shader_source(shader, 2, parts, nullptr);
        gl.compile_shader(shader);
        GLint ok = GL_FALSE;
        gl.shader_iv(shader, GL_COMPILE_STATUS, &ok);
        if (ok != GL_TRUE) {
            gl.delete_shader(shader);
            return 0;
        }
        return shader;
    };
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex_shader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_shader);
    GLuint program = 0;
    if (vs != 0 && fs != 0) {
        program = gl.create_program();
        gl.attach_shader(program, vs);
        gl.attach_shader(program, fs);
        // Places take effect at the next link, so they must be bound before it.
        for (const auto& [place, name] : attributes) gl.bind_attrib(program, place, name);
        gl.link_program(program);
        GLint linked = GL_FALSE;
        gl.program_iv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            gl.delete_program(program);
            program = 0;
        }
    }
    // Reached on failure too: if only one shader compiled, it is released here. After a successful
    // link, OpenGL frees both along with the program.
    if (vs) gl.delete_shader(vs);  // kept while attached
    if (fs) gl.delete_shader(fs);
    return program;
}

}  // namespace quill::toolkit::sdl
