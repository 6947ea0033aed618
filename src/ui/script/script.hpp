// Scripted runs: the script of --do items and the screenshot that ends a
// --screenshot run (App::run_script, script.cpp), and the command-line set-up
// of the panel (App::apply_panel_options, panel_options.cpp).
#pragma once

#include <cstdint>
#include <vector>

namespace quill {

// Frames drawn after the script before the capture is asked for, and frames
// waited for the picture before the run ends without it.
inline constexpr std::uint32_t SCREENSHOT_QUIET_FRAMES = 12;
inline constexpr std::uint32_t SCREENSHOT_TIMEOUT_FRAMES = 600;

// The synthetic recording of the trim screen: n samples of four decaying
// bursts, and the right channel from them (× 0.5 for the first half, × 0.8 for
// the rest).
std::vector<float> demo_recording_left(std::uint32_t n);
std::vector<float> demo_recording_right(const std::vector<float>& left, std::uint32_t n);

}  // namespace quill
