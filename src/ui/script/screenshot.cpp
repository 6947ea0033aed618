/*
 * Turns a captured frame into a PNG and a line of text that tells how it went. save_screenshot
 * writes the picture, has the outcome worded by screenshot_log_line, then prints that line and
 * appends it to the log. Lowering the pending counter comes last, because the script takes 0 as
 * the sign that it may close the window.
 */
#include "ui/script/screenshot.hpp"

#include <cstdio>
#include <system_error>

#include <fmt/format.h>

#include "png/png.hpp"

namespace quill {

std::filesystem::path screenshot_folder() {
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec || temp.empty()) temp = "/tmp";
    return temp / "quillbeat-shots";
}

std::string screenshot_file_name(std::uint64_t time_ms, std::string_view name) {
    if (name.empty()) return fmt::format("shot-{}.png", time_ms);
    std::string safe(name);
    for (char& c : safe)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    return fmt::format("shot-{}-{}.png", time_ms, safe);
}

std::string screenshot_log_line(const ScreenshotRequest& request, const toolkit::ImageView& image,
                                const std::string* error) {
    if (error)
        return fmt::format("{} FAILED {}: {} args: {}\n", request.time_ms, request.png_path.string(), *error,
                           request.args);
    return fmt::format("{} {}x{} {} args: {}\n", request.time_ms, image.width, image.height,
                       request.png_path.string(), request.args);
}

void save_screenshot(const ScreenshotRequest& request, const toolkit::ImageView& image) {
    // An image that is not well formed never reaches the PNG writer and is reported as a failure.
    const Status written = image.well_formed() ? png::write_png(request.png_path, image)
                                               : Status(Error{"the window gave no picture"});
    const std::string line = screenshot_log_line(request, image, written ? nullptr : &written.error());
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    if (std::FILE* log = std::fopen(request.log_path.c_str(), "ab")) {
        std::fwrite(line.data(), 1, line.size(), log);
        std::fclose(log);
    }
    // Also lowered after a failed write, so the script need not wait for its timeout. The test
    // keeps it from dropping below 0.
    if (request.pending && request.pending->load() > 0) request.pending->fetch_sub(1);
    if (request.repaint) request.repaint->request_repaint();
}

}  // namespace quill
