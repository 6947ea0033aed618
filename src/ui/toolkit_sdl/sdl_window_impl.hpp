// The SDL window's class, for the window's own files (the test input among them).
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "ui/toolkit/window.hpp"
#include "ui/toolkit/window_rules.hpp"
#include "ui/toolkit_sdl/frame_damage.hpp"
#include "ui/toolkit_sdl/imgui_ui.hpp"
#include "ui/toolkit_sdl/plain_colour.hpp"
#include "ui/toolkit_sdl/texel_copier.hpp"
#include "ui/toolkit_sdl/tile_cache.hpp"
#include "ui/toolkit_sdl/x11_present.hpp"

namespace quill::toolkit::sdl {

struct FramebufferFunctions;

// Shared by the window and its wakers; a waker outliving the window does nothing.
struct WakeState {
    std::mutex mutex;
    bool alive = true;
    Uint32 event_type = 0;
    std::atomic<bool> pending{false};  // a wake-up event is queued and not yet seen
};

class SdlWindow final : public Window {
public:
    using Clock = std::chrono::steady_clock;

    static Result<std::unique_ptr<Window>> open(const WindowOptions& options);
    ~SdlWindow() override;

    void wait_for_frame() override;
    Ui& begin_frame() override;
    void end_frame() override;
    RgbaImage read_frame() override;
    void present() override;
    void set_clear_color(Color c) override { clear_ = c; }
    bool close_requested() const override { return close_requested_; }
    void request_repaint() override;
    void request_repaint_after(double seconds) override;
    std::shared_ptr<RepaintWaker> waker() override;

    WindowState state() const override;
    void raise_and_focus() override;
    void set_inner_size(Vec2 size) override;
    void set_outer_position(Vec2 top_left) override;
    void leave_maximised() override;
    void leave_fullscreen() override;

    void set_mouse_focus(bool on) override { mouse_focus_ = on; }
    void set_extra_size(std::int32_t width, std::int32_t height) override;
    void set_aspect(std::int32_t ten_thousandths) override;

    SDL_Window* sdl_window() const noexcept { return window_; }

    // How drawn frames reach the window: parts of the back buffer copied to it,
    // or a framebuffer object of ours copied whole (where the first is missing).
    enum class Presentation { SubBuffer, Framebuffer };
    Presentation presentation() const noexcept { return copier_ ? Presentation::SubBuffer : Presentation::Framebuffer; }
    // Changed tiles copied from their kept pictures so far (for tests).
    std::uint64_t copied_tiles() const noexcept { return copied_tiles_; }
    void forget_tile_pictures() { tile_cache_.clear(tile_cache_.capacity()); }
    // From the next frame on, the framebuffer object (for tests of that road).
    void use_framebuffer_object();
    // Pictures of stacks of strokes kept (for tests).
    std::size_t kept_stroke_pictures() const noexcept { return ui_ ? ui_->kept_stroke_pictures() : 0; }
    void use_stroke_pictures(bool on) {
        if (ui_) ui_->use_stroke_pictures(on);
    }

private:
    explicit SdlWindow(const WindowOptions& options);
    // SDL's video on the display the environment names, asked again within
    // DISPLAY_WAIT when it does not answer.
    Status start_video();
    Status init();
    Status create_gl_context();
    void collect(const SDL_Event& e);
    void pump();
    void update_aspect_hints();
    void load_framebuffer_functions();
    bool make_texture_framebuffer(int width, int height, unsigned int rebind, unsigned int& framebuffer,
                                  unsigned int& texture);
    bool ensure_target(int width, int height);
    void render(std::vector<PixelRect> rects);
    void draw_parts(const std::vector<PixelRect>& rects, int width, int height);
    void draw_whole(int width, int height);
    void draw_changed(const std::vector<PixelRect>& rects, int width, int height, unsigned int target);
    bool ensure_tile_atlas(int width, int height);
    bool ensure_tile_source(int width, int height);
    template <typename From, typename To>
    void copy_tiles(std::size_t count, unsigned int texture, int source_width, int source_height, int width,
                    int height, From&& from, To&& to);
    void swap_parts(ImDrawData& data);
    void prepare_textures();

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    ImGuiContext* imgui_ = nullptr;
    bool sdl_started_ = false;
    bool gl_backend_ = false;
    const char* glsl_version_ = "#version 150";
    int max_texture_side_ = 0;

    std::vector<std::vector<unsigned char>> font_storage_;
    FontSet fonts_;
    std::unique_ptr<ImguiUi> ui_;
    std::shared_ptr<WakeState> wake_;
    Color clear_;

    // Frame scheduling.
    Clock::time_point start_;
    Clock::time_point last_frame_;
    std::optional<Clock::time_point> repaint_at_;
    bool input_waiting_ = false;
    bool in_frame_ = false;

