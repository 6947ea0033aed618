#include "ui/toolkit_sdl/frame_damage.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "ui/toolkit_sdl/stroke_pictures.hpp"

namespace quill::toolkit::sdl {

namespace {

constexpr std::uint64_t MUL = 0x9E3779B97F4A7C15ull;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) noexcept {
    h ^= v + MUL + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

std::uint64_t bits(float f) noexcept { return std::bit_cast<std::uint32_t>(f); }

// Cheap and good enough to tell frames apart (no adversary feeds it).
std::uint64_t vertex_hash(const ImDrawVert& v) noexcept {
    const std::uint64_t a = bits(v.pos.x) | (bits(v.pos.y) << 32);
    const std::uint64_t b = bits(v.uv.x) | (bits(v.uv.y) << 32);
    return (a * 0xC2B2AE3D27D4EB4Full) ^ (b * 0x165667B19E3779F9ull) ^ (v.col * 0x27D4EB2F165667C5ull);
}

// A hash followed by the next in a sequence.
std::uint64_t fold(std::uint64_t h, std::uint64_t next) noexcept { return std::rotl(h ^ next, 27) * MUL; }

constexpr std::uint64_t RUN_START = 0x243F6A8885A308D3ull;

std::uint64_t triangle_hash(std::uint64_t command, std::uint64_t a, std::uint64_t b, std::uint64_t c) noexcept {
    return command ^ (a + std::rotl(b, 21) * 3 + std::rotl(c, 42) * 5) * MUL;
}

// The last whole number below `end` (> 0).
int last_pixel_before(float end) noexcept {
    const int truncated = static_cast<int>(end);
    return static_cast<float>(truncated) < end ? truncated : truncated - 1;
}

// The tile of a pixel at 0 or more.
int tile_of(int pixel) noexcept {
    return static_cast<int>(static_cast<unsigned int>(pixel) / static_cast<unsigned int>(FrameDamage::TILE));
}

}  // namespace

PixelRect scissor_of(const ImVec4& clip, ImVec2 offset, ImVec2 scale, int framebuffer_height) noexcept {
    // As ImGui_ImplOpenGL3_RenderDrawData: glScissor((int)min.x, (int)(h - max.y), (int)(max.x - min.x),
    // (int)(max.y - min.y)) in OpenGL's rows from the bottom.
    const float min_x = (clip.x - offset.x) * scale.x, min_y = (clip.y - offset.y) * scale.y;
    const float max_x = (clip.z - offset.x) * scale.x, max_y = (clip.w - offset.y) * scale.y;
    if (!(max_x > min_x) || !(max_y > min_y)) return {};
    const auto to_int = [](float v) { return static_cast<int>(std::clamp(v, -1e8f, 1e8f)); };
    const int x = to_int(min_x), w = to_int(max_x - min_x);
    const int gl_y = to_int(static_cast<float>(framebuffer_height) - max_y), h = to_int(max_y - min_y);
    return {x, framebuffer_height - gl_y - h, x + w, framebuffer_height - gl_y};
}

// Folds a run of triangles into the tiles it reaches.
void FrameDamage::add_run(const Run& run, int cols) noexcept {
    const TileSpan& t = run.span;
    std::uint64_t* row = tiles_.data() + static_cast<std::size_t>(t.row0) * static_cast<std::size_t>(cols);
    for (int ty = t.row0; ty <= t.row1; ++ty, row += cols)
        for (int tx = t.col0; tx <= t.col1; ++tx) row[tx] = fold(row[tx], run.hash);
}

std::vector<PixelRect> FrameDamage::update(const ImDrawData& data, int width, int height, std::uint64_t clear,
                                           const TextureVersion& texture_version) {
    if (width <= 0 || height <= 0) return {};
    const int cols = (width + TILE - 1) / TILE;
    const int rows = (height + TILE - 1) / TILE;
    tiles_.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), mix(clear, 1));

    const ImVec2 offset = data.DisplayPos;
    const ImVec2 scale = data.FramebufferScale;
    bool everything = false;
    // Triangles one after the other that reach the same tiles (the two
    // halves of a rectangle, a glyph beside its neighbour, the slices of a
    // small circle) reach them as one run, with one hash.
    Run run{{0, 0, -1, -1}, RUN_START};
    for (int l = 0; l < data.CmdListsCount && !everything; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        // Each vertex is hashed once, though several triangles share it.
        vertex_hashes_.resize(static_cast<std::size_t>(std::max(list.VtxBuffer.Size, 0)));
        for (int v = 0; v < list.VtxBuffer.Size; ++v)
            vertex_hashes_[static_cast<std::size_t>(v)] = vertex_hash(list.VtxBuffer.Data[v]);
        // What the program changed by a callback makes the commands after it draw.
        std::uint64_t drawn_by = 0;
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
                drawn_by = 0;
            } else if (cmd.UserCallback == StrokePictures::use) {
                // Blends the kept picture the textures of the commands after it name.
                drawn_by = mix(reinterpret_cast<std::uintptr_t>(cmd.UserCallbackData), 2);
            } else if (cmd.UserCallback) {
                // What another callback draws is not known here.
                everything = true;
            }
            if (cmd.UserCallback) continue;
            const PixelRect clip = scissor_of(cmd.ClipRect, offset, scale, height);
            // Only pixels of the framebuffer are drawn.
            const PixelRect box{std::max(clip.x0, 0), std::max(clip.y0, 0), std::min(clip.x1, width),
                                std::min(clip.y1, height)};
            if (box.empty()) continue;
            std::uint64_t ch = mix(static_cast<std::uint64_t>(clip.x0) | (static_cast<std::uint64_t>(clip.y0) << 32),
                                   static_cast<std::uint64_t>(clip.x1) | (static_cast<std::uint64_t>(clip.y1) << 32));
            const auto texture = reinterpret_cast<std::uintptr_t>(cmd.TextureId);
            ch = mix(ch, texture);
            ch = mix(ch, texture_version ? texture_version(cmd.TextureId) : 0);
            ch = mix(ch, drawn_by);
            const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
            const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
            const std::uint64_t* vh = vertex_hashes_.data() + cmd.VtxOffset;
            const auto fx0 = static_cast<float>(box.x0), fx1 = static_cast<float>(box.x1);
            const auto fy0 = static_cast<float>(box.y0), fy1 = static_cast<float>(box.y1);
            for (unsigned int i = 0; i + 2 < cmd.ElemCount; i += 3) {
                const ImDrawIdx ia = idx[i], ib = idx[i + 1], ic = idx[i + 2];
                const ImVec2 a = vtx[ia].pos, b = vtx[ib].pos, c = vtx[ic].pos;
                // Every pixel whose centre the triangle covers lies in its
                // bounds, widened by a pixel and cut to the clip rectangle
                // and the framebuffer.
                const float min_x = (std::min({a.x, b.x, c.x}) - offset.x) * scale.x;
                const float max_x = (std::max({a.x, b.x, c.x}) - offset.x) * scale.x;
                const float min_y = (std::min({a.y, b.y, c.y}) - offset.y) * scale.y;
                const float max_y = (std::max({a.y, b.y, c.y}) - offset.y) * scale.y;
                const float left = std::max(min_x - 1.0f, fx0), right = std::min(max_x + 1.0f, fx1);
                const float top = std::max(min_y - 1.0f, fy0), bottom = std::min(max_y + 1.0f, fy1);
                // Also false for NaN bounds: such a triangle draws nothing.
                if (!(right > left) || !(bottom > top)) continue;
                // The pixels [left, right) x [top, bottom) reach, all at 0 or
                // more: a conversion to int rounds down, the last one is the
                // one before the first whole number at or past the end.
                const int col0 = tile_of(static_cast<int>(left)), row0 = tile_of(static_cast<int>(top));
                const int col1 = tile_of(last_pixel_before(right)), row1 = tile_of(last_pixel_before(bottom));
                const TileSpan span{col0, row0, col1, row1};
                if (span != run.span) {
                    add_run(run, cols);
                    run = {span, RUN_START};
                }
                run.hash = fold(run.hash, triangle_hash(ch, vh[ia], vh[ib], vh[ic]));
            }
        }
    }
    add_run(run, cols);

    const bool whole = everything || !valid_ || width != width_ || height != height_ || previous_.size() != tiles_.size();
    changed_.clear();
    if (!whole) {
        marked_.assign(tiles_.size(), 0);
        for (std::size_t i = 0; i < tiles_.size(); ++i)
            if (tiles_[i] != previous_[i]) {
                marked_[i] = 1;
                changed_.push_back(static_cast<std::uint32_t>(i));
            }
    }
    previous_.swap(tiles_);
    width_ = width;
    height_ = height;
    valid_ = true;
    if (whole) return {PixelRect{0, 0, width, height}};
    return rects_of(marked_, MAX_RECTS);
}

