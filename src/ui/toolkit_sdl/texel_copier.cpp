/*
 * Copies texture rectangles to the framebuffer as one batch of textured triangles. make() builds
 * the program, vertex array and buffer once and returns an object only if all of it worked; copy()
 * then turns its rectangles into vertices, uploads them, draws them and puts back the bindings it
 * changed. The GL objects belong to the context current in make(), so copy() and the destructor
 * need them to be reachable from the current context too.
 */
#include "ui/toolkit_sdl/texel_copier.hpp"

#include "ui/toolkit_sdl/gl_programs.hpp"

namespace quill::toolkit::sdl {

namespace {

// Positions arrive in pixels, y down, and scale is 2 / framebuffer size. At a width of 800, x =
// 400 gives 400 * 2 / 800 - 1 = 0, the middle; y = 0 gives 1, the top edge.
constexpr const char* COPY_VERTEX_SHADER = R"(
in vec2 position;
in vec2 texel;
uniform vec2 scale;
out vec2 uv;
void main() {
    uv = texel;
    gl_Position = vec4(position.x * scale.x - 1.0, 1.0 - position.y * scale.y, 0.0, 1.0);
}
)";

constexpr const char* COPY_FRAGMENT_SHADER = R"(
in vec2 uv;
uniform sampler2D picture;
out vec4 colour;
void main() {
    colour = texture(picture, uv);
}
)";

constexpr unsigned int POSITION = 0, TEXEL = 1;  // attribute locations

}  // namespace

std::unique_ptr<TexelCopier> TexelCopier::make(const char* glsl_version) {
    std::unique_ptr<TexelCopier> c(new TexelCopier);
    c->gl_ = std::make_unique<GlFunctions>();
    GlFunctions& gl = *c->gl_;
    // From here on a failure returns nullptr and destroys c; the destructor skips names still 0,
    // so a half-built object is released correctly.
    if (!gl.load()) return nullptr;
    const std::pair<unsigned int, const char*> attributes[] = {{POSITION, "position"}, {TEXEL, "texel"}};
    c->program_ = build_program(gl, glsl_version, COPY_VERTEX_SHADER, COPY_FRAGMENT_SHADER, attributes);
    if (c->program_ == 0) return nullptr;
    c->scale_ = gl.uniform_location(c->program_, "scale");
    c->texture_ = gl.uniform_location(c->program_, "picture");

    GLint previous_array = 0, previous_buffer = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous_array);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous_buffer);
    gl.gen_vertex_arrays(1, &c->vertex_array_);
    gl.gen_buffers(1, &c->buffer_);
    gl.bind_vertex_array(c->vertex_array_);
    gl.bind_buffer(GL_ARRAY_BUFFER, c->buffer_);
    gl.enable_attrib(POSITION);
    gl.enable_attrib(TEXEL);
    // Each vertex is four floats, x y u v, so the texel starts 8 bytes in. The vertex array
    // remembers the buffer bound at this moment, which is why the buffer is bound first.
    gl.attrib_pointer(POSITION, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    gl.attrib_pointer(TEXEL, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    gl.bind_vertex_array(static_cast<GLuint>(previous_array));
    gl.bind_buffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous_buffer));
    if (glGetError() != GL_NO_ERROR) return nullptr;
    return c;
}

TexelCopier::~TexelCopier() {
    if (!gl_) return;
    if (buffer_) gl_->delete_buffers(1, &buffer_);
    if (vertex_array_) gl_->delete_vertex_arrays(1, &vertex_array_);
    if (program_) gl_->delete_program(program_);
}

void TexelCopier::copy(unsigned int texture, int source_width, int source_height, int width, int height,
                       const std::vector<Copy>& copies) {
    if (copies.empty() || source_width <= 0 || source_height <= 0 || width <= 0 || height <= 0) return;
    GlFunctions& gl = *gl_;
    vertices_.clear();
    const auto sw = static_cast<float>(source_width), sh = static_cast<float>(source_height);
    for (const auto& [from, to] : copies) {
        // Texture rows count from the bottom.
        const float u0 = static_cast<float>(from.x0) / sw, u1 = static_cast<float>(from.x1) / sw;
        // With a source 100 rows high, y0 = 10 becomes v = 0.9 and y1 = 30 becomes v = 0.7.
        const float v0 = (sh - static_cast<float>(from.y0)) / sh, v1 = (sh - static_cast<float>(from.y1)) / sh;
        const auto x0 = static_cast<float>(to.x0), x1 = static_cast<float>(to.x1);
        const auto y0 = static_cast<float>(to.y0), y1 = static_cast<float>(to.y1);
        // Two triangles sharing the diagonal from (x0, y0) to (x1, y1): six vertices, 24 floats
        // for each copy.
        vertices_.insert(vertices_.end(), {x0, y0, u0, v0, x1, y0, u1, v0, x1, y1, u1, v1,  //
                                           x0, y0, u0, v0, x1, y1, u1, v1, x0, y1, u0, v1});
    }
    GLint previous_program = 0, previous_array = 0, previous_buffer = 0, previous_texture = 0, previous_unit = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous_program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous_array);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous_buffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previous_unit);
    // The 2D texture binding belongs to the active unit, so the unit is noted before this switch
    // and the texture after it. The restore below runs the other way round: texture first, while
    // unit 0 is still active, then the unit.
    gl.active_texture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_texture);

    // The viewport and these four switches are not put back afterwards, unlike the bindings.
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    gl.use_program(program_);
    gl.uniform_2f(scale_, 2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height));
    gl.uniform_1i(texture_, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    gl.bind_vertex_array(vertex_array_);
    gl.bind_buffer(GL_ARRAY_BUFFER, buffer_);
    gl.buffer_data(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
                   GL_STREAM_DRAW);
    // Four floats make a vertex: two copies give 48 floats, so 12 vertices.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / 4));

    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_texture));
    gl.active_texture(static_cast<GLenum>(previous_unit));
    gl.bind_vertex_array(static_cast<GLuint>(previous_array));
    gl.bind_buffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous_buffer));
    gl.use_program(static_cast<GLuint>(previous_program));
}

}  // namespace quill::toolkit::sdl
