#include "ui/toolkit_sdl/stroke_pictures.hpp"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "ui/toolkit_sdl/gl_programs.hpp"
#include "ui/toolkit_sdl/software_renderer.hpp"

namespace quill::toolkit::sdl {

namespace {

// Pictures kept beyond this many are dropped when not used in the last frames.
constexpr std::size_t MOST_KEPT = 96;
constexpr std::uint64_t KEPT_FRAMES = 2;
// Stacks drawn once that are remembered, to be kept when drawn again.
constexpr std::size_t MOST_SEEN = 1024;
// Pictures made in one frame (each costs a millisecond or two of drawing
// and reading back its strokes).
constexpr int MOST_MADE_A_FRAME = 2;

// The renderer's vertex shader, word for word in where it puts a vertex.
constexpr const char* STACK_VERTEX_SHADER = R"(
uniform mat4 ProjMtx;
in vec2 Position;
void main() {
    gl_Position = ProjMtx * vec4(Position.xy, 0, 1);
}
)";

// The blend a software OpenGL makes of x by y / 255 (x, y <= 255).
int times(int x, int y) noexcept {
    const int p = x * y;
    return (p + (p >> 8) + 128) >> 8;
}

// Each stroke blended over the pixel in turn, as a software OpenGL blends
// source alpha over one minus source alpha on 8 bits a channel: two products,
// each rounded the way it divides by 255, summed and clamped. The stroke's
// part of the sum (its colour times its alpha, and its alpha) is kept per
// blend; the pixel's part is worked out here. A pixel takes at most
// MOST_BLENDS blends; an empty one (alpha 0) leaves it as it is.
// COUNT is the number of blends kept for each pixel of the picture: a
// constant, so that the loop is unrolled.
constexpr const char* STACK_FRAGMENT_SHADER_HEAD = R"(
#extension GL_EXT_shader_framebuffer_fetch : require
)";
constexpr const char* STACK_FRAGMENT_SHADER_BODY = R"(
uniform sampler2D Blends;
uniform ivec2 Origin;
inout vec4 Out_Color;
void main() {
    ivec2 at = ivec2(gl_FragCoord.xy) - Origin;
    ivec4 d = ivec4(Out_Color * 255.0 + 0.5);
    for (int k = 0; k < COUNT; ++k) {
        ivec4 s = ivec4(texelFetch(Blends, ivec2(at.x * COUNT + k, at.y), 0) * 255.0 + 0.5);
        ivec4 p = d * (255 - s.a);
        d = min(s + ((p + (p >> 8) + 128) >> 8), ivec4(255));
    }
    Out_Color = vec4(d) / 255.0;
}
)";

std::string stack_fragment_shader(std::size_t count) {
    return std::string(STACK_FRAGMENT_SHADER_HEAD) + "#define COUNT " + std::to_string(count) + "\n" +
           STACK_FRAGMENT_SHADER_BODY;
}

bool has_framebuffer_fetch() {
    using GetStringi = const GLubyte*(APIENTRY*)(GLenum, GLuint);
    const auto get = reinterpret_cast<GetStringi>(SDL_GL_GetProcAddress("glGetStringi"));
    if (!get) return false;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(get(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name && std::strcmp(name, "GL_EXT_shader_framebuffer_fetch") == 0) return true;
    }
    return false;
}

}  // namespace

std::size_t StrokePictures::KeyHash::operator()(const std::vector<std::uint32_t>& k) const noexcept {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (const std::uint32_t v : k) {
        h ^= v;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    return static_cast<std::size_t>(h);
}

std::unique_ptr<StrokePictures> StrokePictures::make() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) continue;
    std::unique_ptr<StrokePictures> p(new StrokePictures);
    p->fb_ = std::make_unique<FramebufferFunctions>();
    p->gl_ = std::make_unique<GlFunctions>();
    if (!renderer_is_llvmpipe() || !p->fb_->load() || !p->gl_->load() || !has_framebuffer_fetch()) return nullptr;
    // The first shading language that builds the program is the one used.
    const std::pair<unsigned int, const char*> attributes[] = {{0, "Position"}};
    for (const char* version : {"#version 150", "#version 130"}) {
        const unsigned int program =
            build_program(*p->gl_, version, STACK_VERTEX_SHADER, stack_fragment_shader(1).c_str(), attributes);
        if (program == 0) continue;
        p->gl_->delete_program(program);
        p->version_ = version;
        for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) continue;
        return p;
    }
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) continue;
    return nullptr;
}

StrokePictures::~StrokePictures() {
    for (auto& [key, kept] : pictures_) glDeleteTextures(1, &kept.blends);
    for (const Program& program : programs_)
        if (program.id) gl_->delete_program(program.id);
    if (framebuffer_) fb_->del(1, &framebuffer_);
    if (target_) glDeleteTextures(1, &target_);
}

