// The title bar of the menu screens: a lit bar over the top nine rows with
// the title centred in it, dark.
#pragma once

#include <string_view>

#include "oled/oled.hpp"
#include "oled/text.hpp"

namespace quill {

inline void draw_title_bar(OledBuffer& buf, std::string_view title, int fit = 124) {
    Oled::fill_round_rect(buf, 0, 0, 128, 9, 1);
    Oled::text_centered(buf, 64, 2, FONT_SMALL, title, fit, 0);
}

}  // namespace quill
