// Which tiles a frame's draw lists change, where they blend kept pictures of
// strokes (a callback that switches the program for the commands after it).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "ui/toolkit_sdl/frame_damage.hpp"
#include "ui/toolkit_sdl/stroke_pictures.hpp"

namespace quill::toolkit::sdl {
namespace {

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