    // The picture is kept from frame to frame, so that a frame draws again only
    // the tiles it changes (FrameDamage). Where GLX can copy parts of the back
    // buffer to the window, the back buffer keeps it (the window never swaps)
    // and only the changed parts are copied; elsewhere a framebuffer of our own
    // keeps it and the whole picture is copied to the window. A frame that
    // changes nothing is left out (the window keeps showing the picture); a
    // window that was exposed or sized is shown again in any case. Without
    // either every drawn frame is drawn whole into the window.
    std::unique_ptr<SubBufferCopier> copier_;
    int back_width_ = 0, back_height_ = 0;  // the size the back buffer's picture was drawn at, 0: none
    std::vector<PixelRect> to_show_;        // the parts present() copies to the window
    int copy_failures_ = 0;                 // copies the X server refused, each soon after the last
    int copies_since_failure_ = 0;
    bool refresh_buffers_ = false;          // GLX must take the window's size again
    std::unique_ptr<FramebufferFunctions> fb_;
    unsigned int target_ = 0;          // the framebuffer object, 0: none
    unsigned int target_texture_ = 0;  // its colour
    int target_width_ = 0, target_height_ = 0;
    FrameDamage damage_;
    // Pictures of tiles drawn before, by the tile's hash, its place and the
    // framebuffer's size: a changed tile whose picture is here is copied from
    // it instead of drawn. Kept in a texture of square slots (0: none yet;
    // tile_atlas_failed_: the OpenGL cannot, every tile is drawn).
    TileCache tile_cache_;
    unsigned int tile_atlas_ = 0;          // the framebuffer object over the texture
    unsigned int tile_atlas_texture_ = 0;
    int tile_atlas_side_ = 0;              // in pixels
    int tile_cache_width_ = 0, tile_cache_height_ = 0;  // the framebuffer size its pictures were drawn at
    bool tile_atlas_failed_ = false;
    unsigned int tile_source_ = 0;  // for the back buffer: a copy of its drawn tiles, read as a texture
    unsigned int tile_source_texture_ = 0;
    int tile_source_width_ = 0, tile_source_height_ = 0;
    std::unique_ptr<TexelCopier> texel_copier_;  // made with the texture of tile pictures
    std::vector<TexelCopier::Copy> copies_;      // the tiles of one copy
    std::uint64_t copied_tiles_ = 0;
    std::vector<std::uint8_t> missed_;     // per tile: drawn this frame
    std::vector<std::pair<std::uint32_t, std::uint32_t>> hits_;    // (tile, slot)
    std::vector<std::pair<std::uint32_t, std::uint64_t>> misses_;  // (tile, key, then slot)
    std::vector<unsigned char> drawn_;    // the draw lists of the picture, as bytes
    std::vector<unsigned char> drawing_;  // and of this frame's
    // Per draw list, the triangles of one part, the vertices they use and their
    // commands, so that a part costs OpenGL only what it draws.
    // ImGui's vectors copy with memcpy, from a null pointer when empty; the
    // list of parts grows by moving them (a swap of their buffers) instead.
    struct PartBuffers {
        ImVector<ImDrawIdx> indices;
        ImVector<ImDrawVert> vertices;
        ImVector<ImDrawCmd> commands;

        PartBuffers() = default;
        PartBuffers(PartBuffers&& other) noexcept { swap(other); }
        PartBuffers& operator=(PartBuffers&& other) noexcept {
            swap(other);
            return *this;
        }
        PartBuffers(const PartBuffers&) = delete;
        PartBuffers& operator=(const PartBuffers&) = delete;
        ~PartBuffers() = default;
        void swap(PartBuffers& other) noexcept {
            indices.swap(other.indices);
            vertices.swap(other.vertices);
            commands.swap(other.commands);
        }
    };
    std::vector<PartBuffers> kept_;
    std::vector<std::uint32_t> vertex_stamp_;  // per vertex of a draw list: the block it was last kept in
    std::vector<ImDrawIdx> vertex_slot_;       // and its index in that block
    std::uint32_t block_ = 0;
    unsigned int white_texture_ = 0;  // one white texel, 0: none
    std::unique_ptr<PlainColour> plain_colour_;  // draws what reads the white texel
    ImTextureID atlas_texture_ = nullptr;  // the font atlas's texture, once stored as B, G, R, A
    bool must_draw_ = true;
    bool skipped_ = false;
    int frame_width_ = 0, frame_height_ = 0;  // the drawable's size the frame is laid out for
    bool misfit_ = false;                      // the window took another size during the frame

    // Input gathered since the last frame, and the state it leaves.
    InputFrame next_;
    Modifiers modifiers_;
    bool focused_ = false;
    std::optional<Vec2> pointer_;
    std::array<bool, 3> buttons_{};
    std::array<bool, 3> latched_{};  // went down since the last frame (a click shorter than a frame counts)
    bool close_requested_ = false;

    // The main-window procedure's values.
    bool mouse_focus_ = false;
    std::int32_t extra_width_ = 0;
    std::int32_t extra_height_ = 0;
    std::int32_t aspect_ = 0;
    std::optional<PointerMotion> last_motion_;
    bool hints_set_ = false;
    std::optional<AspectHints> hints_;
};

}  // namespace quill::toolkit::sdl
