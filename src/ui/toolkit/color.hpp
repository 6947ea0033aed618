// Colours. The panel's tables give 8-bit RGBA with premultiplied alpha (a colour
// at alpha a has each channel multiplied by a), and `Color` holds exactly that.
// The renderer blends straight (unmultiplied) alpha, so every colour is turned
// into `StraightColor` on its way to the GPU: the premultiplied (16,16,16,16)
// becomes white at alpha 16/255.
#pragma once

#include <cstdint>

namespace quill::toolkit {

struct StraightColor {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(StraightColor, StraightColor) noexcept = default;
};

struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;  // premultiplied

    // Opaque.
    static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) noexcept { return {r, g, b, 255}; }
    // Channels already multiplied by alpha, as the tables write them.
    static constexpr Color premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) noexcept {
        return {r, g, b, a};
    }
    // A straight colour at alpha a: each channel times a / 255, rounded.
    static constexpr Color unmultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) noexcept {
        const auto mul = [a](std::uint8_t c) {
            return static_cast<std::uint8_t>((static_cast<unsigned>(c) * a + 127u) / 255u);
        };
        return {mul(r), mul(g), mul(b), a};
    }
    static constexpr Color black_alpha(std::uint8_t a) noexcept { return {0, 0, 0, a}; }

    // A straight colour of the same look: each channel divided by alpha, rounded,
    // at most 255 (an additive colour with channels above its alpha saturates).
    // Alpha 0 is fully transparent.
    constexpr StraightColor to_straight() const noexcept {
        if (a == 0) return {0, 0, 0, 0};
        if (a == 255) return {r, g, b, 255};
        const auto div = [this](std::uint8_t c) {
            const unsigned v = (static_cast<unsigned>(c) * 255u + a / 2u) / a;
            return static_cast<std::uint8_t>(v > 255u ? 255u : v);
        };
        return {div(r), div(g), div(b), a};
    }

    friend constexpr bool operator==(Color, Color) noexcept = default;
};

// A corner radius from a scaled length: rounded half away from zero and limited
// to 0..255 (NaN gives 0). The painter takes whole radii only.
std::uint8_t corner_radius(float v) noexcept;

}  // namespace quill::toolkit
