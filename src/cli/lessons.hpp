// Factory-library samples that --lesson puts on a track, as paths inside the library
// (without the ".wav" ending); they are stored behind the prefix "factory:".
#pragma once

#include <string_view>

namespace quill {

// A bass-drum hit among the library's drum samples (track 1).
inline constexpr std::string_view LESSON_KICK = "drums/kicks/round-kick";
// A chord among the library's tonal samples (track 11).
inline constexpr std::string_view LESSON_CHORD = "tonal/chords/minor-chord";

}  // namespace quill
