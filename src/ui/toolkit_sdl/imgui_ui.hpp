// The frame's Ui over Dear ImGui: painters over its draw lists, widgets over its
// item and popup machinery, textures in OpenGL. Owned by the SDL window.
#pragma once

#include <imgui.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ui/toolkit/ui.hpp"
#include "ui/toolkit/window.hpp"
#include "ui/toolkit_sdl/stroke_pictures.hpp"

namespace quill::toolkit::sdl {

// One family's fonts, baked at a small and a large size; text picks the nearer.
struct FontSet {
    std::array<ImFont*, FONT_FAMILY_COUNT> small{};
    std::array<ImFont*, FONT_FAMILY_COUNT> large{};
    ImFont* pick(FontFamily family, float size) const noexcept;
};

// Builds the font atlas: the given fonts ahead of the toolkit's defaults (DejaVu
// Sans and Sans Mono when installed, else ImGui's built-in font). Files that
// cannot be read or are no TrueType fonts are skipped. The atlas keeps pointers
// into `storage`, which must outlive it.
FontSet build_fonts(ImFontAtlas& atlas, const std::vector<FontFile>& fonts,
                    std::vector<std::vector<unsigned char>>& storage);

class DrawListPainter final : public Painter {
public:
    void reset(ImDrawList* list, const FontSet* fonts, float pixels_per_point) noexcept {
        list_ = list;
        fonts_ = fonts;
        ppp_ = pixels_per_point;
    }
    // Where stacks of strokes are kept as pictures (none: drawn stroke by
    // stroke), and whom a new or dropped picture's texture is told to.
    void set_pictures(StrokePictures* pictures, std::function<void(TextureId)> changed) {
        pictures_ = pictures;
        changed_ = std::move(changed);
    }

    void rect_filled(const Rect& r, std::uint8_t radius, Color c) override;
    void rect_stroke(const Rect& r, std::uint8_t radius, float width, Color c) override;
    void circle_filled(Vec2 center, float radius, Color c) override;
    void circle_stroke(Vec2 center, float radius, float width, Color c) override;
    void line(Vec2 a, Vec2 b, float width, Color c) override;
    void polyline(std::span<const Vec2> points, float width, Color c, bool closed) override;
    void convex_filled(std::span<const Vec2> points, Color c) override;
    void stroke_stack(std::span<const RectStroke> strokes) override;
    void text(Vec2 pos, std::string_view text, float size, Color c, FontFamily family) override;
    Vec2 text_size(std::string_view text, float size, FontFamily family) const override;
    void image(TextureId texture, const Rect& r, Vec2 uv0, Vec2 uv1, Color tint) override;
    void push_clip(const Rect& r) override;
    void pop_clip() override;
    Rect clip_rect() const override;
    float pixels_per_point() const override { return ppp_; }

private:
    ImDrawList* list_ = nullptr;
    const FontSet* fonts_ = nullptr;
    float ppp_ = 1.0f;
    std::vector<ImVec2> scratch_;
    StrokePictures* pictures_ = nullptr;
    std::function<void(TextureId)> changed_;
    std::vector<std::uint32_t> key_;
};

// Where repaint requests go (the window's frame scheduler).
struct RepaintSink {
    std::function<void()> now;
    std::function<void(double)> after;
};

class ImguiUi final : public Ui {
public:
    ImguiUi(const FontSet& fonts, RepaintSink repaint, int max_texture_side);

    // Between ImGui::NewFrame and ImGui::Render.
    void begin(InputFrame input);
    void end();

    const InputFrame& input() const override { return input_; }
    Painter& painter() override { return base_; }
    Painter& foreground() override { return front_; }

    Response interact(const Rect& rect, Id id) override;
    Id hovered_id() const override;
    Id active_id() const override;

    std::optional<double> memory(Id id) const override;
    void set_memory(Id id, double value) override;
    void forget(Id id) override;

    Result<TextureId> create_texture(std::string_view name, const ImageView& image) override;
    Status update_texture(TextureId texture, const ImageView& image) override;
    void free_texture(TextureId texture) override;
    int max_texture_side() const override { return max_texture_side_; }

    // Counts the changes of a texture's image, which change the picture
    // without changing the draw lists.
    std::uint64_t texture_version(ImTextureID texture) const noexcept;
    // Counts the changes of all textures.
    std::uint64_t texture_changes() const noexcept { return texture_changes_; }
    // Pictures of stacks of strokes kept.
    std::size_t kept_stroke_pictures() const noexcept { return pictures_ ? pictures_->size() : 0; }
    // Stacks of strokes drawn stroke by stroke (off) or from kept pictures.
    void use_stroke_pictures(bool on) {
        for (DrawListPainter* p : {&base_, &front_}) p->set_pictures(on ? pictures_.get() : nullptr, changed_picture_);
    }

    void request_repaint() override { repaint_.now(); }
    void request_repaint_after(double seconds) override { repaint_.after(seconds); }

    void area(Id id, Vec2 anchor, Align2 pivot, const AreaStyle& style, FunctionRef<void()> body) override;
    void tooltip(std::string_view text, const TextStyle& style) override;
    void open_popup(Id id) override;
    bool popup(Id id, Vec2 top_left, const AreaStyle& style, FunctionRef<void()> body) override;
    void close_popup() override;
    ModalResponse modal(Id id, const ModalStyle& style, FunctionRef<void()> body) override;

    void label(std::string_view text, const TextStyle& style) override;
    bool button(std::string_view text, const ButtonStyle& style) override;
    void same_line(float spacing) override;
    void space(float height) override;
    void min_width(float width) override;
    void grid(Id id, int columns, Vec2 spacing, FunctionRef<void()> body) override;
    void next_cell() override;
    float available_width() const override;

private:
    const FontSet& fonts_;
    RepaintSink repaint_;
    int max_texture_side_;
    InputFrame input_;
    DrawListPainter base_;
    DrawListPainter front_;
    std::unordered_map<Id, double> memory_;
    std::unordered_map<ImGuiID, Id> claimed_;        // ImGui's ids of this frame's widgets
    std::unordered_set<ImGuiID> modals_shown_;       // modal windows called in this frame
    std::unordered_set<ImGuiID> modals_open_;        // modal windows opened so far
    std::unordered_map<std::uintptr_t, std::uint64_t> texture_versions_;
    std::uint64_t texture_changes_ = 0;
    std::unique_ptr<StrokePictures> pictures_;
    std::function<void(TextureId)> changed_picture_;
    void changed(TextureId texture);
};

}  // namespace quill::toolkit::sdl
