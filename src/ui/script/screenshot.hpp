// Screenshot files: the PNG of a captured window frame and its line in
// "shots.log", both in the folder "quillbeat-shots" of the system's temporary
// folder. The frame update asks for a capture (script.cpp); the window reads
// the frame it drew back and hands it to save_screenshot.
// Thread: UI
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "ui/app/platform.hpp"
#include "ui/toolkit/image.hpp"

namespace quill {

// "quillbeat-shots" in the system's temporary folder (TMPDIR, else /tmp).
std::filesystem::path screenshot_folder();

// "shot-{ms}-{name}.png", or "shot-{ms}.png" for an empty name. Slashes,
// backslashes and NULs of the name become '_', so the file stays in its folder.
std::string screenshot_file_name(std::uint64_t time_ms, std::string_view name);

// Writes the image as an 8-bit RGBA PNG to the request's path, prints the
// success or FAILED line on standard output and appends it to the log (a
// failed append loses the line and nothing else), then lowers the pending
// counter and asks for a repaint.
void save_screenshot(const ScreenshotRequest& request, const toolkit::ImageView& image);

// The log line of a capture: "{ms} {w}x{h} {path} args: {args}" on success,
// "{ms} FAILED {path}: {error} args: {args}" on failure; with the line end.
std::string screenshot_log_line(const ScreenshotRequest& request, const toolkit::ImageView& image,
                                const std::string* error);

}  // namespace quill