PixelRect FrameDamage::tile_rect(std::uint32_t tile) const noexcept {
    const int cols = (width_ + TILE - 1) / TILE;
    const int tx = static_cast<int>(tile % static_cast<std::uint32_t>(cols));
    const int ty = static_cast<int>(tile / static_cast<std::uint32_t>(cols));
    return {tx * TILE, ty * TILE, std::min((tx + 1) * TILE, width_), std::min((ty + 1) * TILE, height_)};
}

std::vector<PixelRect> FrameDamage::rects_of(const std::vector<std::uint8_t>& marked, std::size_t max_rects) const {
    const int cols = (width_ + TILE - 1) / TILE;
    const int rows = (height_ + TILE - 1) / TILE;
    std::vector<PixelRect> rects;
    if (marked.size() != static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows)) return rects;
    // Runs of marked tiles in each row, joined with the run of the row above
    // when they span the same columns.
    std::vector<std::size_t> open;  // indices into rects of the runs of the row above
    std::vector<std::size_t> next;
    for (int ty = 0; ty < rows; ++ty) {
        next.clear();
        const std::size_t base = static_cast<std::size_t>(ty) * static_cast<std::size_t>(cols);
        for (int tx = 0; tx < cols;) {
            if (!marked[base + static_cast<std::size_t>(tx)]) {
                ++tx;
                continue;
            }
            int end = tx + 1;
            while (end < cols && marked[base + static_cast<std::size_t>(end)]) ++end;
            const PixelRect run{tx * TILE, ty * TILE, std::min(end * TILE, width_), std::min((ty + 1) * TILE, height_)};
            const auto above = std::find_if(open.begin(), open.end(), [&](std::size_t r) {
                return rects[r].x0 == run.x0 && rects[r].x1 == run.x1;
            });
            if (above != open.end()) {
                rects[*above].y1 = run.y1;
                next.push_back(*above);
            } else {
                next.push_back(rects.size());
                rects.push_back(run);
            }
            tx = end;
        }
        open.swap(next);
    }
    if (rects.size() > max_rects) {
        PixelRect box = rects.front();
        for (const PixelRect& r : rects) {
            box.x0 = std::min(box.x0, r.x0);
            box.y0 = std::min(box.y0, r.y0);
            box.x1 = std::max(box.x1, r.x1);
            box.y1 = std::max(box.y1, r.y1);
        }
        rects.assign(1, box);
    }
    return rects;
}

}  // namespace quill::toolkit::sdl
