// A canvas for the screen painter that draws nothing and records every call,
// in order, with copies of the uploaded images.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "oled/oled_canvas.hpp"

namespace quill::test_support {

// The calls vector keeps the order across all kinds of call, while the other vectors keep the
// arguments per kind. To replay a sequence, walk calls and take the next entry of the matching
// vector; Create and Replace both draw from uploads. A refused Create has no entry there.
class RecordingCanvas : public OledCanvas {
public:
    enum class Call { RoundRect, Create, Replace, Image };

    struct RoundRect {
        OledRect rect;
        std::uint8_t radius;
        Rgba8 colour;
    };
    // For a replacement the name stays empty, so uploads of one texture are matched by handle.
    struct Upload {
        bool created;  // create_texture (true) or replace_texture (false)
        std::string name;
        TextureHandle texture;
        OledImage image;
    };
    struct ImageShape {
        TextureHandle texture;
        OledRect rect;
        float u0, v0, u1, v1;
        Rgba8 tint;
    };

    // What the canvas reports and does.
    float ppp = 1.0f;
    std::uint32_t max_side = 16384;
    bool refuse_textures = false;  // create_texture gives none

    // What was asked of it.
    std::vector<Call> calls;
    std::vector<RoundRect> round_rects;
    std::vector<Upload> uploads;
    std::vector<ImageShape> images;

    float pixels_per_point() const override { return ppp; }
    std::uint32_t max_texture_side() const override { return max_side; }

    void fill_round_rect(const OledRect& r, std::uint8_t radius, Rgba8 colour) override {
        calls.push_back(Call::RoundRect);
        round_rects.push_back({r, radius, colour});
    }

    std::optional<TextureHandle> create_texture(std::string_view name, const OledImage& image) override {
        calls.push_back(Call::Create);
        // A refusal is still recorded in calls, but it adds no upload and uses up no id.
        if (refuse_textures) return std::nullopt;
        // Handles count up from 1 in order of creation: the first two textures get 1 and 2.
        const TextureHandle t{next_id_++};
        uploads.push_back({true, std::string(name), t, image});
        return t;
    }

    void replace_texture(TextureHandle texture, const OledImage& image) override {
        calls.push_back(Call::Replace);
        uploads.push_back({false, {}, texture, image});
    }

    void image(TextureHandle texture, const OledRect& r, float u0, float v0, float u1, float v1,
               Rgba8 tint) override {
        calls.push_back(Call::Image);
        images.push_back({texture, r, u0, v0, u1, v1, tint});
    }

    // Forgets the records only. The settings and next_id_ stay, so a texture made after clearing
    // never shares a handle with one made before.
    void clear() {
        calls.clear();
        round_rects.clear();
        uploads.clear();
        images.clear();
    }

private:
    std::uint64_t next_id_ = 1;
};

}  // namespace quill::test_support
