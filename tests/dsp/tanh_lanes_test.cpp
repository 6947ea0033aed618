// tanh1, tanh4 and tanh8 give std::tanh's bits for every kind of float: a sweep
// through the whole range of bit patterns (both signs, subnormals,
// infinities, NaNs) and the edges of its branches, with and without
// flush-to-zero. (Every one of the 2^32 patterns was compared once when it
// was written.)
#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Wpsabi"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/flush_denormals.hpp"
#include "dsp/tanh_lanes.hpp"

namespace quill {
namespace {

// The patterns of the first group of eight in which tanh1, tanh4 or tanh8 differs
// from std::tanh, or none.
std::vector<std::uint32_t> mismatches(const std::vector<std::uint32_t>& patterns) {
    std::vector<std::uint32_t> bad;
    for (std::size_t i = 0; i + 8 <= patterns.size() && bad.empty(); i += 8) {
        Lanes8 x;
        for (std::size_t k = 0; k < 8; ++k) x[k] = std::bit_cast<float>(patterns[i + k]);
        const Lanes8 y = tanh8(x);
        const Lanes lo = tanh4(Lanes{x[0], x[1], x[2], x[3]}), hi = tanh4(Lanes{x[4], x[5], x[6], x[7]});
        for (std::size_t k = 0; k < 8; ++k) {
            const auto want = std::bit_cast<std::uint32_t>(std::tanh(x[k]));
            const auto four = std::bit_cast<std::uint32_t>(k < 4 ? lo[k] : hi[k - 4]);
            if (std::bit_cast<std::uint32_t>(y[k]) != want || four != want ||
                std::bit_cast<std::uint32_t>(tanh1(x[k])) != want)
                bad.push_back(patterns[i + k]);
        }
    }
    return bad;
}

TEST(TanhLanes, GivesTheLibrarysBits) {
    std::vector<std::uint32_t> patterns;
    // A prime stride through all patterns.
#ifdef QUILL_SANITIZED
    constexpr std::uint64_t STRIDE = 32771;
#else
    constexpr std::uint64_t STRIDE = 2053;
#endif
    for (std::uint64_t u = 0; u < (1ull << 32); u += STRIDE) patterns.push_back(std::uint32_t(u));
    // Every pattern around the thresholds of the branches: 2^-55, 2^-25,
    // ln2 / 2, 1.5 ln2, 1, 22, 27 ln2, the largest finite value, infinity.
    for (std::uint32_t edge : {0x24000000u, 0x33000000u, 0x3eb17218u, 0x3F851592u, 0x3f800000u, 0x41b00000u,
                               0x4195b844u, 0x7f7fffffu, 0x7f800000u, 0x00000001u, 0x00800000u})
        for (std::uint32_t sign : {0u, 0x80000000u})
            for (std::uint32_t d = 0; d < 4096; ++d) patterns.push_back(sign | (edge - 2048 + d));
    while (patterns.size() % 8) patterns.push_back(0x7fc00000u);  // NaN
    EXPECT_EQ(mismatches(patterns), std::vector<std::uint32_t>{});
    ScopedFlushDenormals ftz;
    EXPECT_EQ(mismatches(patterns), std::vector<std::uint32_t>{}) << "with flush-to-zero";
}

}  // namespace
}  // namespace quill
