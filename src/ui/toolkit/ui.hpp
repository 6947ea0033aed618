// The frame's user interface: what widgets and dialogs use between
// Window::begin_frame and Window::end_frame. Only the user-interface thread
// calls it.
//
// Three kinds of drawing:
//  - painter(): the window's base layer, where the panel, toolbar and status bar paint;
//  - foreground(): above everything, modal dialogs included;
//  - the flow layout (label, button, same_line, space, grid) inside an area,
//    a pop-up or a modal window, placed one item after the other.
#pragma once

#include <optional>
#include <string_view>

#include "json/function_ref.hpp"
#include "ui/toolkit/color.hpp"
#include "ui/toolkit/geometry.hpp"
#include "ui/toolkit/id.hpp"
#include "ui/toolkit/image.hpp"
#include "ui/toolkit/input.hpp"
#include "ui/toolkit/painter.hpp"
#include "util/result.hpp"

namespace quill::toolkit {

template <typename Sig>
using FunctionRef = json::FunctionRef<Sig>;

// What the pointer did to a widget's rectangle in this frame (primary button).
struct Response {
    bool hovered = false;  // the pointer is over it and nothing else holds the pointer
    bool pressed = false;  // the button went down on it in this frame
    bool held = false;     // the button is down and went down on it (the widget is active)
    bool clicked = false;  // the button went up on it after going down on it
    Vec2 drag_delta;       // pointer movement in this frame while held
};

struct TextStyle {
    float size = 14.0f;
    Color color = Color::rgb(235, 235, 235);
    FontFamily family = FontFamily::Proportional;
    float wrap_width = 0.0f;  // > 0: wrap lines at this width
};

// A button of the flow layout; each state has its fill, outline and text colour.
struct ButtonColors {
    Color fill;
    Color outline;
    Color text;
};

struct ButtonStyle {
    float text_size = 14.0f;
    Vec2 min_size;              // at least this big
    std::uint8_t radius = 4;
    float outline_width = 1.0f;
    ButtonColors idle{Color::rgb(56, 56, 62), Color::rgb(80, 80, 80), Color::rgb(240, 240, 240)};
    ButtonColors hovered{Color::rgb(78, 78, 86), Color::rgb(240, 170, 45), Color::rgb(255, 255, 255)};
    ButtonColors pressed{Color::rgb(95, 95, 104), Color::rgb(240, 170, 45), Color::rgb(255, 255, 255)};
};

// A floating area placed by an anchor point and a pivot on its box.
struct AreaStyle {
    bool framed = false;       // a tooltip-like frame (fill, outline, margin) or bare content
    Color fill = Color::rgb(34, 34, 38);
    Color outline = Color::rgb(80, 80, 80);
    float margin = 6.0f;
    std::uint8_t radius = 4;
    Vec2 item_spacing{4.0f, 2.0f};
};

// A modal window: centred, over a backdrop that dims the rest and takes its input.
struct ModalStyle {
    std::uint8_t radius = 20;
    Color fill = Color::rgb(34, 34, 38);
    float margin = 10.0f;
    Color stroke = Color::rgb(240, 170, 45);
    float stroke_width = 1.0f;
    Color backdrop = Color::black_alpha(170);
    Vec2 item_spacing{8.0f, 4.0f};
};

struct ModalResponse {
    // The user asked to close it: Escape pressed, or the primary button pressed
    // outside it, in this frame. The caller decides what that means.
    bool should_close = false;
    Rect rect;  // where it was drawn (empty in its first frame)
};

class Ui {
public:
    virtual ~Ui() = default;

    virtual const InputFrame& input() const = 0;
    virtual Painter& painter() = 0;
    virtual Painter& foreground() = 0;

    // --- Widgets -----------------------------------------------------------
    // Claims `rect` for the widget `id` in this frame and reports the pointer on
    // it. Where claimed rectangles overlap, the first claimed in the frame
    // takes the pointer. Modal windows take it from every widget beneath them.
    virtual Response interact(const Rect& rect, Id id) = 0;
    // The widget under the pointer, and the one the pointer holds (0 for none),
    // as of the last interact() calls.
    virtual Id hovered_id() const = 0;
    virtual Id active_id() const = 0;

    // Per-widget memory: one number kept under an id from frame to frame (the
    // time a hover began, for one) until forgotten or the window closes.
    virtual std::optional<double> memory(Id id) const = 0;
    virtual void set_memory(Id id, double value) = 0;
    virtual void forget(Id id) = 0;

    // --- Textures ----------------------------------------------------------
    // An RGBA texture sampled nearest-neighbour, clamped at the edges, no mipmaps.
    // Fails for an ill-formed image or one with a side above max_texture_side().
    virtual Result<TextureId> create_texture(std::string_view name, const ImageView& image) = 0;
    // Replaces the whole image (its size may change); same options.
    virtual Status update_texture(TextureId texture, const ImageView& image) = 0;
    virtual void free_texture(TextureId texture) = 0;
    virtual int max_texture_side() const = 0;

    // --- Repaints ----------------------------------------------------------
    // The next frame as soon as possible, or no later than `seconds` from now.
    // The earliest request of a frame wins.
    virtual void request_repaint() = 0;
    virtual void request_repaint_after(double seconds) = 0;

    // --- Areas, tooltips, pop-ups, modal windows ---------------------------
    // A floating area above the base layer, its box placed so that its `pivot`
    // lies on `anchor`; `body` fills it with the flow layout. Takes no input.
    virtual void area(Id id, Vec2 anchor, Align2 pivot, const AreaStyle& style, FunctionRef<void()> body) = 0;
    // A hover text beside the pointer (the caller decides when).
    virtual void tooltip(std::string_view text, const TextStyle& style) = 0;

    // A pop-up menu: opened by open_popup, shown while popup() is called each
    // frame, closed by a click outside it or by close_popup() from its body.
    // Returns whether it is open.
    virtual void open_popup(Id id) = 0;
    virtual bool popup(Id id, Vec2 top_left, const AreaStyle& style, FunctionRef<void()> body) = 0;
    virtual void close_popup() = 0;

    // A modal window shown in every frame in which this is called; the first
    // frame without the call closes it.
    virtual ModalResponse modal(Id id, const ModalStyle& style, FunctionRef<void()> body) = 0;

    // --- Flow layout (inside area, popup and modal bodies) -----------------
    virtual void label(std::string_view text, const TextStyle& style) = 0;
    virtual bool button(std::string_view text, const ButtonStyle& style) = 0;
    // The next item goes on the same line, `spacing` points after this one.
    virtual void same_line(float spacing) = 0;
    // Vertical space.
    virtual void space(float height) = 0;
    // Makes the enclosing box at least `width` wide.
    virtual void min_width(float width) = 0;
    // A grid of `columns` columns, filled row by row: call next_cell() before
    // the contents of each cell.
    virtual void grid(Id id, int columns, Vec2 spacing, FunctionRef<void()> body) = 0;
    virtual void next_cell() = 0;
    // The width still free on the current line.
    virtual float available_width() const = 0;
};

}  // namespace quill::toolkit
