/*
 * Turns the toolkit's drawing and widget calls into Dear ImGui draw commands, items, windows and
 * popups, and keeps images in OpenGL textures. A frame runs from begin, which opens a full-screen
 * base window and points the two painters at their draw lists, through the program's own calls, to
 * end, which closes that window and drops modals no longer asked for. Widgets claim toolkit ids
 * that are folded into ImGui's, and the claims translate ImGui's hovered and active ids back.
 * Changes to textures, those of the kept stroke pictures included, go through one counter, so a
 * new image behind an unchanged draw list can be noticed. Texture calls need the OpenGL context to
 * be current.
 */
#include "ui/toolkit_sdl/imgui_ui.hpp"

#include <imgui_internal.h>

#include <SDL_opengl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>

#include "ui/toolkit_sdl/gl_programs.hpp"
#include "util/utf8.hpp"

namespace quill::toolkit::sdl {

namespace {

ImVec2 iv(Vec2 v) noexcept { return {v.x, v.y}; }

// ImGui blends with straight alpha, so the colour is converted before its four bytes are packed.
ImU32 im_color(Color c) noexcept {
    const StraightColor s = c.to_straight();
    return IM_COL32(s.r, s.g, s.b, s.a);
}

ImVec4 im_color4(Color c) noexcept { return ImGui::ColorConvertU32ToFloat4(im_color(c)); }

// ImGui's ids are 32 bits; ours fold into them (0 is ImGui's "none").
ImGuiID imgui_id(Id id) noexcept {
    // The high half is XORed into the low half: 0x0000000100000002 gives 3. Equal halves, as in
    // 0x0000000500000005, cancel to 0 and become 1. Two different ids can fold to the same value.
    const auto v = static_cast<ImGuiID>(id ^ (id >> 32));
    return v == 0 ? 1 : v;
}

// A window name of ImGui made from a kind and an id ("##" hides it from display).
struct WindowName {
    // The longest kind used here is "modal": 2 + 5 + 16 hex digits + the final zero make 24 bytes.
    // A longer kind may take up to 21 characters before snprintf cuts off the id's digits.
    char text[40];
    WindowName(const char* kind, Id id) {
        std::snprintf(text, sizeof text, "##%s%016llx", kind, static_cast<unsigned long long>(id));
    }
};

float pivot_fraction(Align a) noexcept { return a == Align::Min ? 0.0f : a == Align::Center ? 0.5f : 1.0f; }

// Refuses zero, negative, infinite and NaN sizes; NaN already fails the first comparison.
bool usable_size(float size) noexcept { return size > 0.0f && std::isfinite(size); }

// A text as ImGui is given it, measured and drawn. ImGui reads a byte that
// starts no well-formed UTF-8 sequence as the start of one all the same, and
// skips the bytes it would have taken: a name that is not UTF-8 (a file's)
// would lose characters after each bad byte. Such a text is drawn as
// utf8_lossy makes it, one replacement mark for each bad byte (as the lines
// on standard error show it); a well-formed one as it is.
class DrawnText {
public:
    // For well-formed text only a view is kept, so the caller's bytes must outlive this object.
    // Otherwise lossy_ is filled first and text_ then points into it.
    explicit DrawnText(std::string_view text) : text_(text) {
        if (valid_utf8(text)) return;
        lossy_ = utf8_lossy(text);
        text_ = lossy_;
    }
    // text_ may point into this object's own lossy_; a copied view would still point into the
    // source object.
    DrawnText(const DrawnText&) = delete;
    DrawnText& operator=(const DrawnText&) = delete;

