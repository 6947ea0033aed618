// The window half of the program: the window opened with its options, the App
// created in it, the frame loop until the window closes, and what is kept
// between runs (the session through App::save, the window's place and size).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/cli_options.hpp"
#include "ui/toolkit/geometry.hpp"

namespace quill {

// The window's place and size as the storage keeps them under "window":
// "x y width height" in points, the inner area's top-left corner and size.
struct WindowPlace {
    toolkit::Vec2 position;
    toolkit::Vec2 size;
};
std::optional<WindowPlace> read_window_place(std::string_view text);
std::string window_place_text(const WindowPlace& place);

// Opens the window and runs the program in it until it closes. Returns the
// process's exit code: 0, or 1 after "Error: {}" on standard error when the
// window or its OpenGL context cannot be made, or after "Session not saved:
// {}" when the closing save failed. A closing save that kept the project
// without its path (not UTF-8) says so there too, and the code stays 0.
// `argument_text` is the command line after the program's path, joined by
// blanks, for the screenshot log.
int run_window(const CliOptions& options, std::string argument_text = {});

}  // namespace quill
