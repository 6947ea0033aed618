// Handlers that the App core calls but that belong to later parts of the user
// interface: the controller's key and knob routes, live recording, scripted
// runs, the command-line set-up of the panel and the samples browser's
// listing. Each does nothing yet. Whoever builds one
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

// The knob's position for its value indicator.
std::optional<float> App::knob_fraction(std::uint8_t) const { return std::nullopt; }

// The command-line script and the screenshot of the frame.
void App::run_script() {}

// The command-line options that set up the panel.
void App::apply_panel_options(const CliOptions&) {}

// The listing of the samples browser's open folder.
void SamplesBrowser::refresh() {}

}  // namespace quill
