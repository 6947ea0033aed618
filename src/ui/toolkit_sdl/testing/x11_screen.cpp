// The window as the X server shows it, for tests of what reaches the screen,
// and another program's window and the display's own pointer beside it.
// The project's headers first: X11's macros (Status, None, ...) would clash.
#include "ui/toolkit_sdl/sdl_window_impl.hpp"
#include "ui/toolkit_sdl/testing/inject.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <chrono>
#include <thread>

namespace quill::toolkit::testing {

namespace {

struct X11Window {
    Display* display = nullptr;
    ::Window window = 0;
};

// None for a window that is not SDL's or does not run on X11. The display returned is SDL's own
// connection, so callers must not close it.
std::optional<X11Window> x11_of(Window& w) {
    auto* s = dynamic_cast<sdl::SdlWindow*>(&w);
    if (!s) return std::nullopt;
    SDL_SysWMinfo info;
    // SDL reads this version to know which layout of the struct the caller was built with, so it
    // must be set before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(s->sdl_window(), &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return X11Window{info.info.x11.display, info.info.x11.window};
}

// Brings one colour channel of a server pixel to 0..255, whatever its width. The mask's lowest set
// bit gives the shift, and the shifted mask is the channel's largest value. With mask 0xF800 the
// shift is 11 and the maximum 31, so a stored 16 becomes 16 * 255 / 31 = 131 and 31 becomes 255.
// The zero mask is answered first because the search for a set bit would not end on it.
int channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1ul)) ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255ul / max);
}

// The server's picture as RGBA with alpha 255; the XImage is freed.
RgbaImage rgba_of(XImage* img) {
    RgbaImage out;
    out.width = img->width;
    out.height = img->height;
    out.rgba.resize(static_cast<std::size_t>(img->width) * static_cast<std::size_t>(img->height) * 4u);
    std::size_t i = 0;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            out.rgba[i++] = static_cast<std::uint8_t>(channel(p, img->red_mask));
            out.rgba[i++] = static_cast<std::uint8_t>(channel(p, img->green_mask));
            out.rgba[i++] = static_cast<std::uint8_t>(channel(p, img->blue_mask));
            out.rgba[i++] = 255;
        }
    XDestroyImage(img);
    return out;
}

}  // namespace

namespace {

// The window's ancestor that is a child of the root: the one stacked among
// the other programs' windows.
::Window top_level(Display* d, ::Window w) {
    // Climbs parent by parent, since a window manager may have put the window inside a frame of
    // its own. A failed query ends the climb at the window reached so far.
    for (;;) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count)) return w;
        // Xlib allocates the list of children on each query, even though only the parent is wanted
        // here.
        if (children) XFree(children);
        if (parent == root || parent == 0) return w;
        w = parent;
    }
}

// Whether a viewable window stacked above `w` covers part of it: windows of
// other programs (tests running beside this one share the display) hide what
// the window shows.
bool covered(Display* d, ::Window w) {
    const ::Window top = top_level(d, w);
    XWindowAttributes mine;
    // When the server cannot answer, the window counts as covered, so the caller reports no
    // picture rather than a doubtful one.
    if (!XGetWindowAttributes(d, top, &mine)) return true;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, mine.root, &root, &parent, &children, &count)) return true;
    bool above = false, hidden = false;
    for (unsigned i = 0; i < count && !hidden; ++i) {  // bottom to top
        if (children[i] == top) {
            above = true;
            continue;
        }
        XWindowAttributes a;
        // Windows met before our own top-level one lie below it and cannot hide it; unmapped ones
        // hide nothing.
        if (!above || !XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        const int b = a.border_width, mb = mine.border_width;
        // Two rectangles overlap when each begins before the other ends, on both axes. The
        // position is the outer corner of the border, so the full width is the inside plus two
        // borders. Without borders, a window at x 300 beside ours spanning 100 to 300 only touches
        // it: 300 < 300 fails, so it does not cover.
        hidden = a.x < mine.x + mine.width + 2 * mb && mine.x < a.x + a.width + 2 * b &&
                 a.y < mine.y + mine.height + 2 * mb && mine.y < a.y + a.height + 2 * b;
    }
    if (children) XFree(children);
    return hidden;
}