const StrokePictures::Picture* StrokePictures::picture(const std::vector<std::uint32_t>& key, int x, int y,
                                                       int width, int height, int display_width, int display_height,
                                                       ImDrawListFlags flags, std::size_t strokes,
                                                       FunctionRef<void(ImDrawList&, std::size_t)> draw,
                                                       FunctionRef<void(TextureId)> changed) {
    if (const auto found = pictures_.find(key); found != pictures_.end()) {
        found->second.used = frame_;
        return &found->second;
    }
    if (width <= 0 || height <= 0 || strokes == 0 || strokes > MOST_STROKES || x < 0 || y < 0 ||
        x + width > display_width || y + height > display_height)
        return nullptr;
    if (!worth_making(key)) return nullptr;
    const Region region{x, y, width, height, display_width, display_height};
    // Errors left by earlier calls are not this picture's.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) continue;
    GLint previous_texture = 0, previous_framebuffer = 0, previous_read = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_texture);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_framebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous_read);
    const bool ok = draw_alone(region, flags, strokes, draw) && collect_blends(region, strokes);
    fb_->bind(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous_framebuffer));
    fb_->bind(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous_read));
    Picture made;
    made.owner = this;
    made.used = frame_;
    if (ok) {
        upload_blends(made, region);
        made.parts = block_parts(region);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_texture));
    if (!ok || glGetError() != GL_NO_ERROR) {
        if (made.blends) glDeleteTextures(1, &made.blends);
        return nullptr;
    }
    seen_.erase(key);
    const auto [at, added] = pictures_.emplace(key, made);
    changed(TextureId{made.blends});
    return &at->second;
}

// A stack is kept the second time it is drawn (one that changes every frame,
// a pulsing glow, is never kept), and only a few are made a frame. Until
// then it is drawn stroke by stroke, to the same pixels. One that cannot be
// kept is not tried again.
bool StrokePictures::worth_making(const std::vector<std::uint32_t>& key) {
    const auto [seen, first] = seen_.try_emplace(key, false);
    if (first && seen_.size() > MOST_SEEN) {
        seen_.clear();
        seen_.emplace(key, false);
    }
    if (first || seen->second || made_this_frame_ >= MOST_MADE_A_FRAME) return false;
    ++made_this_frame_;
    seen_[key] = true;
    return true;
}

