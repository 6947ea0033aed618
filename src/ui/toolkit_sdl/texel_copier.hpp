// Copies rectangles of a texture into the bound framebuffer, each pixel taking
// its texel as it is: one draw of quads with a shader that only samples (no
// colour to multiply, no blending). A software OpenGL runs such a shader for
// a fraction of what the general one of the draw lists costs it per pixel.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "ui/toolkit_sdl/frame_damage.hpp"

namespace quill::toolkit::sdl {

struct GlFunctions;

class TexelCopier {
public:
    // None where the OpenGL cannot build it (the caller then copies otherwise).
    // The window's OpenGL context must be current; `glsl_version` is the
    // shading language line its shaders start with.
    static std::unique_ptr<TexelCopier> make(const char* glsl_version);
    ~TexelCopier();
    TexelCopier(const TexelCopier&) = delete;
    TexelCopier& operator=(const TexelCopier&) = delete;

    // A rectangle of the texture and where it goes, both in pixels, y down
    // from the top of the picture drawn into each, of the same size.
    using Copy = std::pair<PixelRect, PixelRect>;

    // Copies from `texture` (source_width x source_height, its rows drawn as
    // pictures are, the top last) into the bound framebuffer (width x height).
    // Leaves blending and the scissor test off.
    void copy(unsigned int texture, int source_width, int source_height, int width, int height,
              const std::vector<Copy>& copies);

private:
    TexelCopier() = default;
    std::unique_ptr<GlFunctions> gl_;
    unsigned int program_ = 0;
    unsigned int vertex_array_ = 0;
    unsigned int buffer_ = 0;
    int scale_ = -1;  // the uniforms' locations
    int texture_ = -1;
    std::vector<float> vertices_;
};

}  // namespace quill::toolkit::sdl
