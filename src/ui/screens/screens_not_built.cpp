// Composers of the screens not drawn yet: each leaves the screen dark until
// the work on its screen fills it in.
#include "ui/screens/compose.hpp"

namespace quill {

// The SEQUENCER (Euclid) screen.
void draw_sequencer_screen(const App&, const ScreenClock&, OledBuffer&) {}
// CHAIN.
void draw_chain_screen(const App&, const ScreenClock&, OledBuffer&) {}
// SONG EDIT.
void draw_song_edit_screen(const App&, const ScreenClock&, OledBuffer&) {}
// ALLOCATE SLICE.
void draw_allocate_screen(const App&, const ScreenClock&, OledBuffer&) {}
// The SLICE menu over the main screen.
void draw_slice_menu_screen(const App&, const ScreenClock&, OledBuffer&) {}
// CREATE SLICE GRID over the main screen.
void draw_slice_grid_screen(const App&, const ScreenClock&, OledBuffer&) {}
// The slice editor.
void draw_slice_edit_screen(const App&, const ScreenClock&, OledBuffer&) {}
// The samples browser.
void draw_samples_screen(const App&, const ScreenClock&, OledBuffer&) {}
// SETUP.
void draw_setup_screen(const App&, const ScreenClock&, OledBuffer&) {}
// SETTINGS.
void draw_settings_screen(const App&, const ScreenClock&, OledBuffer&) {}

}  // namespace quill