    const char* begin() const noexcept { return text_.data(); }
    const char* end() const noexcept { return text_.data() + text_.size(); }

private:
    std::string_view text_;
    std::string lossy_;
};

// The flow layout's font for one item: the family's font nearest the size, scaled to it.
class FontScope {
public:
    // Size 18 takes the font baked at 16 and scales it by 18 / 16 = 1.125. An unusable size leaves
    // the scale at 1. The scale belongs to the current window, so the scope must begin and end
    // inside the same one.
    FontScope(const FontSet& fonts, FontFamily family, float size) {
        ImFont* font = fonts.pick(family, size);
        ImGui::PushFont(font);
        ImGui::SetWindowFontScale(usable_size(size) ? size / font->FontSize : 1.0f);
    }
    ~FontScope() {
        // The scale returns to 1, not to an earlier value, so these scopes are not to be nested
        // within one window.
        ImGui::SetWindowFontScale(1.0f);
        ImGui::PopFont();
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;
};

// Style values pushed for one window and popped after it.
class StyleScope {
public:
    // ImGui keeps variables and colours on separate stacks, so each is popped by its own count.
    // The scope must end in stack order with other pushes.
    ~StyleScope() {
        ImGui::PopStyleVar(vars_);
        ImGui::PopStyleColor(colors_);
    }
    // The overload has to match the variable's own type, one float or a pair, or ImGui asserts.
    StyleScope& var(ImGuiStyleVar v, float f) {
        ImGui::PushStyleVar(v, f);
        ++vars_;
        return *this;
    }
    StyleScope& var(ImGuiStyleVar v, ImVec2 f) {
        ImGui::PushStyleVar(v, f);
        ++vars_;
        return *this;
    }
    StyleScope& color(ImGuiCol c, Color col) {
        ImGui::PushStyleColor(c, im_color(col));
        ++colors_;
        return *this;
    }

private:
    int vars_ = 0;
    int colors_ = 0;
};

}  // namespace

// --- Fonts ---------------------------------------------------------------

ImFont* FontSet::pick(FontFamily family, float size) const noexcept {
    const auto i = static_cast<std::size_t>(family);
    // The switch lies at 22: size 22 enlarges the 16 font by 1.375, while 23 shrinks the 36 font
    // to about 0.64.
    return size <= 22.0f ? small[i] : large[i];
}

// --- Painter -------------------------------------------------------------

void DrawListPainter::rect_filled(const Rect& r, std::uint8_t radius, Color c) {
    if (c.a == 0) return;
    list_->AddRectFilled(iv(r.min), iv(r.max), im_color(c), radius);
}

void DrawListPainter::rect_stroke(const Rect& r, std::uint8_t radius, float width, Color c) {
    if (c.a == 0 || !usable_size(width)) return;
    // Centred on the outline itself (ImGui's AddRect would inset it by half a point).
    list_->PathRect(iv(r.min), iv(r.max), radius);
    // PathStroke also empties the list's path, so the next shape starts from nothing.
    list_->PathStroke(im_color(c), ImDrawFlags_Closed, width);
}

void DrawListPainter::circle_filled(Vec2 center, float radius, Color c) {
    if (c.a == 0 || !usable_size(radius)) return;
    list_->AddCircleFilled(iv(center), radius, im_color(c));
}

void DrawListPainter::circle_stroke(Vec2 center, float radius, float width, Color c) {
    if (c.a == 0 || !usable_size(radius) || !usable_size(width)) return;
    // With 0 segments ImGui chooses their number from the radius.
    list_->AddCircle(iv(center), radius, im_color(c), 0, width);
}

void DrawListPainter::line(Vec2 a, Vec2 b, float width, Color c) {
    if (c.a == 0 || !usable_size(width)) return;
    list_->AddLine(iv(a), iv(b), im_color(c), width);
}

void DrawListPainter::polyline(std::span<const Vec2> points, float width, Color c, bool closed) {
    if (points.size() < 2 || c.a == 0 || !usable_size(width)) return;
    // The buffer is a member so that its capacity is reused from call to call. ImGui turns the
    // points into vertices at once, so the next call may overwrite them.
    scratch_.clear();
    for (const Vec2 p : points) scratch_.push_back(iv(p));
    list_->AddPolyline(scratch_.data(), static_cast<int>(scratch_.size()), im_color(c),
                       closed ? ImDrawFlags_Closed : ImDrawFlags_None, width);
}

void DrawListPainter::convex_filled(std::span<const Vec2> points, Color c) {
    // Fewer than three points enclose no area. The caller must give a convex outline, in clockwise
    // order for ImGui's smoothed edge to fall on the outside.
    if (points.size() < 3 || c.a == 0) return;
    scratch_.clear();
    for (const Vec2 p : points) scratch_.push_back(iv(p));
    list_->AddConvexPolyFilled(scratch_.data(), static_cast<int>(scratch_.size()), im_color(c));
}

namespace {

// The largest side of a kept picture of strokes; larger stacks are drawn
// stroke by stroke.
constexpr int LARGEST_PICTURE = 1024;

// Keys compare floats by their exact bits, so 0.0 and -0.0 count as different.
std::uint32_t bits_of(float f) noexcept { return std::bit_cast<std::uint32_t>(f); }

}  // namespace

// What each stroke covers of the pixels the stack reaches is drawn once, kept,
// and blended by quads over the blocks it reaches, whose shader repeats each
// stroke's blend (see StrokePictures): the strokes' own picture, over
// whatever was drawn before, other stacks too.
void DrawListPainter::stroke_stack(std::span<const RectStroke> strokes) {
    // A kept picture needs a store, one pixel per point and a stack of 1 to MOST_STROKES strokes;
    // other stacks go to the base class.
    if (!pictures_ || ppp_ != 1.0f || strokes.empty() || strokes.size() > StrokePictures::MOST_STROKES)
        return Painter::stroke_stack(strokes);
    // The box starts inside out, so a stack with no visible stroke leaves x1 below x0 and fails
    // the test after the loop.
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    for (const RectStroke& s : strokes) {
        // Invisible strokes do not widen the box, but they stay in the key and in the count, so
        // index i still means strokes[i].
        if (s.colour.a == 0 || !usable_size(s.width)) continue;
        // Half the width, the smoothed edge and a pixel for the pixel centres.
        const float reach = s.width * 0.5f + 1.5f;
        // A stroke 3 wide reaches 1.5 + 1.5 = 3 beyond its outline, so a left edge at 10 moves x0
        // to 7.
        x0 = std::min(x0, s.rect.min.x - reach);
        y0 = std::min(y0, s.rect.min.y - reach);
        x1 = std::max(x1, s.rect.max.x + reach);
        y1 = std::max(y1, s.rect.max.y + reach);
    }
    // The limits come before the casts to int below, which would be undefined for infinite or huge
    // values. They also keep coordinates where a float still resolves fractions of a pixel.
    if (!(x1 > x0) || !(y1 > y0) || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) ||
        !std::isfinite(y1) || x1 - x0 > static_cast<float>(LARGEST_PICTURE) ||
        y1 - y0 > static_cast<float>(LARGEST_PICTURE) || std::fabs(x0) > 1e6f || std::fabs(y0) > 1e6f)
        return Painter::stroke_stack(strokes);
    // Rounds outwards to whole pixels: 6.5 to 20.2 becomes 6 to 21, a picture 15 wide.
    const Rect bounds{{std::floor(x0), std::floor(y0)}, {std::ceil(x1), std::ceil(y1)}};
    const int width = static_cast<int>(bounds.width()), height = static_cast<int>(bounds.height());
    const Vec2 origin = bounds.min;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const int display_width = static_cast<int>(display.x), display_height = static_cast<int>(display.y);
    // The key holds what the picture depends on: 7 words for place, size, display and list flags,
    // then 7 for each stroke, so two strokes make 21. Any new input to the drawing must be added
    // here, or a picture made from other values could be taken for this one.
    key_.assign({bits_of(origin.x), bits_of(origin.y), static_cast<std::uint32_t>(width),
                 static_cast<std::uint32_t>(height), static_cast<std::uint32_t>(display_width),
                 static_cast<std::uint32_t>(display_height), static_cast<std::uint32_t>(list_->Flags)});
    for (const RectStroke& s : strokes) {
        // The colour takes one word with red lowest: r 0x11, g 0x22, b 0x33, a 0x44 pack to
        // 0x44332211.
        key_.insert(key_.end(), {bits_of(s.rect.min.x), bits_of(s.rect.min.y), bits_of(s.rect.max.x),
                                 bits_of(s.rect.max.y), s.radius, bits_of(s.width),
                                 static_cast<std::uint32_t>(s.colour.r) | static_cast<std::uint32_t>(s.colour.g) << 8 |
                                     static_cast<std::uint32_t>(s.colour.b) << 16 |
                                     static_cast<std::uint32_t>(s.colour.a) << 24});
    }
    const StrokePictures::Picture* picture = pictures_->picture(
        key_, static_cast<int>(origin.x), static_cast<int>(origin.y), width, height, display_width, display_height,
        list_->Flags, strokes.size(),
        [&](ImDrawList& list, std::size_t i) {
            // A painter of its own draws stroke i into the list it is handed, leaving this
            // painter's list_ alone. It has no picture store set.
            DrawListPainter p;
            p.reset(&list, fonts_, 1.0f);
            const RectStroke& s = strokes[i];
            p.rect_stroke(s.rect, s.radius, s.width, s.colour);
        },
        [&](TextureId t) {
            // Passes the texture on to whoever counts changes, since the draw list alone would not
            // show that its image is new.
            if (changed_) changed_(t);
        });
    if (!picture) return Painter::stroke_stack(strokes);

