// Composers of the screens not drawn yet: each leaves the screen dark until
// the work on its screen fills it in.
#include "ui/screens/compose.hpp"

namespace quill {

// The RECORDER screen.
void draw_recorder_screen(const App&, const ScreenClock&, OledBuffer&) {}
// The take's trim screen.
void draw_trim_screen(const App&, const ScreenClock&, OledBuffer&) {}
// Name entry.
void draw_naming_screen(const App&, const ScreenClock&, OledBuffer&) {}
// ASSIGN.
void draw_assign_screen(const App&, const ScreenClock&, OledBuffer&) {}
// SEND FX.
void draw_send_fx_screen(const App&, const ScreenClock&, OledBuffer&) {}
// MIXER.
void draw_mixer_screen(const App&, const ScreenClock&, OledBuffer&) {}
// KEYBOARD SETUP.
void draw_kb_setup_screen(const App&, const ScreenClock&, OledBuffer&) {}
// The PRESET/KIT menu.
void draw_preset_kit_screen(const App&, const ScreenClock&, OledBuffer&) {}
// The preset and kit library.
void draw_library_screen(const App&, const ScreenClock&, OledBuffer&) {}
// PRESET TAGS.
void draw_tags_screen(const App&, const ScreenClock&, OledBuffer&) {}
// The MACHINE list.
void draw_machine_screen(const App&, const ScreenClock&, OledBuffer&) {}
// QUANTIZE.
void draw_quantize_screen(const App&, const ScreenClock&, OledBuffer&) {}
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
