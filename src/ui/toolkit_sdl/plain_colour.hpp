// Plain coloured triangles without a texture to sample: a shader program like
// the OpenGL renderer's own, but that gives each pixel the vertex colour where
// the renderer's multiplies it by a white texel. The same pixels, for less of a
// software OpenGL's time per pixel.
#pragma once

#include <imgui.h>

#include <memory>
#include <string>

namespace quill::toolkit::sdl {

struct GlFunctions;

class PlainColour {
public:
    // `glsl_version` is the shading language line the renderer's shaders start with.
    explicit PlainColour(std::string glsl_version);
    ~PlainColour();
    PlainColour(const PlainColour&) = delete;
    PlainColour& operator=(const PlainColour&) = delete;

    // A draw command calling this (with this object as its callback data)
    // makes the renderer's commands after it draw plain colours, until
    // ImDrawCallback_ResetRenderState. Where the program cannot be built the
    // renderer's own stays in use (the texture drawn with must be white).
    static void use(const ImDrawList* list, const ImDrawCmd* command);

private:
    void use_now();
    bool build(unsigned int renderer_program);

    std::string glsl_version_;
    std::unique_ptr<GlFunctions> gl_;
    unsigned int program_ = 0;
    unsigned int built_for_ = 0;  // the renderer's program whose attribute places it shares
    bool failed_ = false;
    int projection_ = -1;
};

}  // namespace quill::toolkit::sdl
