// SLICE locks handed out over a track's note trigs.
#pragma once

#include <cstdint>
#include <span>

#include "model/trig.hpp"

namespace quill {

// Gives each note trig (on, not a lock trig) of the first L steps (at most
// 128) a SLICE lock: 1, 2, .. N, 1, .. in order, or values from a 64-bit
// xorshift seeded with `seed` (its lowest bit set) when `random`. N is
// limited to 1..64. An existing SLICE lock changes its value. Returns the
// number of trigs locked.
std::uint64_t generate_slice_locks(std::span<Trig> steps, std::uint64_t length, bool random, std::uint64_t seed,
                                   std::int64_t n);

}  // namespace quill