    // The shader finds its texels by the pixel's place.
    const auto blends = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(picture->blends));
    // The draw list stores only the pointer and calls back when it is rendered, so the picture
    // must stay where it is until then. A callback also starts a new draw command, which keeps
    // these quads apart from earlier shapes.
    list_->AddCallback(StrokePictures::use, const_cast<StrokePictures::Picture*>(picture));
    for (const PixelRect& part : picture->parts)
        list_->AddImage(blends, ImVec2(static_cast<float>(part.x0), static_cast<float>(part.y0)),
                        ImVec2(static_cast<float>(part.x1), static_cast<float>(part.y1)));
    // Has the renderer set up its own state again; without it, later shapes in this list would be
    // drawn with the state the strokes left.
    list_->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

void DrawListPainter::text(Vec2 pos, std::string_view text, float size, Color c, FontFamily family) {
    if (text.empty() || c.a == 0 || !usable_size(size)) return;
    // Must live until AddText returns, which reads the characters at once and keeps only vertices.
    const DrawnText drawn(text);
    list_->AddText(fonts_->pick(family, size), size, iv(pos), im_color(c), drawn.begin(), drawn.end());
}

// Measures with the same font choice and the same replaced text as text() draws, so the two agree.
// FLT_MAX and 0 mean no width limit and no wrapping.
Vec2 DrawListPainter::text_size(std::string_view text, float size, FontFamily family) const {
    if (!usable_size(size)) return {};
    const DrawnText drawn(text);
    const ImVec2 s = fonts_->pick(family, size)->CalcTextSizeA(size, FLT_MAX, 0.0f, drawn.begin(), drawn.end());
    return {s.x, s.y};
}

void DrawListPainter::image(TextureId texture, const Rect& r, Vec2 uv0, Vec2 uv1, Color tint) {
    if (!texture || tint.a == 0) return;
    list_->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture.value)), iv(r.min),
                    iv(r.max), iv(uv0), iv(uv1), im_color(tint));
}

