// Handlers that the App core calls but that belong to later parts of the user
// interface: the controller's key and knob routes, live recording, scripted
// runs, the command-line set-up of the panel, and YES and NO of the naming
// screen's library and SETTINGS targets. Each does nothing yet. Whoever builds one
// removes it from this file and defines it in its own library (the library
// then depends on quill_app, and quill_app on it).
#include "ui/app/app.hpp"

namespace quill {

// The key dispatcher: routes a first press by key, screen, FUNC and modes.
void App::dispatch_key(PanelKind, std::uint8_t) {}

// What the last release of a key does.
void App::key_up_routes(PanelKind, std::uint8_t) {}

// A knob turn: acceleration, the dirty flag and the route of the screen.
void App::knob_routes(std::uint8_t, std::int32_t) {}

// A note received in LIVE RECORDING becomes a trig of the playing pattern.
void App::live_record_trig(std::uint64_t, bool, std::uint8_t) {}

// The command-line script and the screenshot of the frame.
void App::run_script() {}

// The command-line options that set up the panel.
void App::apply_panel_options(const CliOptions&) {}

// YES and NO on the naming screen for the library's and the SETTINGS menu's
// targets.
void App::confirm_name() {}
void App::leave_library_naming() {}
void App::rename_from_settings() {}
void App::leave_naming() {}

}  // namespace quill
