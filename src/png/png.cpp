/*
 * Writes and reads RGBA PNG images through libpng's simplified png_image interface. Both functions
 * zero that structure and set its version before the first call, and both copy its message into
 * the returned Error before freeing it.
 */
#include "png/png.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace quill::png {

namespace {

// Closes the file on write_png's early returns.
struct FileCloser {
    void operator()(std::FILE* f) const noexcept {
        if (f) std::fclose(f);
    }
};

// The largest side decode_png accepts (far above any icon or screenshot).
constexpr png_uint_32 LARGEST_SIDE = 1u << 15;

}  // namespace

Status write_png(const std::filesystem::path& path, const toolkit::ImageView& image) {
    if (!image.well_formed()) return Error{"the image has no pixels or the wrong number of bytes"};
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(image.width);
    img.height = static_cast<png_uint_32>(image.height);
    img.format = PNG_FORMAT_RGBA;
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    if (!f) return Error{std::strerror(errno)};
    if (!png_image_write_to_stdio(&img, f.get(), 0, image.rgba.data(), 0, nullptr)) {
        const std::string message = img.message;
        png_image_free(&img);
        return Error{message};
    }
    // stdio buffers its output, so a full disk may show only at the flush or the close.
    if (std::fflush(f.get()) != 0 || std::ferror(f.get())) return Error{std::strerror(errno)};
    // release gives up ownership first, so the deleter cannot close the file twice.
    if (std::fclose(f.release()) != 0) return Error{std::strerror(errno)};
    return {};
}

Result<toolkit::RgbaImage> decode_png(std::span<const std::uint8_t> bytes) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
        const std::string message = img.message;
        png_image_free(&img);
        return Error{message.empty() ? "not a PNG image" : message};
    }
    // The sides come from the input's header, so they are checked before they size the buffer;
    // 32768 itself passes.
    if (img.width == 0 || img.height == 0 || img.width > LARGEST_SIDE || img.height > LARGEST_SIDE) {
        png_image_free(&img);
        return Error{"the PNG image is empty or too large"};
    }
    // PNG_IMAGE_SIZE depends on the format, so this comes first: at four bytes a pixel, 16 x 16
    // needs 1024 bytes.
    img.format = PNG_FORMAT_RGBA;
    toolkit::RgbaImage out;
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        const std::string message = img.message;
        png_image_free(&img);
        return Error{message};
    }
    return out;
}

}  // namespace quill::png
