// Drawing primitives of the device screen. Every one writes through the
// clipping pixel rule of Oled::set_pixel: what falls outside 128 x 64 is
// skipped pixel by pixel (never wrapped), and a width or height of zero or less
// draws nothing. None of them fails, allocates or keeps state.
//
// Colours are bytes: 1 lit, 0 dark. Inverted elements are drawn in colour 0
// over a lit box.
#pragma once

#include <cstdint>

#include "oled/oled_buffer.hpp"

namespace quill::Oled {

// Pixel (x, y) becomes c when it lies on the screen; otherwise nothing happens.
void set_pixel(OledBuffer& buf, int x, int y, std::uint8_t c) noexcept;

// Every (x + i, y + j) for 0 <= i < w, 0 <= j < h.
void fill_rect(OledBuffer& buf, int x, int y, int w, int h, std::uint8_t c) noexcept;

// The same box without its four corner pixels.
void fill_round_rect(OledBuffer& buf, int x, int y, int w, int h, std::uint8_t c) noexcept;

// The outline of the box without its four corner pixels.
void rect(OledBuffer& buf, int x, int y, int w, int h, std::uint8_t c) noexcept;

// (x, y + j) for 0 <= j < h.
void vline(OledBuffer& buf, int x, int y, int h, std::uint8_t c) noexcept;

// Always lit: (x, y + j) for j = 0, 2, 4, ... while j < h.
void dotted_vline(OledBuffer& buf, int x, int y, int h) noexcept;

// Always lit, no corners: every other pixel of each side, starting one in from
// the corner.
void dotted_rect(OledBuffer& buf, int x, int y, int w, int h) noexcept;

// The outline of a circle of radius r by the midpoint rule; nothing when r < 0.
void circle(OledBuffer& buf, int cx, int cy, int r, std::uint8_t c) noexcept;

// A filled folder, 7 x 5 pixels on rows y + 1 .. y + 5 (row y is not touched).
void folder_icon(OledBuffer& buf, int x, int y, std::uint8_t c) noexcept;

// A padlock, 3 x 5 pixels on rows y + 1 .. y + 5.
void lock_icon(OledBuffer& buf, int x, int y, std::uint8_t c) noexcept;

// The mute marker of a list row (a speaker with a cross) at columns 117..124,
// rows y .. y + 4.
void row_marker(OledBuffer& buf, int y, std::uint8_t c) noexcept;

}  // namespace quill::Oled
