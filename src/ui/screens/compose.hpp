// The device screen's composers: one picture of 128 x 64 pixels a frame, drawn
// from the App's state for the current Screen. Composers only read the App;
// the frame's clock readings come in as a ScreenClock so that the same state
// and clock always give the same picture.
#pragma once

#include <chrono>
#include <cstdint>

#include "oled/oled_buffer.hpp"

namespace quill {

struct App;

// What a frame's composers know of the time.
struct ScreenClock {
    // The blink clock in milliseconds: App.blink_time when set, else the wall
    // clock (milliseconds since 1970) read once for the frame.
    std::uint64_t blink_ms = 0;
    // The App's monotonic clock, read once for the frame (TRACK SWAP's hold).
    std::chrono::steady_clock::time_point now{};
};

// The frame's readings: reads the App's clock at most once.
ScreenClock screen_clock(const App& app);

// A fresh picture of the current screen: the composer of App.screen (values
// above the last screen draw the main screen).
OledBuffer compose_oled(const App& app, const ScreenClock& clock);

// The RECORDER's peak hold, the one state a screen keeps: on Screen Sampling
// with an audio output open, each input's held level follows a louder level
// at once and the current one after more than a second (App::now).
void hold_input_peaks(App& app);

// ---- The composers, one per screen or family, each drawing into a cleared
// buffer.

// MAIN, PAGE SETUP (Screen::Length) and the screens drawn over the main screen.
void draw_main_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
// The sample-slot pop-up over the main screen while a SAMP change waits for YES.
void draw_sample_slot_popup(const App& app, OledBuffer& buf);
void draw_tempo_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_recorder_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_trim_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_naming_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_assign_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_send_fx_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_mixer_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_kb_setup_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_preset_kit_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_library_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_tags_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_machine_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_quantize_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_sequencer_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_chain_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_song_edit_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_allocate_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_slice_menu_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_slice_grid_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_slice_edit_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_samples_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_setup_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);
void draw_settings_screen(const App& app, const ScreenClock& clock, OledBuffer& buf);

}  // namespace quill