// The rectangle is intersected with the clip already in force, so a nested clip can only shrink
// the area. Each push needs one pop_clip.
void DrawListPainter::push_clip(const Rect& r) { list_->PushClipRect(iv(r.min), iv(r.max), true); }

void DrawListPainter::pop_clip() { list_->PopClipRect(); }

Rect DrawListPainter::clip_rect() const {
    const ImVec2 a = list_->GetClipRectMin();
    const ImVec2 b = list_->GetClipRectMax();
    return {{a.x, a.y}, {b.x, b.y}};
}

// --- Ui ----------------------------------------------------------------

ImguiUi::ImguiUi(const FontSet& fonts, RepaintSink repaint, int max_texture_side)
    : fonts_(fonts), repaint_(std::move(repaint)), max_texture_side_(max_texture_side),
      pictures_(StrokePictures::make()), changed_picture_([this](TextureId t) { changed(t); }) {
    // Both painters share one store; if none could be made they get a null pointer and draw stroke
    // by stroke. The change callback captures this, so the object must stay at its address.
    use_stroke_pictures(true);
}

void ImguiUi::begin(InputFrame input) {
    input_ = std::move(input);
    // Starts the frame's record of modals empty; end compares it with modals_open_.
    modals_shown_.clear();
    // Draw lists belong to the frame, so both painters are pointed at theirs again each time.
    front_.reset(ImGui::GetForegroundDrawList(), &fonts_, input_.pixels_per_point);

    // The base layer: one window over the whole viewport, without decoration or
    // background, never brought in front of the areas and dialogs.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(iv(input_.screen_size));
    {
        // Begin reads these values as it opens the window, so they are popped straight after it
        // and do not leak into windows opened later in the frame.
        StyleScope style;
        style.var(ImGuiStyleVar_WindowPadding, ImVec2(0, 0))
            .var(ImGuiStyleVar_WindowBorderSize, 0.0f)
            .var(ImGuiStyleVar_WindowRounding, 0.0f);
        // Left open on purpose: the base window stays current for the frame's widgets until end
        // calls End.
        ImGui::Begin("##quill_base", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                         ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollWithMouse |
                         ImGuiWindowFlags_NoFocusOnAppearing);
    }
    // Must follow Begin, as GetWindowDrawList returns the list of the current window.
    base_.reset(ImGui::GetWindowDrawList(), &fonts_, input_.pixels_per_point);
}

