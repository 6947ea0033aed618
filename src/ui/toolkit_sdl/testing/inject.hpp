// Input for tests of the real window: events pushed into SDL's queue, so that
// they travel the same road as the window system's. Key and scan codes are
// given by SDL's names for them ("A", "Left Shift", "Keypad 1", ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>

#include "ui/toolkit/input.hpp"
#include "ui/toolkit/window.hpp"
#include "ui/toolkit/window_rules.hpp"

namespace quill::toolkit::testing {

struct InjectedKey {
    std::string key;       // SDL's key name (the logical key)
    std::string scancode;  // SDL's scan code name (the position), or "#N" for scan code N; empty: the key's own
    bool pressed = true;
    bool repeat = false;
    Modifiers modifiers{};
};

// False when SDL knows no such name or the event could not be queued.
bool inject_key(Window& window, const InjectedKey& key);
// Pointer motion to (x, y) in points, with the mask of buttons held (bit 0 primary).
bool inject_pointer_motion(Window& window, int x, int y, unsigned buttons = 0);
bool inject_pointer_button(Window& window, int x, int y, PointerButton button, bool pressed);
bool inject_wheel(Window& window, float dx, float dy);
bool inject_focus(Window& window, bool gained);
bool inject_quit(Window& window);

// The aspect hints the window system holds for the window (X11 only).
std::optional<AspectHints> window_aspect_hints(Window& window);

// Whether drawn frames reach the window as copied parts of its back buffer
// (otherwise through a framebuffer object of the window's own).
bool copies_parts(Window& window);
// Changed tiles the window has copied from pictures it drew before, so far.
std::uint64_t copied_tiles(Window& window);
// The window forgets the tile pictures it keeps: every changed tile is drawn.
void forget_tile_pictures(Window& window);
// From the next frame on, the window keeps its picture in a framebuffer object.
void use_framebuffer_object(Window& window);
// Pictures of stacks of strokes (Painter::stroke_stack) the window keeps.
std::size_t kept_stroke_pictures(Window& window);
// Whether stacks of strokes are blended from kept pictures (on by default) or
// drawn stroke by stroke from the next frame on.
void use_stroke_pictures(Window& window, bool on);

// What the X server shows of the window's inside (X11 only), as RGBA with
// alpha 255: the picture the window has presented, not the one it drew. None
// while another window covers part of it or an uncovered part waits to be
// drawn again: the screen then shows something else there.
std::optional<RgbaImage> shown_pixels(Window& window);
// Lays another window over all of the window for a moment and takes it away:
// the window is exposed and what the other window left must be painted over.
bool cover_and_uncover(Window& window);

// Another program on the display: a window of its own left of the window,
// which holds the keyboard, and the display's own pointer, moved and pressed
// through the X server (XTest) as a hand on the mouse would. A drag that
// begins in it is one SDL never saw begin.
class OtherProgram {
public:
    // None where the window is no X11 window or the display lacks XTest.
    static std::unique_ptr<OtherProgram> open(Window& window);
    // Lets go of the button, puts the pointer back where it was and gives the
    // keyboard back to the window under the pointer.
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // The pointer to (x, y) of the window's inside; left of it lies the other
    // program's window.
    bool move_to(int x, int y);
    // The primary button pressed or released where the pointer is.
    bool press(bool down);
    // Whether the keyboard focus lies on its window, or on the window.
    bool has_keyboard() const;
    bool window_has_keyboard() const;

    struct X;

private:
    explicit OtherProgram(std::unique_ptr<X> x);
    std::unique_ptr<X> x_;
};

// The window of another process on the display (the program itself, started
// by a test), found by the process it belongs to: what the X server shows of
// it, and keys tapped on it through the X server (XTest), as a hand on the
// keyboard would.
class ProgramWindows {
public:
    // A connection to $DISPLAY, or none.
    static std::unique_ptr<ProgramWindows> connect();
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // A mapped top-level window of the process `pid` (as the window says:
    // _NET_WM_PID, which SDL sets). Another program's window on the display,
    // of the same title or not, is never taken for it.
    std::optional<std::uint64_t> find(pid_t pid);
    // What the server shows of the window's inside from (x, y), w × h, cut to
    // the window; none when it cannot be read (the window is gone).
    std::optional<RgbaImage> picture(std::uint64_t window, int x, int y, int w, int h);
    // Gives the window the keyboard and taps the key of X's name `key` ("space").
    bool tap_key(std::uint64_t window, const char* key);

    struct X;

private:
    explicit ProgramWindows(std::unique_ptr<X> x);
    std::unique_ptr<X> x_;
};

// Pixels of `image` within `tolerance` of (r, g, b) in every channel.
int count_colour(const RgbaImage& image, int r, int g, int b, int tolerance = 2);

}  // namespace quill::toolkit::testing
