// The knob routes of the screens other than the main screen, shared by the
// files of the knob handlers.
#pragma once

#include <cstdint>

#include "ui/app/app.hpp"

namespace quill::knob_routes {

// Whether any trig key is held.
bool any_trig_key_held(const App& app);
// The active track's level moved by e within 0..127.
void track_level(App& app, std::int32_t e);
// The take's trim view (raw detents); the dirty flag is not touched.
void trim_knob(App& app, std::uint8_t knob, std::int32_t s);
// A data knob (0-7) and LEVEL on a screen other than the main screen.
void screen_data_knob(App& app, std::uint8_t knob, std::int32_t s, std::int32_t e, bool func);
void screen_level_knob(App& app, std::int32_t s, std::int32_t e);

}  // namespace quill::knob_routes