// Predicate for XCheckIfEvent; the last argument carries the address of the window's ID, not the
// ID itself.
Bool is_expose_of(Display*, XEvent* e, XPointer window) {
    return e->type == Expose && e->xexpose.window == *reinterpret_cast<::Window*>(window);
}

}  // namespace

std::optional<RgbaImage> shown_pixels(Window& window) {
    const auto x = x11_of(window);
    if (!x) return std::nullopt;
    // Nobody maps or moves a window while the stacking is checked and read.
    XGrabServer(x->display);
    // Waits until the server has handled everything sent so far, so that the Expose events it
    // caused are in the queue before the check below.
    XSync(x->display, False);
    XImage* img = nullptr;
    XWindowAttributes a;
    ::Window target = x->window;
    XEvent expose;
    // A part uncovered and not yet drawn again shows nothing defined either.
    const bool exposed = XCheckIfEvent(x->display, &expose, is_expose_of, reinterpret_cast<XPointer>(&target));
    // XCheckIfEvent took the event out of SDL's connection; without putting it back, SDL would not
    // learn that the part needs drawing again.
    if (exposed) XPutBackEvent(x->display, &expose);
    if (!exposed && !covered(x->display, x->window) && XGetWindowAttributes(x->display, x->window, &a) &&
        a.width > 0 && a.height > 0)
        img = XGetImage(x->display, x->window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                        AllPlanes, ZPixmap);
    // Reached on every path after the grab, as no return stands between: a server left grabbed
    // would stall all other clients. The sync after it sends the release at once, and the pixels
    // are converted only afterwards to keep the grab short.
    XUngrabServer(x->display);
    XSync(x->display, False);
    if (!img) return std::nullopt;
    return rgba_of(img);
}

bool cover_and_uncover(Window& window) {
    const auto x = x11_of(window);
    if (!x) return false;
    XWindowAttributes a;
    if (!XGetWindowAttributes(x->display, x->window, &a)) return false;
    int rx = 0, ry = 0;
    ::Window child = 0;
    // The window may sit inside a frame, so its own x and y are relative to that; the cover is a
    // child of the root and needs root coordinates.
    XTranslateCoordinates(x->display, x->window, a.root, 0, 0, &rx, &ry, &child);
    // Red and blue at full strength: masks 0xFF0000 and 0x0000FF give 0xFF00FF.
    const unsigned long magenta = (a.visual->red_mask | a.visual->blue_mask);
    XSetWindowAttributes sa;
    // Keeps a window manager from moving, framing or delaying the cover, so it lies exactly over
    // the window as soon as it is mapped.
    sa.override_redirect = True;
    sa.background_pixel = magenta;
    const ::Window cover = XCreateWindow(x->display, a.root, rx, ry, static_cast<unsigned>(a.width),
                                         static_cast<unsigned>(a.height), 0, CopyFromParent, InputOutput,
                                         CopyFromParent, CWOverrideRedirect | CWBackPixel, &sa);
    XMapRaised(x->display, cover);
    // Each sync makes the server finish the step before the next one is sent; after the last, the
    // cover is gone and the server has dealt with the exposure.
    XSync(x->display, False);
    XClearWindow(x->display, cover);
    XSync(x->display, False);
    XDestroyWindow(x->display, cover);
    XSync(x->display, False);
    return true;
}

// What the object holds from open until its destructor. There is no destructor here, so whoever
// gives up on it closes the display by hand.
struct OtherProgram::X {
    Display* display = nullptr;  // its own connection
    ::Window own = 0;            // its window
    ::Window window = 0;         // the window under test
    int origin_x = 0, origin_y = 0;  // the window's inside on the screen
    int pointer_x = 0, pointer_y = 0;  // where the pointer was at the start
    // Whether the button is held through press, so that the destructor knows to let go of it.
    bool pressed = false;
};

