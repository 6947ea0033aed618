// Another program's window on the test display: what the X server shows of
// it, and keys pressed on it through the X server (XTest), as a hand on the
// keyboard would. No X11 type shows here (its macros clash with the program's
// names); x11_program.cpp holds them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quill::test_support {

// Pixels as the X server shows them, RGB, row by row.
struct ShownPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    // Pixels within `tolerance` of (r, g, b) in every channel.
    int count(int r, int g, int b, int tolerance = 2) const;
};

class X11Program {
public:
    // A connection to $DISPLAY, or none.
    static std::unique_ptr<X11Program> connect();
    ~X11Program();
    X11Program(const X11Program&) = delete;
    X11Program& operator=(const X11Program&) = delete;

    // A mapped top-level window named `title`.
    std::optional<std::uint64_t> find_window(const std::string& title);
    // What the server shows of the window's inside from (x, y), w × h, cut to
    // the window; none when it cannot be read (the window is gone).
    std::optional<ShownPicture> picture(std::uint64_t window, int x, int y, int w, int h);
    // Gives the window the keyboard and taps the key of X's name `key` ("space").
    bool tap_key(std::uint64_t window, const char* key);

private:
    X11Program() = default;
    void* display_ = nullptr;
};

}  // namespace quill::test_support