void ImguiUi::end() {
    ImGui::End();
    if (pictures_) pictures_->end_frame([this](TextureId t) { changed(t); });
    // A modal window that was not shown in this frame is closed.
    ImGuiContext& g = *GImGui;
    // With A and B open and only A shown, A is kept while B is closed and forgotten. A modal ImGui
    // has already closed is not found on the popup stack and is simply erased.
    for (auto it = modals_open_.begin(); it != modals_open_.end();) {
        if (modals_shown_.contains(*it)) {
            ++it;
            continue;
        }
        for (int level = 0; level < g.OpenPopupStack.Size; ++level) {
            if (g.OpenPopupStack[level].PopupId == *it) {
                // Closes this popup and those stacked above it, and gives the focus back to the
                // window beneath. The stack has then shrunk, so the search stops.
                ImGui::ClosePopupToLevel(level, true);
                break;
            }
        }
        it = modals_open_.erase(it);
    }
}

Response ImguiUi::interact(const Rect& rect, Id id) {
    Response r;
    const ImGuiID iid = imgui_id(id);
    // Recorded before the clipping test, so that hovered_id and active_id can translate this
    // widget even when it is out of view.
    claimed_[iid] = id;
    const ImRect bb(iv(rect.min), iv(rect.max));
    // A held widget stays held while it is claimed in every frame, wherever it lies.
    ImGui::KeepAliveID(iid);
    // False when the rectangle is clipped away; the response then stays at its defaults. No layout
    // space is taken, as the caller has chosen the place.
    if (!ImGui::ItemAdd(bb, iid)) return r;
    bool hovered = false;
    bool held = false;
    // A click counts on release over the widget, after a press that began on it.
    r.clicked = ImGui::ButtonBehavior(bb, iid, &hovered, &held, ImGuiButtonFlags_PressedOnClickRelease);
    const ImGuiContext& g = *GImGui;
    r.hovered = hovered;
    r.held = held;
    // True only in the frame where the press begins, while held stays true until release.
    r.pressed = held && g.ActiveId == iid && g.ActiveIdIsJustActivated;
    if (held) r.drag_delta = {g.IO.MouseDelta.x, g.IO.MouseDelta.y};
    return r;
}

Id ImguiUi::hovered_id() const {
    // ImGui's "none" is 0, which imgui_id never returns, so it finds no claim and gives 0. Items
    // that did not go through interact, such as button, give 0 as well.
    const auto it = claimed_.find(GImGui->HoveredId);
    return it == claimed_.end() ? 0 : it->second;
}

Id ImguiUi::active_id() const {
    const auto it = claimed_.find(GImGui->ActiveId);
    return it == claimed_.end() ? 0 : it->second;
}

std::optional<double> ImguiUi::memory(Id id) const {
    const auto it = memory_.find(id);
    if (it == memory_.end()) return std::nullopt;
    return it->second;
}

void ImguiUi::set_memory(Id id, double value) { memory_[id] = value; }

void ImguiUi::forget(Id id) { memory_.erase(id); }

