// Checks and pictures of the device screen for tests.
//
//   ascii_dump(buf)             64 lines of 128 characters, '#' lit, '.' dark
//   region_ascii(buf, x, y, w, h)
//   text_at(buf, x, y, text)    the text, stamped with the real font into a
//                               scratch buffer, equals the buffer over the
//                               text's box (colour on the opposite colour)
//   text_centered_at(...)       the same, placed as Oled::text_centered places it
//   same_outside(a, b, box)     two pictures differ only inside a box
//   write_oled_png(buf, path)   the picture as the panel shows it, as a PNG
//   dump_png_if_asked(buf, n)   writes n.png into $QUILL_OLED_PNG_DIR when that is set
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "oled/oled_buffer.hpp"
#include "oled/text.hpp"

namespace quill::test_support {

std::string ascii_dump(const OledBuffer& buf);
std::string region_ascii(const OledBuffer& buf, int x, int y, int w, int h);

// Number of lit pixels (byte 1) in a box, clipped to the screen.
int lit_count(const OledBuffer& buf, int x, int y, int w, int h);
inline int lit_count(const OledBuffer& buf) { return lit_count(buf, 0, 0, OLED_WIDTH, OLED_HEIGHT); }

// A picture from 64 lines of '#' and '.' (fewer lines and shorter lines leave
// the rest dark); for small goldens.
OledBuffer from_ascii(std::string_view lines);

::testing::AssertionResult text_at(const OledBuffer& buf, int x, int y, std::string_view text,
                                   std::uint8_t colour = 1, const OledFont& font = FONT_SMALL);

::testing::AssertionResult text_centered_at(const OledBuffer& buf, int centre_x, int y, std::string_view text,
                                            int max_width, std::uint8_t colour = 1,
                                            const OledFont& font = FONT_SMALL);

::testing::AssertionResult same_outside(const OledBuffer& before, const OledBuffer& after, int x, int y, int w,
                                        int h);

// The picture as the painter's texture at 128 x scale pixels wide (scale >= 1).
// Returns false when the file cannot be written.
bool write_oled_png(const OledBuffer& buf, const std::filesystem::path& path, int scale = 4);

void dump_png_if_asked(const OledBuffer& buf, std::string_view name);

}  // namespace quill::test_support
