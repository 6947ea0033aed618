// Which parts of the window a frame changes. The window is cut into square
// tiles; each tile keeps a hash of everything that can reach its pixels: the
// clear colour and, in drawing order, every triangle whose bounds touch it,
// with its clip rectangle, its texture and that texture's version (runs of
// triangles that touch the same tiles are hashed first, then folded in). A tile
// whose hash is unchanged draws the same pixels as before, so only the changed
// tiles need drawing again (under a scissor, which leaves every pixel as a
// whole draw would).
#pragma once

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace quill::toolkit::sdl {

// Framebuffer pixels [x0, x1) x [y0, y1), y down from the top.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const noexcept { return x1 <= x0 || y1 <= y0; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The scissor box the OpenGL renderer sets for a clip rectangle, as pixels:
// ImGui's backend truncates the corner and the size separately.
PixelRect scissor_of(const ImVec4& clip, ImVec2 offset, ImVec2 scale, int framebuffer_height) noexcept;

// Whether a triangle may cover a pixel centre inside `r` (framebuffer pixels;
// positions at a scale of 1). Errs towards yes, never towards no.
inline bool triangle_touches(ImVec2 a, ImVec2 b, ImVec2 c, const PixelRect& r) noexcept {
    const float min_x = std::min({a.x, b.x, c.x}), max_x = std::max({a.x, b.x, c.x});
    const float min_y = std::min({a.y, b.y, c.y}), max_y = std::max({a.y, b.y, c.y});
    // Written so that NaN bounds keep the triangle: the renderer decides.
    return !(max_x + 1.0f < static_cast<float>(r.x0) || min_x - 1.0f > static_cast<float>(r.x1) ||
             max_y + 1.0f < static_cast<float>(r.y0) || min_y - 1.0f > static_cast<float>(r.y1));
}

class FrameDamage {
public:
    static constexpr int TILE = 32;
    // More separate rectangles than this are drawn as their bounding box.
    static constexpr std::size_t MAX_RECTS = 8;

    using TextureVersion = std::function<std::uint64_t(ImTextureID)>;

    // The rectangles of `data` (a framebuffer of width x height) that differ
    // from the frame given last; all of it after `invalidate` or a new size.
    // Empty when the frame draws the same pixels.
    std::vector<PixelRect> update(const ImDrawData& data, int width, int height, std::uint64_t clear,
                                  const TextureVersion& texture_version);

    // The next update reports the whole frame.
    void invalidate() noexcept { valid_ = false; }

    // The tiles the last update found changed (row by row, left to right);
    // none when it reported the whole frame.
    const std::vector<std::uint32_t>& changed_tiles() const noexcept { return changed_; }
    // A tile's hash as of the last update, and the pixels it covers.
    std::uint64_t tile_hash(std::uint32_t tile) const noexcept { return previous_[tile]; }
    PixelRect tile_rect(std::uint32_t tile) const noexcept;
    std::size_t tile_count() const noexcept { return previous_.size(); }
    // Rectangles covering the marked tiles (one flag per tile of the last
    // update's size), runs joined as update joins them, at most `max_rects`.
    std::vector<PixelRect> rects_of(const std::vector<std::uint8_t>& marked, std::size_t max_rects) const;

private:
    // Tiles [col0, col1] x [row0, row1].
    struct TileSpan {
        int col0, row0, col1, row1;
        friend bool operator==(const TileSpan&, const TileSpan&) = default;
    };
    struct Run {
        TileSpan span;
        std::uint64_t hash;
    };
    void add_run(const Run& run, int cols) noexcept;

    std::vector<std::uint64_t> tiles_;
    std::vector<std::uint64_t> vertex_hashes_;  // of the draw list being hashed
    std::vector<std::uint32_t> changed_;
    std::vector<std::uint8_t> marked_;
    std::vector<std::uint64_t> previous_;
    int width_ = 0, height_ = 0;
    bool valid_ = false;
};

}  // namespace quill::toolkit::sdl