namespace {

Status upload_texture(GLuint name, const ImageView& image, int max_side) {
    if (!image.well_formed()) return Error{"the image has no pixels or the wrong number of bytes"};
    if (image.width > max_side || image.height > max_side)
        return Error{"the image is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                     ", larger than the largest texture side " + std::to_string(max_side)};
    // The earlier binding is put back afterwards, since other drawing code may rely on it.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    // Discards errors left by earlier calls, so that the one read below comes from this upload.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindTexture(GL_TEXTURE_2D, name);
    sample_nearest();
    // Pixel-store settings are shared by the whole context, so they are set before each upload:
    // rows are packed with no padding, and row length 0 means exactly image.width pixels.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Allocates the storage anew, so an update may change the image's size.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    const GLenum err = glGetError();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    if (err != GL_NO_ERROR) return Error{"OpenGL error " + std::to_string(err) + " uploading the texture"};
    return {};
}

}  // namespace

Result<TextureId> ImguiUi::create_texture(std::string_view /*name*/, const ImageView& image) {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) return Error{"OpenGL made no texture"};
    // A refused image must not leave its texture name behind, so the name is deleted before the
    // error is returned.
    if (Status s = upload_texture(name, image, max_texture_side_); !s) {
        glDeleteTextures(1, &name);
        return Error{s.error()};
    }
    changed(TextureId{name});
    return TextureId{name};
}

Status ImguiUi::update_texture(TextureId texture, const ImageView& image) {
    const auto name = static_cast<GLuint>(texture.value);
    // A value too wide for GLuint changes in the cast and would name some other texture, so it is
    // refused.
    if (!texture || texture.value != name || !glIsTexture(name)) return Error{"no such texture"};
    // Counted before the upload, so an update that fails raises the version too.
    changed(texture);
    return upload_texture(name, image, max_texture_side_);
}

void ImguiUi::free_texture(TextureId texture) {
    const auto name = static_cast<GLuint>(texture.value);
    if (texture && texture.value == name) glDeleteTextures(1, &name);
    changed(texture);
}

// Creating textures 5 and 6 gives versions 1 and 2, freeing 5 gives it 3, and a new texture that
// is again named 5 gets 4.
void ImguiUi::changed(TextureId texture) {
    // Versions count up across the whole Ui, so that a name OpenGL reuses
    // after a free never repeats an earlier version.
    texture_versions_[static_cast<std::uintptr_t>(texture.value)] = ++texture_changes_;
}

std::uint64_t ImguiUi::texture_version(ImTextureID texture) const noexcept {
    // Versions start at 1, so 0 stands for a texture whose changes were never reported.
    const auto it = texture_versions_.find(reinterpret_cast<std::uintptr_t>(texture));
    return it == texture_versions_.end() ? 0 : it->second;
}

// --- Areas, pop-ups, modal windows -----------------------------------------

void ImguiUi::area(Id id, Vec2 anchor, Align2 pivot, const AreaStyle& style, FunctionRef<void()> body) {
    const WindowName name("area", id);
    // The pivot says which point of the window lies on the anchor: a window 100 wide, centred on x
    // = 200, starts at 150.
    ImGui::SetNextWindowPos(iv(anchor), ImGuiCond_Always,
                            ImVec2(pivot_fraction(pivot.x), pivot_fraction(pivot.y)));
    // Set before Begin, which reads the window's style, and kept to the end of the function so
    // that the item spacing holds for the body.
    StyleScope scope;
    scope.var(ImGuiStyleVar_WindowPadding, style.framed ? ImVec2(style.margin, style.margin) : ImVec2(0, 0))
        .var(ImGuiStyleVar_WindowRounding, static_cast<float>(style.radius))
        .var(ImGuiStyleVar_WindowBorderSize, style.framed ? 1.0f : 0.0f)
        .var(ImGuiStyleVar_ItemSpacing, iv(style.item_spacing))
        .color(ImGuiCol_WindowBg, style.fill)
        .color(ImGuiCol_Border, style.outline);
    // With NoInputs the mouse passes through the area to whatever lies beneath.
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                             ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoMove;
    if (!style.framed) flags |= ImGuiWindowFlags_NoBackground;
    // End is due even when Begin returns false, unlike the popup and table calls, whose end must
    // be skipped then.
    if (ImGui::Begin(name.text, nullptr, flags)) body();
    ImGui::End();
}

