// Pieces of the SETUP screen that tests check on their own.
#pragma once

#include <chrono>
#include <cstdint>

#include "ui/screens/draw.hpp"

namespace quill {

struct App;

// The TRACK SWAP bar's width in pixels (0..94): 0 unless exactly two trig keys
// are held and the hold has an instant; full after 1.2 s.
int swap_bar_width(const App& app, std::chrono::steady_clock::time_point now);

// Where a MODULATION depth knob of centre (cx, cy) points: -64 at -135 degrees,
// 63 at about +135, radius 5.
ScreenPoint knob_pointer_end(int cx, int cy, std::int16_t depth);

}  // namespace quill
