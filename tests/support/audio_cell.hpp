// The toolbar's audio status in a picture of the whole window, looked at
// from outside: whether it shows the red "No audio: ..." text, or a rate with
// its level bar.
#pragma once

#include <cstdlib>

#include "ui/shell/toolbar.hpp"
#include "ui/shell/window_shell.hpp"
#include "ui/toolkit/image.hpp"

namespace quill::test_support {

struct AudioCell {
    bool no_audio = false;  // the red text
    bool rate = false;      // the rate's text and the level bar
};

inline AudioCell audio_cell(const toolkit::RgbaImage& image) {
    const toolkit::Rect bar = shell::window_layout({float(image.width), float(image.height)}).toolbar;
    const toolkit::Rect cell = shell::toolbar_cell(bar.width(), 1, 4);
    const auto near = [](const std::array<std::uint8_t, 4>& p, toolkit::Color c, int tolerance) {
        return std::abs(int(p[0]) - int(c.r)) <= tolerance && std::abs(int(p[1]) - int(c.g)) <= tolerance &&
               std::abs(int(p[2]) - int(c.b)) <= tolerance;
    };
    int red = 0, bar_pixels = 0, rate_text = 0;
    for (int y = int(bar.min.y + cell.min.y); y < int(bar.min.y + cell.max.y) && y < image.height; ++y)
        for (int x = int(bar.min.x + cell.min.x); x < int(bar.min.x + cell.max.x) && x < image.width; ++x) {
            const auto p = image.pixel(x, y);
            // The red text's edges blend into the toolbar: a band of reds.
            if (p[0] > 220 && p[1] > 40 && p[1] < 110 && p[2] > 45 && p[2] < 115) ++red;
            if (near(p, shell::LEVEL_BACK, 2) || near(p, shell::LEVEL_GREEN, 2)) ++bar_pixels;
            if (near(p, shell::STATUS_TEXT, 2)) ++rate_text;
        }
    AudioCell out;
    out.no_audio = red > 20;
    out.rate = bar_pixels > 100 || rate_text > 10;
    return out;
}

}  // namespace quill::test_support
