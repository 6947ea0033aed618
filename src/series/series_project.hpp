// The tutorial example projects: the project as it stands at the end of each
// episode of the beginner series, built in code from the demo project.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "model/project.hpp"

namespace quill {

// The episode titles; element n - 1 is episode n.
inline constexpr std::array<std::string_view, 8> TUTORIAL_TITLES{
    "Intro to Concepts",  "Your first beat",  "Choose and shape sounds", "Bass and chords",
    "Make it move",       "Space and mix",    "More patterns",           "Make the song",
};

// The project at the end of episode `stage`. Stage 0 and 1 give exactly the demo
// project; each later stage applies its episode's changes on top of the one
// before and normalises the result; stages above 8 give stage 8.
// Thread: UI
Project build_series_project(std::uint8_t stage);

// The snare fill: SNARE (the second track) plays steps 30, 31 and 32 with the
// trig condition LST (so in a song only the last play of a row has it). Tracks or
// steps the list does not have are skipped.
void add_snare_fill(std::span<Track> tracks);

}  // namespace quill
