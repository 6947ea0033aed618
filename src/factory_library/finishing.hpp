// The last steps every library sample goes through after its recipe: no DC,
// no silent tail, short fades at both ends and a set peak level.
#pragma once

#include "factory_library/library_sound.hpp"

namespace quill {

struct Finish {
    double peak_db;      // the loudest sample of either channel, in dBFS
    double fade_in_s;    // raised-cosine fade at the start
    double fade_out_s;   // raised-cosine fade at the end
};

// Anything below this level (relative to the peak) at the end is cut off.
inline constexpr double LIBRARY_TAIL_DB = -70.0;

// In place, in this order: a 2nd-order high-pass at 12 Hz takes out DC; the
// tail after the last sample above LIBRARY_TAIL_DB (relative to the peak) is
// cut; the fades are applied (each at most half the sound); the sound is
// scaled so that its peak is `peak_db`. Stereo sounds are treated as one: the
// same cut, fades and gain for both channels. A silent sound stays silent.
void finish_sound(LibrarySound& sound, const Finish& finish);

}  // namespace quill
