/*
 * Finds another program's window by title, reads its pixels and sends it key presses, all over the
 * one Xlib connection that connect opens and the destructor closes. A caller takes an id from
 * find_window and hands it to picture or tap_key. The window belongs to another process and may
 * vanish between calls, so X errors are swallowed and failures show as empty results.
 */
#include "support/x11_program.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdlib>

namespace quill::test_support {

namespace {

Display* dpy(void* d) { return static_cast<Display*>(d); }

// A window that goes away between two requests is no failure of the test's
// process: X's errors are looked at by the callers' results instead.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

// Moves the masked bits down to bit 0 and scales them to 0..255. With mask 0xF800 the shift is 11
// and max is 31, so a field of 16 gives 16 * 255 / 31 = 131. A zero mask must return early, as the
// loop would find no set bit.
int channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1ul)) ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255ul / max);
}

bool named(Display* d, ::Window w, const std::string& title) {
    char* name = nullptr;
    if (!XFetchName(d, w, &name) || !name) return false;
    const bool same = title == name;
    XFree(name);
    return same;
}

}  // namespace

int ShownPicture::count(int r, int g, int b, int tolerance) const {
    int n = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (std::abs(rgb[i] - r) <= tolerance && std::abs(rgb[i + 1] - g) <= tolerance &&
            std::abs(rgb[i + 2] - b) <= tolerance)
            ++n;
    return n;
}

std::unique_ptr<X11Program> X11Program::connect() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return nullptr;
    // The handler holds for the whole process, not just this connection; Xlib's default one would
    // end the test process on an error.
    XSetErrorHandler(&ignore_errors);
    auto p = std::unique_ptr<X11Program>(new X11Program());
    p->display_ = d;
    return p;
}

X11Program::~X11Program() {
    if (display_) XCloseDisplay(dpy(display_));
}

std::optional<std::uint64_t> X11Program::find_window(const std::string& title) {
    Display* d = dpy(display_);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::optional<std::uint64_t> found;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return found;
    // Looks at direct children of the root only, and stops at the first viewable one whose title
    // matches exactly.
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        if (named(d, children[i], title)) found = children[i];
    }
    if (children) XFree(children);
    return found;
}

std::optional<ShownPicture> X11Program::picture(std::uint64_t window, int x, int y, int w, int h) {
    Display* d = dpy(display_);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, static_cast<::Window>(window), &a) || a.map_state != IsViewable) return std::nullopt;
    // XGetImage fails for an area reaching outside the window, so the size is cut first: in a
    // window 300 wide, x = 250 and w = 100 leave 50.
    w = std::min(w, a.width - x);
    h = std::min(h, a.height - y);
    if (w <= 0 || h <= 0) return std::nullopt;
    XImage* image = XGetImage(d, static_cast<::Window>(window), x, y, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    ShownPicture out;
    out.width = w;
    out.height = h;
    out.rgb.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const unsigned long p = XGetPixel(image, i, j);
            out.rgb.push_back(static_cast<std::uint8_t>(channel(p, image->red_mask)));
            out.rgb.push_back(static_cast<std::uint8_t>(channel(p, image->green_mask)));
            out.rgb.push_back(static_cast<std::uint8_t>(channel(p, image->blue_mask)));
        }
    XDestroyImage(image);
    return out;
}

bool X11Program::tap_key(std::uint64_t window, const char* key) {
    Display* d = dpy(display_);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) return false;
    const KeySym sym = XStringToKeysym(key);
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (sym == NoSymbol || code == 0) return false;
    XRaiseWindow(d, static_cast<::Window>(window));
    XSetInputFocus(d, static_cast<::Window>(window), RevertToParent, CurrentTime);
    // Raise and focus must have been processed before the key events, which go to whichever window
    // has the focus.
    XSync(d, False);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    // Without the release the server would keep the key held down.
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    // Pushes the events out to the server; the program may not have reacted yet when this returns.
    XSync(d, False);
    return true;
}

}  // namespace quill::test_support
