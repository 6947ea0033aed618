/*
 * Turns two pulse counts into the on and off flags of a track's steps. Each count is clamped to
 * the length, spread by euclid_hits and rotated; the two rings are then combined flag by flag and
 * the result is rotated once more. euclid_steps lays those flags over a copy of the trigs, so its
 * input stays unchanged.
 */
#include "model/euclid.hpp"

#include <algorithm>

#include "util/num.hpp"

namespace quill {
namespace {

// R[i] = L[(i - r) mod m]: a hit at step j moves to step j + r, wrapping.
std::vector<bool> rotated(const std::vector<bool>& l, std::int8_t r) {
    const auto m = static_cast<std::int64_t>(l.size());
    std::vector<bool> out(l.size());
    // The signed type lets i - r go below zero before wrapping: with m = 8 and r = 3, i = 1 gives
    // -2 and reads flag 6.
    for (std::int64_t i = 0; i < m; ++i) out[static_cast<std::size_t>(i)] = l[static_cast<std::size_t>(euclid_mod<std::int64_t>(i - r, m))];
    return out;
}

bool combine(std::uint8_t op, bool a, bool b) {
    switch (static_cast<EuclidOp>(op)) {
        case EuclidOp::Xor: return a != b;
        case EuclidOp::And: return a && b;
        case EuclidOp::Sub: return a && !b;
        // Or, and also any operator number without a case above.
        default: return a || b;
    }
}

}  // namespace

std::vector<bool> euclid_hits(std::uint64_t n, std::uint64_t p) {
    std::vector<bool> out(n);
    if (n == 0) return out;
    // With n = 8 and p = 3 the remainders are 0, 3, 6, 1, 4, 7, 2, 5, so the hits fall on 0, 3 and
    // 6.
    for (std::uint64_t i = 0; i < n; ++i) out[i] = (i * p) % n < p;
    return out;
}

std::vector<bool> Euclid::pattern(std::uint64_t n) const {
    // A length of 0 becomes 1, which keeps the modulus in rotated() above zero.
    const std::uint64_t m = std::max<std::uint64_t>(n, 1);
    const auto a = rotated(euclid_hits(m, std::min<std::uint64_t>(pl1, m)), ro1);
    const auto b = rotated(euclid_hits(m, std::min<std::uint64_t>(pl2, m)), ro2);
    std::vector<bool> c(m);
    for (std::uint64_t i = 0; i < m; ++i) c[i] = combine(op, a[i], b[i]);
    return rotated(c, tro);
}

std::vector<Trig> euclid_steps(const Euclid& generator, const std::vector<Trig>& steps, std::uint64_t n) {
    std::vector<Trig> out = steps;
    if (!generator.on) return out;
    const auto hits = generator.pattern(n);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i < hits.size() && hits[i]) {
            out[i].on = true;
            out[i].lock_trig = false;
        } else {
            out[i].on = false;
        }
    }
    return out;
}

}  // namespace quill
