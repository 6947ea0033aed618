// The bookkeeping of the window's kept tile pictures: which key holds which
// slot, and which slot a new key takes once all are used.
#include <gtest/gtest.h>

#include <set>

#include "ui/toolkit_sdl/tile_cache.hpp"

namespace quill::toolkit::sdl {
namespace {

TEST(TileCache, FindsWhatItHoldsAndGivesTheLeastRecentlyUsedSlotAway) {
    TileCache cache(3);
    EXPECT_EQ(cache.find(10), -1);
    const std::uint32_t a = cache.insert(10), b = cache.insert(20), c = cache.insert(30);
    EXPECT_EQ((std::set<std::uint32_t>{a, b, c}).size(), 3u);
    EXPECT_EQ(cache.insert(20), b);  // held already: the same slot
    EXPECT_EQ(cache.find(10), static_cast<std::int64_t>(a));
    // Used in the order 10, 20, 30, 20, 10: 30 goes first, then 20.
    EXPECT_EQ(cache.insert(40), c);
    EXPECT_EQ(cache.find(30), -1);
    EXPECT_EQ(cache.insert(50), b);  // then 20
    EXPECT_EQ(cache.find(20), -1);
    EXPECT_EQ(cache.find(10), static_cast<std::int64_t>(a));
    EXPECT_EQ(cache.find(40), static_cast<std::int64_t>(c));
    EXPECT_EQ(cache.size(), 3u);

    cache.clear(2);
    EXPECT_EQ(cache.find(10), -1);
    EXPECT_EQ(cache.size(), 0u);
    cache.insert(1);
    cache.insert(2);
    cache.insert(3);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.find(1), -1);
    EXPECT_GE(cache.find(2), 0);
}

TEST(TileCache, ASingleSlotTakesEachNewKey) {
    TileCache cache(1);
    EXPECT_EQ(cache.insert(7), 0u);
    EXPECT_EQ(cache.insert(8), 0u);
    EXPECT_EQ(cache.find(7), -1);
    EXPECT_EQ(cache.find(8), 0);
}

}  // namespace
}  // namespace quill::toolkit::sdl
