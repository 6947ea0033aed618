/*
 * Swaps shader programs in the middle of a frame, from a draw-list callback. The callback takes
 * whichever program is current to be the renderer's, builds a counterpart with the same attribute
 * locations when that program is new, copies its projection matrix across and makes the
 * counterpart current. OpenGL functions load at the first build, so the constructor needs no
 * context, but drawing and destruction after a build do.
 */
#include "ui/toolkit_sdl/plain_colour.hpp"

#include "ui/toolkit_sdl/gl_programs.hpp"

namespace quill::toolkit::sdl {

namespace {

// The renderer's vertex shader, word for word in what it computes.
constexpr const char* PLAIN_VERTEX_SHADER = R"(
uniform mat4 ProjMtx;
in vec2 Position;
in vec2 UV;
in vec4 Color;
out vec4 Frag_Color;
void main() {
    Frag_Color = Color;
    gl_Position = ProjMtx * vec4(Position.xy, 0, 1);
}
)";

constexpr const char* PLAIN_FRAGMENT_SHADER = R"(
in vec4 Frag_Color;
out vec4 Out_Color;
void main() {
    Out_Color = Frag_Color;
}
)";

}  // namespace

PlainColour::PlainColour(std::string glsl_version) : glsl_version_(std::move(glsl_version)) {}

PlainColour::~PlainColour() {
    if (gl_ && program_) gl_->delete_program(program_);
}

void PlainColour::use(const ImDrawList*, const ImDrawCmd* command) {
    static_cast<PlainColour*>(command->UserCallbackData)->use_now();
}

// Built with the renderer's attribute places, so that its vertex array feeds it.
bool PlainColour::build(unsigned int renderer_program) {
    if (!gl_) {
        gl_ = std::make_unique<GlFunctions>();
        if (!gl_->load()) return false;
    }
    // Attribute places may differ in the new renderer program. Zeroing the name keeps the early
    // returns below from leaving a deleted program for the destructor to delete again.
    if (program_) gl_->delete_program(program_);
    program_ = 0;
    const GlFunctions& gl = *gl_;
    const GLint position = gl.attrib_location(renderer_program, "Position");
    const GLint colour = gl.attrib_location(renderer_program, "Color");
    if (position < 0 || colour < 0) return false;
    const std::pair<unsigned int, const char*> attributes[] = {{static_cast<unsigned int>(position), "Position"},
                                                               {static_cast<unsigned int>(colour), "Color"}};
    program_ = build_program(gl, glsl_version_, PLAIN_VERTEX_SHADER, PLAIN_FRAGMENT_SHADER, attributes);
    if (program_ == 0) return false;
    projection_ = gl.uniform_location(program_, "ProjMtx");
    built_for_ = renderer_program;
    return projection_ >= 0;
}

void PlainColour::use_now() {
    if (failed_) return;
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    const auto renderer = static_cast<unsigned int>(current);
    // Two uses without a reset between them find our own program current; it must not be mistaken
    // for the renderer's and built from.
    if (renderer == 0 || renderer == program_) return;
    if (renderer != built_for_ && !build(renderer)) {
        failed_ = true;  // the renderer's program draws on, with its white texel
        return;
    }
    const GlFunctions& gl = *gl_;
    float projection[16] = {};
    gl.uniform_fv(renderer, gl.uniform_location(renderer, "ProjMtx"), projection);
    // Uniforms are set on the current program, so this comes before the matrix.
    gl.use_program(program_);
    gl.uniform_matrix_4fv(projection_, 1, GL_FALSE, projection);
}

}  // namespace quill::toolkit::sdl
