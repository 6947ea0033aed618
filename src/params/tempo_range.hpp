// The range of every tempo the program keeps or takes (the project's and a
// pattern's, a song row's, a tapped one, one read from MIDI clock), in BPM,
// and of swing, in percent.
#pragma once

#include <cstdint>

namespace quill {

inline constexpr float MIN_TEMPO = 30.0f, MAX_TEMPO = 300.0f;
inline constexpr std::int16_t MIN_SWING = 50, MAX_SWING = 80;

}  // namespace quill
