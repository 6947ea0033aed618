// PAGE SETUP (Screen::Length): length and speed of the pattern or of the
// active track, the per-track CHANGE and RESET, and the mode line. The header
// and the track column are the main screen's.
#include <algorithm>

#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "params/scales.hpp"
#include "ui/app/app.hpp"
#include "ui/screens/draw.hpp"
#include "ui/screens/main_screen.hpp"

namespace quill {

// Labels the layout gives no width of are never cut.
void draw_page_setup_body(const App& app, OledBuffer& buf) {
    const Setup& setup = app.project.setup;
    const std::size_t t = app.active_track();
    const std::uint64_t raw_length = setup.per_track ? setup.tlen[t] : app.project.length;
    const std::uint64_t length = std::clamp<std::uint64_t>(raw_length, 1, 128);
    const std::size_t speed = std::min<std::size_t>(setup.per_track ? setup.tspeed[t] : setup.speed, 6);

    Oled::text_centered(buf, 31, 17, FONT_MEDIUM, ShortText("{}", length), 25, 1);
    Oled::text_centered(buf, 31, 32, FONT_SMALL, "LEN", 25, 1);
    Oled::text_centered(buf, 58, 19, FONT_TALL, TRACK_SPEEDS[speed].label, 25, 1);
    Oled::text_centered(buf, 58, 32, FONT_SMALL, "SPEED", OLED_WIDTH, 1);

    if (setup.per_track) {
        const ShortText change = setup.change == 0 ? ShortText("OFF") : ShortText("{}", setup.change);
        const ShortText reset = setup.reset == 0 ? ShortText("INF") : ShortText("{}", setup.reset);
        Oled::text_centered(buf, 85, 19, FONT_TALL, change, 25, 1);
        Oled::text_centered(buf, 85, 32, FONT_SMALL, "CHANGE", OLED_WIDTH, 1);
        Oled::text_centered(buf, 112, 19, FONT_TALL, reset, 25, 1);
        Oled::text_centered(buf, 112, 32, FONT_SMALL, "RESET", OLED_WIDTH, 1);
        Oled::text_centered(buf, 44, 44, FONT_SMALL, ShortText("TRACK {}", t + 1), 52, 1);
        Oled::text_centered(buf, 98, 44, FONT_SMALL, "PATTERN", 52, 1);
        Oled::fill_rect(buf, 18, 51, 52, 1, 1);
        Oled::fill_rect(buf, 72, 51, 54, 1, 1);
        Oled::text_centered(buf, 72, 56, FONT_SMALL, "PER TRACK  FUNC+YES", 108, 1);
    } else {
        Oled::text_centered(buf, 85, 17, FONT_MEDIUM, ShortText("{}", (length + 15) / 16), 25, 1);
        Oled::text_centered(buf, 85, 32, FONT_SMALL, "PAGES", OLED_WIDTH, 1);
        Oled::text_centered(buf, 72, 56, FONT_SMALL, "PER PATTERN  FUNC+YES", 108, 1);
    }
}

}  // namespace quill
