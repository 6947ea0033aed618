// 8-bit RGBA PNG files: the window's screenshots and icon.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "ui/toolkit/image.hpp"
#include "util/result.hpp"

namespace quill::png {

// Writes the image as an 8-bit RGBA PNG, replacing a file of that name.
Status write_png(const std::filesystem::path& path, const toolkit::ImageView& image);

// Decodes a PNG of any colour type and depth into 8-bit RGBA.
Result<toolkit::RgbaImage> decode_png(std::span<const std::uint8_t> bytes);

}  // namespace quill::png
