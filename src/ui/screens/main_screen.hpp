// The pieces of the main screen, drawn in order by draw_main_screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "oled/oled_buffer.hpp"

namespace quill {

struct App;
struct Project;
struct Track;

// What every piece of one main-screen frame reads the same way.
struct MainFrame {
    const App& app;
    const Track& track;  // the active track of the working pattern
    int phase;           // blink phase: 0 shows blinking elements, 1 hides them
    bool page_held;      // the key of the active parameter page is held
};

// The pattern id of the header, or the pattern cued by the user in phase 0.
void draw_pattern_id(const MainFrame& f, OledBuffer& buf);

// The title the header shows after the pattern id on screens other than
// PAGE SETUP: the project's name when nothing else is due.
std::string_view main_title_name(const App& app) noexcept;

// The tempo the header's box shows: the song's, the row's or the pattern's
// tempo, times the nudge, in single precision.
float main_box_tempo(const App& app) noexcept;

// The picture of SRC page 2 of a sample track or of the AMP page, unless the
// page's key is held; true when one was drawn.
bool draw_page_picture(const MainFrame& f, OledBuffer& buf);

// The eight knob cells of the active page; the top row leaves its values to
// the page picture when there is one.
void draw_knob_grid(const MainFrame& f, bool picture, OledBuffer& buf);

// PAGE SETUP's lengths, speeds and mode line.
void draw_page_setup_body(const App& app, OledBuffer& buf);

// The MICRO TIMING pop-up and the PRESET POOL pop-up or preset bar.
void draw_micro_popup(const MainFrame& f, OledBuffer& buf);
void draw_preset_pool(const MainFrame& f, OledBuffer& buf);

}  // namespace quill
