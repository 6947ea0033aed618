// The Euclidean trig generator: two pulse generators spread evenly over a track's
// steps, combined by a logical operator and rotated.
#pragma once

#include <cstdint>
#include <vector>

#include "model/pattern_setup.hpp"
#include "model/trig.hpp"

namespace quill {

// n flags; flag i is set when (i * p) mod n < p. n must not be 0; callers pass p <= n.
std::vector<bool> euclid_hits(std::uint64_t n, std::uint64_t p);

// The trigs a track plays: with the generator off a copy of `steps`; with it on,
// each step under a hit plays as a note trig (on, not a lock trig) and every other
// step is off, all keeping their locks, micro timing and preset. n is the track's
// length.
std::vector<Trig> euclid_steps(const Euclid& generator, const std::vector<Trig>& steps, std::uint64_t n);

}  // namespace quill
