// The painted instrument in the central area of the window: case, screws,
// printed labels, the screen's bezel and the device screen, ten knobs and 41
// keys with their LEDs, the page LEDs and the trig keys' overlays. Writes
// App::panel_rect and App::status_anchor_x; changes nothing else but what the
// widgets' mouse input does.
// Thread: UI
#pragma once

#include "ui/app/app.hpp"
#include "ui/toolkit/ui.hpp"

namespace quill::panel {

void device_panel(App& app, toolkit::Ui& ui, const toolkit::Rect& central_area);

}  // namespace quill::panel