std::unique_ptr<OtherProgram> OtherProgram::open(Window& window) {
    const auto w = x11_of(window);
    if (!w) return nullptr;
    auto x = std::make_unique<X>();
    x->window = w->window;
    // The same display as SDL's, but over a second connection, so the server sees a separate
    // client.
    x->display = XOpenDisplay(DisplayString(w->display));
    if (!x->display) return nullptr;
    Display* d = x->display;
    int event = 0, error = 0, major = 0, minor = 0;
    XWindowAttributes a;
    ::Window child = 0, root = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    // Runs left to right and stops at the first failure. On the way it fills in the window's place
    // on the screen and the pointer's starting place, which move_to and the destructor rely on.
    if (!XTestQueryExtension(d, &event, &error, &major, &minor) || !XGetWindowAttributes(d, x->window, &a) ||
        !XTranslateCoordinates(d, x->window, a.root, 0, 0, &x->origin_x, &x->origin_y, &child) ||
        !XQueryPointer(d, a.root, &root, &child, &x->pointer_x, &x->pointer_y, &wx, &wy, &mask)) {
        XCloseDisplay(d);
        return nullptr;
    }
    const int width = 250, height = a.height;
    XSetWindowAttributes sa;
    sa.background_pixel = BlackPixel(d, DefaultScreen(d));
    // Leaves a gap of 40 pixels: with the window's inside at x 400, this one starts at 400 - 250 -
    // 40 = 110 and ends at 360.
    x->own = XCreateWindow(d, a.root, x->origin_x - width - 40, x->origin_y, width, static_cast<unsigned>(height), 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &sa);
    XMapRaised(d, x->own);
    XSync(d, False);
    // Mapped at once where no window manager stands between; a little while elsewhere.
    for (int i = 0; i < 200; ++i) {
        XWindowAttributes own;
        // The server refuses the keyboard focus to a window that is not viewable, so the focus
        // waits for the mapping. The loop gives up after 200 tries of 10 ms, about two seconds.
        if (XGetWindowAttributes(d, x->own, &own) && own.map_state == IsViewable) {
            XSetInputFocus(d, x->own, RevertToPointerRoot, CurrentTime);
            XSync(d, False);
            return std::unique_ptr<OtherProgram>(new OtherProgram(std::move(x)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XDestroyWindow(d, x->own);
    XCloseDisplay(d);
    return nullptr;
}

OtherProgram::OtherProgram(std::unique_ptr<X> x) : x_(std::move(x)) {}

// The button is released first, where the pointer now is, so that the drag ends before the pointer
// jumps back. The sync gets all of it carried out before the connection closes.
OtherProgram::~OtherProgram() {
    Display* d = x_->display;
    if (x_->pressed) XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XTestFakeMotionEvent(d, DefaultScreen(d), x_->pointer_x, x_->pointer_y, CurrentTime);
    XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    XDestroyWindow(d, x_->own);
    XSync(d, False);
    XCloseDisplay(d);
}

bool OtherProgram::move_to(int x, int y) {
    Display* d = x_->display;
    // XTest wants screen coordinates, so the origin read in open is added; the window must not
    // have moved since. With the origin at x 400, an x of -100 lands on 300, inside the other
    // program's window.
    const bool ok = XTestFakeMotionEvent(d, DefaultScreen(d), x_->origin_x + x, x_->origin_y + y, CurrentTime);
    XSync(d, False);
    return ok;
}

bool OtherProgram::press(bool down) {
    Display* d = x_->display;
    const bool ok = XTestFakeButtonEvent(d, 1, down ? True : False, CurrentTime);
    XSync(d, False);
    // Recorded only when the event was sent, so the destructor does not release a button that
    // never went down.
    if (ok) x_->pressed = down;
    return ok;
}

namespace {

::Window keyboard_focus(Display* d) {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return focus;
}

}  // namespace

// Both compare exact windows: focus on a window manager's frame, or following the pointer, counts
// for neither.
bool OtherProgram::has_keyboard() const { return keyboard_focus(x_->display) == x_->own; }
bool OtherProgram::window_has_keyboard() const { return keyboard_focus(x_->display) == x_->window; }

// ---- another process's window ------------------------------------------------

namespace {

// A window that goes away between two requests is no failure of the test's
// process: the callers look at their results instead.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

// Whether the window says it belongs to the process `pid` (_NET_WM_PID).
bool of_process(Display* d, ::Window w, pid_t pid) {
    // True asks only for an existing atom; when there is none, no window can carry the property.
    const Atom wm_pid = XInternAtom(d, "_NET_WM_PID", True);
    if (wm_pid == 0) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length of 1 counts 32-bit units, enough for one process number. The type, format and
    // count are checked before the value is read.
    if (XGetWindowProperty(d, w, wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success)
        return false;
    // A 32-bit property comes as longs.
    const bool same = data && type == XA_CARDINAL && format == 32 && count == 1 &&
                      static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(data)) == pid;
    if (data) XFree(data);
    return same;
}

}  // namespace

struct ProgramWindows::X {
    Display* display = nullptr;
    // Closes the connection whenever the holder goes away, so connect and the defaulted
    // ProgramWindows destructor need no cleanup of their own.
    ~X() {
        if (display) XCloseDisplay(display);
    }
};

ProgramWindows::ProgramWindows(std::unique_ptr<X> x) : x_(std::move(x)) {}
ProgramWindows::~ProgramWindows() = default;

std::unique_ptr<ProgramWindows> ProgramWindows::connect() {
    auto x = std::make_unique<X>();
    x->display = XOpenDisplay(nullptr);
    if (!x->display) return nullptr;
    // Xlib's default handler ends the process on a protocol error. The handler is one for the
    // whole process, so this replaces it for SDL's connection as well.
    XSetErrorHandler(&ignore_x_errors);
    return std::unique_ptr<ProgramWindows>(new ProgramWindows(std::move(x)));
}

// Looks at the root's direct children only, from the bottom of the stack up, and takes the first
// viewable one that names the process. A window that vanishes during the walk fails its query and
// is passed over.
std::optional<std::uint64_t> ProgramWindows::find(pid_t pid) {
    Display* d = x_->display;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::optional<std::uint64_t> found;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && of_process(d, children[i], pid))
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

std::optional<RgbaImage> ProgramWindows::picture(std::uint64_t window, int x, int y, int w, int h) {
    Display* d = x_->display;
    const auto target = static_cast<::Window>(window);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, target, &a) || a.map_state != IsViewable) return std::nullopt;
    // Cuts the right and bottom edges to the window: 200 pixels from x 700 of a window 800 wide
    // become 100. A start at or past the edge leaves nothing, hence none.
    w = std::min(w, a.width - x);
    h = std::min(h, a.height - y);
    if (w <= 0 || h <= 0) return std::nullopt;
    XImage* img = XGetImage(d, target, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!img) return std::nullopt;
    return rgba_of(img);
}

// True means the key was sent, not that the program has acted on it. False comes before anything
// is touched: no XTest, an unknown key name, or a key the keyboard layout lacks.
bool ProgramWindows::tap_key(std::uint64_t window, const char* key) {
    Display* d = x_->display;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) return false;
    const KeySym sym = XStringToKeysym(key);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (code == 0) return false;
    const auto target = static_cast<::Window>(window);
    XRaiseWindow(d, target);
    // A faked key goes to whichever window holds the focus, as a real one would, so the focus must
    // be set before the tap.
    XSetInputFocus(d, target, RevertToParent, CurrentTime);
    XSync(d, False);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
    return true;
}

// Alpha is ignored, and the tolerance is inclusive: with 2, a wanted 100 matches 98 to 102. An
// incomplete pixel at the end of the data is not counted.
int count_colour(const RgbaImage& image, int r, int g, int b, int tolerance) {
    int n = 0;
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        if (std::abs(image.rgba[i] - r) <= tolerance && std::abs(image.rgba[i + 1] - g) <= tolerance &&
            std::abs(image.rgba[i + 2] - b) <= tolerance)
            ++n;
    return n;
}

}  // namespace quill::toolkit::testing