void ImguiUi::tooltip(std::string_view text, const TextStyle& style) {
    ImGui::BeginTooltip();
    label(text, style);
    ImGui::EndTooltip();
}

// Uses the folded id directly, without the window's id stack, so popup finds it from whichever
// window it is called.
void ImguiUi::open_popup(Id id) { ImGui::OpenPopupEx(imgui_id(id)); }

bool ImguiUi::popup(Id id, Vec2 top_left, const AreaStyle& style, FunctionRef<void()> body) {
    const ImGuiID pid = imgui_id(id);
    // Leaves before any position is set; otherwise that position would go to the next window
    // opened.
    if (!ImGui::IsPopupOpen(pid, ImGuiPopupFlags_None)) return false;
    ImGui::SetNextWindowPos(iv(top_left), ImGuiCond_Always);
    StyleScope scope;
    scope.var(ImGuiStyleVar_WindowPadding, ImVec2(style.margin, style.margin))
        .var(ImGuiStyleVar_PopupRounding, static_cast<float>(style.radius))
        .var(ImGuiStyleVar_PopupBorderSize, style.framed ? 1.0f : 0.0f)
        .var(ImGuiStyleVar_ItemSpacing, iv(style.item_spacing))
        .color(ImGuiCol_PopupBg, style.fill)
        .color(ImGuiCol_Border, style.outline);
    const bool open = ImGui::BeginPopupEx(pid, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
    if (open) {
        body();
        ImGui::EndPopup();
    }
    return open;
}

// Acts on the popup being built, so it has to be called from inside a popup's or modal's body.
void ImguiUi::close_popup() { ImGui::CloseCurrentPopup(); }

ModalResponse ImguiUi::modal(Id id, const ModalStyle& style, FunctionRef<void()> body) {
    ModalResponse out;
    const WindowName name("modal", id);
    // The id depends on the current window's id stack. BeginPopupModal derives it again from the
    // same name, so both must run in the same window.
    const ImGuiID mid = ImGui::GetID(name.text);
    modals_shown_.insert(mid);
    // The first call opens the modal; calling again each frame keeps it open, and end closes it
    // after a frame without a call.
    if (!ImGui::IsPopupOpen(mid, ImGuiPopupFlags_None)) {
        ImGui::OpenPopupEx(mid);
        modals_open_.insert(mid);
    }
    // The backdrop is drawn when the frame ends, with the colour in force then,
    // at once at its full strength (ImGui would fade it in).
    ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg] = im_color4(style.backdrop);
    GImGui->DimBgRatio = 1.0f;
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    StyleScope scope;
    scope.var(ImGuiStyleVar_WindowPadding, ImVec2(style.margin, style.margin))
        .var(ImGuiStyleVar_WindowRounding, static_cast<float>(style.radius))
        .var(ImGuiStyleVar_WindowBorderSize, style.stroke_width)
        .var(ImGuiStyleVar_ItemSpacing, iv(style.item_spacing))
        .color(ImGuiCol_PopupBg, style.fill)
        .color(ImGuiCol_Border, style.stroke);
    if (!ImGui::BeginPopupModal(name.text, nullptr,
                                ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                                    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings))
        return out;
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    out.rect = Rect::from_min_size({pos.x, pos.y}, {size.x, size.y});
    const bool escape = std::any_of(input_.keys.begin(), input_.keys.end(), [](const KeyEvent& k) {
        return k.pressed && (k.logical == "Escape" || k.physical == "Escape");
    });
    const auto& p = input_.pointer;
    // Only a first-button press in this frame with a known position counts, and never against a
    // window that has no size yet.
    const bool outside = p.pressed[0] && p.position && out.rect.width() > 0 && out.rect.height() > 0 &&
                         !out.rect.contains(*p.position);
    // This is only a request: the caller closes the modal by no longer calling this method.
    out.should_close = escape || outside;
    body();
    ImGui::EndPopup();
    return out;
}

// --- Flow layout ---------------------------------------------------------

