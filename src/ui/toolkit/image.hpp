// RGBA images: 4 bytes a pixel (red, green, blue, alpha; straight alpha), rows
// top to bottom.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quill::toolkit {

struct ImageView {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgba;  // width * height * 4 bytes

    bool well_formed() const noexcept {
        return width > 0 && height > 0 &&
               rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
    }
};

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    ImageView view() const noexcept { return {width, height, rgba}; }
    // The pixel at (x, y) as {r, g, b, a}; (x, y) must lie inside.
    std::array<std::uint8_t, 4> pixel(int x, int y) const noexcept {
        const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4u;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

}  // namespace quill::toolkit
