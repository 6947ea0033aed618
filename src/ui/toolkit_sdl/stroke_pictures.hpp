// Pictures of stacks of translucent strokes (a key's glow: rings of one colour
// over each other). What each stroke covers of each pixel is drawn once by
// OpenGL, read back and kept as each pixel's blends in order; a frame then
// blends the whole stack with quads over the blocks it reaches, whose shader
// reads the pixel under them and repeats, in whole numbers, the blend the
// OpenGL would make for each stroke in turn. The picture is the strokes' own,
// to the level, for a software OpenGL that pays for every thin triangle of
// every stroke.
// The blend repeated is Mesa's llvmpipe's (8 bits a channel, its rounding of
// the division by 255): the pictures are made under that renderer only
// (renderer_is_llvmpipe); under any other every stroke is drawn.
#pragma once

#include <imgui.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/toolkit/painter.hpp"
#include "ui/toolkit/ui.hpp"
#include "ui/toolkit_sdl/frame_damage.hpp"

namespace quill::toolkit::sdl {

struct FramebufferFunctions;
struct GlFunctions;

class StrokePictures {
public:
    // The most strokes a picture keeps.
    static constexpr std::size_t MOST_STROKES = 8;

    // The most blends a pixel of a picture takes (a stroke where its
    // triangles meet takes a pixel twice); stacks with more are not kept.
    static constexpr std::size_t MOST_BLENDS = 4;

    // The side of the square blocks of pixels a picture is drawn in.
    static constexpr int BLOCK = 8;

    // A kept picture: per pixel, its blends in order, side by side in a row
    // of a texture, each the stroke's colour times its alpha there, and that
    // alpha (0: no blend); where it lies in the framebuffer (OpenGL's rows);
    // the parts of the display to draw it over.
    struct Picture {
        unsigned int blends = 0;
        int blends_per_pixel = 1;
        int origin_x = 0, origin_y = 0;
        std::vector<PixelRect> parts;  // the blocks with a blend, joined

        std::uint64_t used = 0;  // the frame it was last used in
        StrokePictures* owner = nullptr;
    };

    // None where the renderer is not llvmpipe, cannot read the pixel a shader
    // writes (framebuffer fetch) or has no framebuffer objects. The window's
    // OpenGL context must be current.
    static std::unique_ptr<StrokePictures> make();
    ~StrokePictures();
    StrokePictures(const StrokePictures&) = delete;
    StrokePictures& operator=(const StrokePictures&) = delete;

    // The picture of the pixels from (x, y), width x height of them (y down
    // from the top), of a display of display_width x
    // display_height pixels, of `strokes` strokes, each of which `draw` adds
    // to a draw list where the display has it when asked for it by its place;
    // each stroke's colour is one all over (only its alpha changes), or there
    // is no picture. `key` names the picture exactly; one kept for it is used
    // again. None where it cannot be made (or reaches past the display).
    // `changed` is told of each new texture.
    const Picture* picture(const std::vector<std::uint32_t>& key, int x, int y, int width, int height,
                           int display_width, int display_height, ImDrawListFlags flags, std::size_t strokes,
                           FunctionRef<void(ImDrawList&, std::size_t)> draw, FunctionRef<void(TextureId)> changed);

    // A draw command calling this (with a Picture as its callback data) makes
    // the renderer's commands after it blend that picture's strokes over the
    // pixels they cover (drawn with the picture's texture), until
    // ImDrawCallback_ResetRenderState.
    static void use(const ImDrawList* list, const ImDrawCmd* command);

    // Once a frame: pictures not used in the last frames are dropped when
    // more than a few are kept.
    void end_frame(FunctionRef<void(TextureId)> changed);

    std::size_t size() const noexcept { return pictures_.size(); }

private:
    StrokePictures() = default;
    struct KeyHash {
        std::size_t operator()(const std::vector<std::uint32_t>& k) const noexcept;
    };
    void use_now(const Picture& picture);
    // One drawing of a stroke alone, read back.
    struct Pass {
        int x = 0, y = 0, width = 0, height = 0;  // OpenGL's rows
        bool add = false;                         // alphas added up, or the last one kept
        unsigned char* into = nullptr;            // B, G, R, A
    };
    static void begin_pass(const ImDrawList* list, const ImDrawCmd* command);
    static void end_pass(const ImDrawList* list, const ImDrawCmd* command);
    bool build(unsigned int renderer_program);

    // The pixels a picture is made of: from (x, y), y down from the top, of
    // a display of display_width x display_height pixels.
    struct Region {
        int x = 0, y = 0, width = 0, height = 0, display_width = 0, display_height = 0;
        std::size_t pixels() const noexcept {
            return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        }
        int bottom() const noexcept { return display_height - y - height; }  // OpenGL's rows
    };
    // The steps of making a picture, in order.
    bool worth_making(const std::vector<std::uint32_t>& key);
    bool draw_alone(const Region& r, ImDrawListFlags flags, std::size_t strokes,
                    FunctionRef<void(ImDrawList&, std::size_t)> draw);
    bool collect_blends(const Region& r, std::size_t strokes);
    void upload_blends(Picture& made, const Region& r);
    std::vector<PixelRect> block_parts(const Region& r) const;

    std::unique_ptr<FramebufferFunctions> fb_;
    std::unique_ptr<GlFunctions> gl_;
    std::string version_;           // the shading language line that builds the blending program
    // The blending programs, for 1 to MOST_BLENDS blends a pixel.
    struct Program {
        unsigned int id = 0;
        int projection = -1, blends = -1, origin = -1;
    };
    std::array<Program, MOST_BLENDS> programs_{};
    std::array<float, 16> projection_{};
    unsigned int built_for_ = 0;    // the renderer's program whose attribute places it shares
    bool failed_ = false;
    std::unordered_map<std::vector<std::uint32_t>, Picture, KeyHash> pictures_;
    // Stacks drawn before and not kept: true where one cannot be.
    std::unordered_map<std::vector<std::uint32_t>, bool, KeyHash> seen_;
    int made_this_frame_ = 0;
    std::uint64_t frame_ = 0;
    unsigned int target_ = 0, framebuffer_ = 0;  // where strokes are drawn alone
    int target_width_ = 0, target_height_ = 0;
    std::vector<Pass> passes_;
    std::vector<std::vector<unsigned char>> lasts_, sums_;
    std::vector<unsigned char> blends_;
    std::vector<std::uint8_t> counts_;
};

}  // namespace quill::toolkit::sdl