void ImguiUi::label(std::string_view text, const TextStyle& style) {
    FontScope font(fonts_, style.family, style.size);
    ImGui::PushStyleColor(ImGuiCol_Text, im_color(style.color));
    const bool wrap = usable_size(style.wrap_width);
    // ImGui wants the wrap position as an x within the window, not a width: with the cursor at 20,
    // a width of 200 wraps at 220.
    if (wrap) ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + style.wrap_width);
    const DrawnText drawn(text);
    // Takes the text literally, so a percent sign is not read as a format.
    ImGui::TextUnformatted(drawn.begin(), drawn.end());
    if (wrap) ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

bool ImguiUi::button(std::string_view text, const ButtonStyle& style) {
    FontScope font(fonts_, FontFamily::Proportional, style.text_size);
    const DrawnText drawn(text);
    const ImVec2 text_size = ImGui::CalcTextSize(drawn.begin(), drawn.end());
    const ImVec2 pad(8.0f, 4.0f);
    // Text of 50 by 16 needs 66 by 24 with its padding; a minimum width of 80 would win over the
    // 66.
    const ImVec2 size(std::max(style.min_size.x, text_size.x + 2 * pad.x),
                      std::max(style.min_size.y, text_size.y + 2 * pad.y));
    // The text itself makes the id, so buttons with the same text under the same id stack would
    // share one.
    ImGui::PushID(text.data(), text.data() + text.size());
    const bool clicked = ImGui::InvisibleButton("##button", size);
    ImGui::PopID();
    // The pressed state is tested first, because a pressed button is usually hovered too.
    const ButtonColors& c = ImGui::IsItemActive() ? style.pressed : ImGui::IsItemHovered() ? style.hovered : style.idle;
    const ImVec2 a = ImGui::GetItemRectMin();
    const ImVec2 b = ImGui::GetItemRectMax();
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(a, b, im_color(c.fill), style.radius);
    if (c.outline.a != 0 && usable_size(style.outline_width)) {
        list->PathRect(a, b, style.radius);
        list->PathStroke(im_color(c.outline), ImDrawFlags_Closed, style.outline_width);
    }
    // Centres the text: between 10 and 90, text 50 wide starts at (100 - 50) / 2 = 25, with 15
    // free on either side.
    const ImVec2 at((a.x + b.x - text_size.x) * 0.5f, (a.y + b.y - text_size.y) * 0.5f);
    list->AddText(ImGui::GetFont(), ImGui::GetFontSize(), at, im_color(c.text), drawn.begin(), drawn.end());
    return clicked;
}

// ImGui reads a negative spacing as its default item spacing, so negatives are raised to 0.
void ImguiUi::same_line(float spacing) { ImGui::SameLine(0.0f, std::max(0.0f, spacing)); }

// With item spacing 4, a height of 20 makes a dummy of 16. Heights below the spacing make a dummy
// of 0, so the gap never gets smaller than the spacing itself.
void ImguiUi::space(float height) {
    // Dummy adds the item spacing after itself: ask for that much less.
    ImGui::Dummy(ImVec2(0.0f, std::max(0.0f, height - ImGui::GetStyle().ItemSpacing.y)));
}

void ImguiUi::min_width(float width) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Raises the recorded extent of the content without drawing or moving the cursor, so an
    // auto-sized window becomes at least this wide inside its padding.
    window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, window->DC.CursorStartPos.x + width);
}

void ImguiUi::grid(Id id, int columns, Vec2 spacing, FunctionRef<void()> body) {
    const WindowName name("grid", id);
    // Cell padding applies on both sides of a cell, so half the spacing from each neighbour adds
    // up to the whole: 12 becomes 6 + 6.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(spacing.x * 0.5f, spacing.y * 0.5f));
    // ImGui asserts on a table without columns, so 0 or less becomes 1.
    if (ImGui::BeginTable(name.text, std::clamp(columns, 1, 64), ImGuiTableFlags_SizingFixedFit)) {
        body();
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

void ImguiUi::next_cell() {
    // Must also come before the first cell's content. After the last column ImGui starts a new row
    // by itself; outside a table nothing happens.
    if (GImGui->CurrentTable) ImGui::TableNextColumn();
}

float ImguiUi::available_width() const { return ImGui::GetContentRegionAvail().x; }

}  // namespace quill::toolkit::sdl
