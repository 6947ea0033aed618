// Note lengths of a LEN value, in steps (sixteenth notes); index 21 is
// infinite (the note lasts until the next trig or note-off).
#pragma once

#include <array>
#include <limits>

namespace quill {

inline constexpr std::array<double, 22> NOTE_LENGTHS{
    0.125, 0.1875, 0.25, 0.375, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0,
    6.0,   8.0,    12.0, 16.0,  24.0, 32.0, 48.0, 64.0, 96.0, 128.0,
    std::numeric_limits<double>::infinity(),
};

// Retrigs per 16 steps, by the retrig RATE value 0..16.
inline constexpr std::array<double, 17> RETRIG_RATES{
    1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 20, 24, 32, 40, 48, 64, 80,
};

}  // namespace quill