// Each stroke alone over nothing, twice: unblended (each pixel keeps the last
// alpha the stroke gives it and the stroke's colour) and added up (the sum of
// the alphas where the stroke's triangles meet), into lasts_ and sums_. All
// passes are one draw of one list; between them a callback reads the pixels
// and clears them for the next. The target is as large as the display, and
// kept: the strokes are drawn where they are drawn in it, through the same
// projection, so that every pixel is given what the display's pixel is given.
// False when the target cannot be drawn into; leaves it bound.
bool StrokePictures::draw_alone(const Region& r, ImDrawListFlags flags, std::size_t strokes,
                                FunctionRef<void(ImDrawList&, std::size_t)> draw) {
    if (target_ == 0 || target_width_ != r.display_width || target_height_ != r.display_height) {
        if (target_ == 0) glGenTextures(1, &target_);
        if (framebuffer_ == 0) fb_->gen(1, &framebuffer_);
        glBindTexture(GL_TEXTURE_2D, target_);
        sample_nearest();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, r.display_width, r.display_height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
        fb_->bind(GL_FRAMEBUFFER, framebuffer_);
        fb_->texture_2d(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
        target_width_ = r.display_width;
        target_height_ = r.display_height;
    }
    fb_->bind(GL_FRAMEBUFFER, framebuffer_);
    const std::size_t pixels = r.pixels();
    if (lasts_.size() < strokes) lasts_.resize(strokes);
    if (sums_.size() < strokes) sums_.resize(strokes);
    passes_.clear();
    for (std::size_t s = 0; s < strokes; ++s) {
        lasts_[s].resize(pixels * 4u);
        sums_[s].resize(pixels * 4u);
        passes_.push_back({r.x, r.bottom(), r.width, r.height, false, lasts_[s].data()});
        passes_.push_back({r.x, r.bottom(), r.width, r.height, true, sums_[s].data()});
    }
    if (fb_->status(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.Flags = flags;
    list.PushClipRect(ImVec2(static_cast<float>(r.x), static_cast<float>(r.y)),
                      ImVec2(static_cast<float>(r.x + r.width), static_cast<float>(r.y + r.height)));
    list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    for (std::size_t i = 0; i < passes_.size(); ++i) {
        list.AddCallback(begin_pass, &passes_[i]);
        draw(list, i / 2);
        list.AddCallback(end_pass, &passes_[i]);
    }
    list.PopTextureID();
    list.PopClipRect();
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    ImDrawList* lists[1] = {&list};
    ImDrawData data;
    data.Valid = true;
    data.CmdLists = lists;
    data.CmdListsCount = 1;
    data.TotalVtxCount = list.VtxBuffer.Size;
    data.TotalIdxCount = list.IdxBuffer.Size;
    data.DisplayPos = ImVec2(0, 0);
    data.DisplaySize = ImVec2(static_cast<float>(r.display_width), static_cast<float>(r.display_height));
    data.FramebufferScale = ImVec2(1, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    fb_->bind(GL_READ_FRAMEBUFFER, framebuffer_);
    ImGui_ImplOpenGL3_RenderDrawData(&data);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    return true;
}

// Each pixel's blends in drawing order, into blends_ (MOST_BLENDS a pixel)
// and counts_: stroke by stroke, and where two of a stroke's triangles meet
// at a pixel, both of them. False where the passes do not make a picture:
// a stroke of more than one colour, a pixel a stroke takes more than twice or
// past the top, or more than MOST_BLENDS blends at a pixel.
bool StrokePictures::collect_blends(const Region& r, std::size_t strokes) {
    const std::size_t pixels = r.pixels();
    counts_.assign(pixels, 0);
    blends_.assign(pixels * MOST_BLENDS * 4u, 0);
    bool ok = true;
    const auto add = [&](std::size_t i, const std::array<int, 3>& rgb, unsigned char alpha) {
        if (alpha == 0) return;
        if (counts_[i] == MOST_BLENDS) {
            ok = false;
            return;
        }
        unsigned char* b = &blends_[(i * MOST_BLENDS + counts_[i]++) * 4u];
        for (std::size_t c = 0; c < 3; ++c) b[c] = static_cast<unsigned char>(times(rgb[c], alpha));
        b[3] = alpha;
    };
    for (std::size_t s = 0; ok && s < strokes; ++s) {
        const std::vector<unsigned char>& last = lasts_[s];
        const std::vector<unsigned char>& sum_of = sums_[s];
        // The colour the stroke blends with is the same at every pixel it
        // covers (only its alpha changes), or the stack is not kept.
        std::optional<std::array<int, 3>> colour;
        for (std::size_t i = 0; ok && i < pixels; ++i) {
            if (last[i * 4 + 3] == 0) continue;
            const std::array<int, 3> rgb{last[i * 4 + 2], last[i * 4 + 1], last[i * 4]};
            if (!colour) colour = rgb;
            else if (*colour != rgb) ok = false;
        }
        for (std::size_t i = 0; ok && colour && i < pixels; ++i) {
            const unsigned char alpha = last[i * 4 + 3], sum = sum_of[i * 4 + 3];
            if (alpha == 0 && sum == 0) continue;
            // Where two of its triangles meet, a pixel takes the stroke twice:
            // the earlier alpha is the rest of the sum. More than two, or a
            // sum past the top, cannot be told apart: such stacks are not kept.
            if (sum == 255 || sum < alpha) ok = false;
            add(i, *colour, static_cast<unsigned char>(sum - alpha));
            add(i, *colour, alpha);
        }
    }
    return ok;
}

// The blends as the picture's texture: a pixel's side by side in a row, as
// many as the most a pixel takes. OpenGL's rows count from the bottom, as
// read: the top row is last.
void StrokePictures::upload_blends(Picture& made, const Region& r) {
    const std::size_t pixels = r.pixels();
    const std::uint8_t most = *std::max_element(counts_.begin(), counts_.end());
    made.blends_per_pixel = std::max<int>(most, 1);
    const auto per = static_cast<std::size_t>(made.blends_per_pixel);
    if (per < MOST_BLENDS)
        for (std::size_t i = 0; i < pixels; ++i)
            std::memmove(&blends_[i * per * 4u], &blends_[i * MOST_BLENDS * 4u], per * 4u);
    glGenTextures(1, &made.blends);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, made.blends);
    sample_nearest();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, r.width * made.blends_per_pixel, r.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, blends_.data());
    made.origin_x = r.x;
    made.origin_y = r.bottom();
}

// The parts of the display a picture is drawn over: only blocks with a blend,
// rows of blocks, runs side by side joined, and runs over runs of the same
// columns joined.
std::vector<PixelRect> StrokePictures::block_parts(const Region& r) const {
    std::vector<PixelRect> parts;
    const int side = BLOCK;
    const int columns = (r.width + side - 1) / side, rows = (r.height + side - 1) / side;
    const auto used = [&](int bx, int by) {
        for (int py = by * side; py < std::min(r.height, (by + 1) * side); ++py)
            for (int px = bx * side; px < std::min(r.width, (bx + 1) * side); ++px)
                if (counts_[static_cast<std::size_t>(py) * static_cast<std::size_t>(r.width) +
                            static_cast<std::size_t>(px)] != 0)
                    return true;
        return false;
    };
    for (int by = 0; by < rows; ++by) {
        // Picture rows run bottom up; parts are given top down.
        const int top = r.y + r.height - std::min(r.height, (by + 1) * side), bottom = r.y + r.height - by * side;
        for (int bx = 0; bx < columns;) {
            if (!used(bx, by)) {
                ++bx;
                continue;
            }
            const int first = bx;
            while (bx < columns && used(bx, by)) ++bx;
            const PixelRect run{r.x + first * side, top, r.x + std::min(r.width, bx * side), bottom};
            const auto above = std::find_if(parts.begin(), parts.end(), [&](const PixelRect& p) {
                return p.x0 == run.x0 && p.x1 == run.x1 && p.y0 == run.y1;
            });
            if (above != parts.end()) above->y0 = run.y0;
            else parts.push_back(run);
        }
    }
    return parts;
}

// Before a pass: its pixels cleared, blending as the pass wants it.
void StrokePictures::begin_pass(const ImDrawList*, const ImDrawCmd* command) {
    const Pass& pass = *static_cast<const Pass*>(command->UserCallbackData);
    glEnable(GL_SCISSOR_TEST);
    glScissor(pass.x, pass.y, pass.width, pass.height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    if (pass.add) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    } else {
        glDisable(GL_BLEND);
    }
}

// After a pass: its pixels read.
void StrokePictures::end_pass(const ImDrawList*, const ImDrawCmd* command) {
    const Pass& pass = *static_cast<const Pass*>(command->UserCallbackData);
    glReadPixels(pass.x, pass.y, pass.width, pass.height, GL_BGRA, GL_UNSIGNED_BYTE, pass.into);
}

void StrokePictures::use(const ImDrawList*, const ImDrawCmd* command) {
    const auto* picture = static_cast<const Picture*>(command->UserCallbackData);
    picture->owner->use_now(*picture);
}

// Built with the renderer's attribute places, so that its vertex array feeds it.
bool StrokePictures::build(unsigned int renderer_program) {
    const GlFunctions& gl = *gl_;
    for (Program& program : programs_) {
        if (program.id) gl.delete_program(program.id);
        program = {};
    }
    built_for_ = 0;
    const GLint position = gl.attrib_location(renderer_program, "Position");
    if (position < 0) return false;
    const std::pair<unsigned int, const char*> attributes[] = {{static_cast<unsigned int>(position), "Position"}};
    for (std::size_t i = 0; i < programs_.size(); ++i) {
        Program& program = programs_[i];
        program.id = build_program(gl, version_, STACK_VERTEX_SHADER, stack_fragment_shader(i + 1).c_str(), attributes);
        if (program.id == 0) return false;
        program.projection = gl.uniform_location(program.id, "ProjMtx");
        program.blends = gl.uniform_location(program.id, "Blends");
        program.origin = gl.uniform_location(program.id, "Origin");
        if (program.projection < 0 || program.blends < 0 || program.origin < 0) return false;
    }
    built_for_ = renderer_program;
    return true;
}

void StrokePictures::use_now(const Picture& picture) {
    if (failed_) return;
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    const auto renderer = static_cast<unsigned int>(current);
    if (renderer == 0) return;
    const bool ours = std::any_of(programs_.begin(), programs_.end(),
                                  [&](const Program& p) { return p.id == renderer; });
    if (!ours && renderer != built_for_ && !build(renderer)) {
        failed_ = true;
        return;
    }
    const GlFunctions& gl = *gl_;
    // The renderer's projection, read while its program is in use.
    if (!ours) gl.uniform_fv(renderer, gl.uniform_location(renderer, "ProjMtx"), projection_.data());
    const Program& program = programs_[static_cast<std::size_t>(picture.blends_per_pixel - 1)];
    if (renderer != program.id) {
        gl.use_program(program.id);
        gl.uniform_matrix_4fv(program.projection, 1, GL_FALSE, projection_.data());
        gl.uniform_1i(program.blends, 0);
    }
    gl.uniform_2i(program.origin, picture.origin_x, picture.origin_y);
    // The quad replaces the pixels it covers with the blended ones.
    glDisable(GL_BLEND);
}

void StrokePictures::end_frame(FunctionRef<void(TextureId)> changed) {
    if (pictures_.size() > MOST_KEPT) {
        for (auto it = pictures_.begin(); it != pictures_.end();) {
            if (it->second.used + KEPT_FRAMES > frame_) {
                ++it;
                continue;
            }
            glDeleteTextures(1, &it->second.blends);
            changed(TextureId{it->second.blends});
            it = pictures_.erase(it);
        }
    }
    ++frame_;
    made_this_frame_ = 0;
}

}  // namespace quill::toolkit::sdl
