// Handlers that the App core and the key dispatcher call but that belong to
// later parts of the user interface: the knob routes, what the keys hand on
// to (trig keys, menus, recording, patterns, chains, songs), live recording,
// scripted runs, the command-line set-up of the panel and the samples
// browser's listing. Each does nothing yet. Whoever builds one
// removes it from this file and defines it in its own library (the library
// then depends on quill_app, and quill_app on it).
#include "ui/app/app.hpp"

namespace quill {

// ---- keys the dispatcher hands on

// REC, PLAY or STOP as copy, clear or paste; true when a combination took it.
bool App::clipboard_key(PanelKind) { return false; }
// The keys of the lock-generator menu, the slice menu, the slice grid and the
// slice editor.
void App::lock_menu_key(PanelKind) {}
void App::slice_menu_key(PanelKind) {}
void App::slice_grid_key(PanelKind) {}
void App::slice_edit_key(PanelKind, bool) {}
// YES, NO and the arrows on SETUP.
void App::setup_key(PanelKind, bool) {}
// NO with TRK held: the values before a CONTROL ALL turn come back; true when
// there were any.
bool App::control_all_revert() { return false; }
// The keys of the samples browser (trig keys while it chooses a bank).
// YES, NO, the arrows and SETTINGS on the naming screen.


// ---- screens, patterns, chains and songs

// Knob handlers of the slices, SETUP and CONTROL ALL; the SETUP screen's
// trig toggles.
void App::slice_grid_knob(std::uint8_t, std::int32_t) {}
void App::slice_edit_knob(std::uint8_t, std::int32_t) {}
void App::setup_knob(std::uint8_t, std::int32_t) {}
void App::control_all_knob(std::uint8_t, std::int32_t) {}
void App::setup_trig_key(std::uint8_t) {}

// The command-line script and the screenshot of the frame.
void App::run_script() {}

// The command-line options that set up the panel.
void App::apply_panel_options(const CliOptions&) {}


}  // namespace quill
