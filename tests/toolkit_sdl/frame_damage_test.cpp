// Which tiles FrameDamage finds changed between two frames of hand-made
// triangles: every tile whose pixels may differ, whatever the triangles around
// the changed one.
#include "ui/toolkit_sdl/frame_damage.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/toolkit_sdl/stroke_pictures.hpp"

namespace quill::toolkit::sdl {
namespace {

struct Tri {
    ImVec2 a, b, c;
    ImU32 col = 0xFF2020C0;
};

// A frame of 128 x 96 pixels (4 x 3 tiles) drawing `tris` in order, one
// command clipped to the whole frame.
struct DamageFrame {
    ImDrawList list{nullptr};
    ImDrawList* lists[1] = {&list};
    ImDrawData data;

    explicit DamageFrame(const std::vector<Tri>& tris) {
        ImDrawCmd cmd;
        cmd.ClipRect = ImVec4(0, 0, 128, 96);
        for (const Tri& t : tris)
            for (const ImVec2 p : {t.a, t.b, t.c}) {
                ImDrawVert v{};
                v.pos = p;
                v.col = t.col;
                list.IdxBuffer.push_back(static_cast<ImDrawIdx>(list.VtxBuffer.Size));
                list.VtxBuffer.push_back(v);
            }
        cmd.ElemCount = static_cast<unsigned int>(list.IdxBuffer.Size);
        list.CmdBuffer.push_back(cmd);
        data.Valid = true;
        data.CmdLists = lists;
        data.CmdListsCount = 1;
        data.TotalVtxCount = list.VtxBuffer.Size;
        data.TotalIdxCount = list.IdxBuffer.Size;
        data.DisplaySize = ImVec2(128, 96);
        data.FramebufferScale = ImVec2(1, 1);
    }
};

// The tiles found changed from `before` to `after`.
std::vector<std::uint32_t> changed_between(const std::vector<Tri>& before, const std::vector<Tri>& after) {
    FrameDamage damage;
    const FrameDamage::TextureVersion version = [](ImTextureID) { return std::uint64_t{0}; };
    damage.update(DamageFrame(before).data, 128, 96, 0, version);
    damage.update(DamageFrame(after).data, 128, 96, 0, version);
    return damage.changed_tiles();
}

// Two triangles filling the rectangle [x0, x1) x [y0, y1).
std::vector<Tri> quad(float x0, float y0, float x1, float y1, ImU32 col = 0xFF2020C0) {
    return {{{x0, y0}, {x1, y0}, {x1, y1}, col}, {{x0, y0}, {x1, y1}, {x0, y1}, col}};
}

std::vector<Tri> join(std::vector<Tri> a, const std::vector<Tri>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FrameDamageTiles, EveryTileAChangedTriangleReachesIsFoundWhateverItsNeighbours) {
    // Tiles are 32 pixels: tile 0 is [0, 32) x [0, 32), tile 1 right of it,
    // tile 4 below it; 3 and 11 lie at the frame's right edge.
    const auto glyphs = join(quad(4, 4, 10, 12), quad(11, 4, 17, 12));  // one run in tile 0
    auto recoloured = glyphs;
    recoloured[3].col = 0xFF20C020;  // the second half of the second glyph
    auto swapped = glyphs;
    std::swap(swapped[1], swapped[2]);  // same triangles, another order
    struct Case {
        std::string name;
        std::vector<Tri> before, after;
        std::vector<std::uint32_t> changed;
    };
    const std::vector<Case> cases = {
        {"nothing changes", glyphs, glyphs, {}},
        {"the last triangle of a run changes colour", glyphs, recoloured, {0}},
        {"two triangles of a run change places", glyphs, swapped, {0}},
        {"a triangle moves by half a pixel", quad(4, 4, 10, 12), quad(4.5f, 4, 10.5f, 12), {0}},
        {"a run's neighbour reaching into the next tile changes",
         join(glyphs, quad(20, 4, 40, 12)), join(glyphs, quad(20, 4, 40, 13)), {0, 1}},
        {"a run splits in two", glyphs, join(quad(4, 4, 10, 12), quad(11, 4, 34, 12)), {0, 1}},
        {"a triangle is added after a run", glyphs, join(glyphs, quad(20, 20, 22, 22)), {0}},
        // Within a pixel of a tile's edge counts for both tiles.
        {"a rectangle ends just before the next row", quad(40, 10, 50, 31.5f), quad(40, 10, 50, 31), {1, 5}},
        {"a rectangle over the right edge changes", quad(120, 40, 140, 50), quad(120, 40, 140, 51), {7}},
        {"a rectangle over the top edge changes", quad(40, -10, 50, 5), quad(40, -12, 50, 5), {1}},
        // No pixel of the frame shows these.
        {"a rectangle wholly left of the frame changes", quad(-20, 40, -2, 50), quad(-20, 40, -2, 51), {}},
        {"a rectangle wholly below the frame changes", quad(40, 98, 50, 120), quad(40, 99, 50, 120), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(changed_between(c.before, c.after), c.changed);
    }
}


// Where the draw lists blend kept pictures of strokes: a callback that
// switches the program for the commands after it.
// A draw list of squares, each after the callback given with it (none: none).
struct Square {
    float x, y;
    ImDrawCallback callback = nullptr;
    void* callback_data = nullptr;
    std::uintptr_t texture = 1;
};

void fill(ImDrawList& list, std::initializer_list<Square> squares) {
    list.CmdBuffer.clear();
    list.VtxBuffer.clear();
    list.IdxBuffer.clear();
    for (const Square& s : squares) {
        if (s.callback) {
            ImDrawCmd cb;
            cb.UserCallback = s.callback;
            cb.UserCallbackData = s.callback_data;
            list.CmdBuffer.push_back(cb);
        }
        ImDrawCmd cmd;
        cmd.ClipRect = ImVec4(0, 0, 256, 256);
        cmd.TextureId = reinterpret_cast<ImTextureID>(s.texture);
        cmd.VtxOffset = static_cast<unsigned int>(list.VtxBuffer.Size);
        cmd.IdxOffset = static_cast<unsigned int>(list.IdxBuffer.Size);
        cmd.ElemCount = 6;
        for (const ImVec2 p : {ImVec2(s.x, s.y), ImVec2(s.x + 10, s.y), ImVec2(s.x + 10, s.y + 10),
                               ImVec2(s.x, s.y + 10)})
            list.VtxBuffer.push_back(ImDrawVert{p, ImVec2(0, 0), 0xFFFFFFFFu});
        for (const ImDrawIdx i : {0, 1, 2, 0, 2, 3}) list.IdxBuffer.push_back(i);
        list.CmdBuffer.push_back(cmd);
    }
}

TEST(FrameDamage, AKeptStrokePictureChangesOnlyTheTilesItsQuadsReachAndThoseWhenItIsAnother) {
    StrokePictures::Picture first, second;
    ImDrawList list(nullptr);
    ImDrawList* lists[1] = {&list};
    ImDrawData data;
    data.Valid = true;
    data.CmdLists = lists;
    data.CmdListsCount = 1;
    data.DisplayPos = ImVec2(0, 0);
    data.DisplaySize = ImVec2(256, 256);
    data.FramebufferScale = ImVec2(1, 1);
    FrameDamage damage;
    const auto frame = [&](std::initializer_list<Square> squares) {
        fill(list, squares);
        return damage.update(data, 256, 256, 0, nullptr);
    };
    const auto tile_of = [](float x, float y) {
        return static_cast<std::uint32_t>(static_cast<int>(y) / FrameDamage::TILE * (256 / FrameDamage::TILE) +
                                          static_cast<int>(x) / FrameDamage::TILE);
    };
    const auto changed = [&](std::uint32_t tile) {
        const auto& t = damage.changed_tiles();
        return std::find(t.begin(), t.end(), tile) != t.end();
    };
    frame({{10, 10, StrokePictures::use, &first, 7}, {140, 140, ImDrawCallback_ResetRenderState}});
    // Only the moved square's tiles change: the picture's are as they were.
    EXPECT_FALSE(frame({{10, 10, StrokePictures::use, &first, 7}, {180, 140, ImDrawCallback_ResetRenderState}})
                     .empty());
    ASSERT_FALSE(damage.changed_tiles().empty());
    EXPECT_FALSE(changed(tile_of(10, 10)));
    EXPECT_TRUE(changed(tile_of(140, 140)));
    EXPECT_TRUE(changed(tile_of(180, 140)));
    EXPECT_TRUE(frame({{10, 10, StrokePictures::use, &first, 7}, {180, 140, ImDrawCallback_ResetRenderState}})
                    .empty());
    // Another picture blended through the same quad changes its tile.
    frame({{10, 10, StrokePictures::use, &second, 7}, {180, 140, ImDrawCallback_ResetRenderState}});
    EXPECT_TRUE(changed(tile_of(10, 10)));
    EXPECT_FALSE(changed(tile_of(180, 140)));
}

}  // namespace
}  // namespace quill::toolkit::sdl
