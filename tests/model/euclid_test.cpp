// Tables below name only the fields that matter to each case.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include <string>

#include "model/euclid.hpp"

namespace quill {
namespace {

std::string text(const std::vector<bool>& flags) {
    std::string s;
    for (bool f : flags) s += f ? 'x' : '.';
    return s;
}

TEST(Euclid, HitsSpreadEvenly) {
    EXPECT_EQ(text(euclid_hits(16, 4)), "x...x...x...x...");
    EXPECT_EQ(text(euclid_hits(8, 3)), "x..x..x.");
    EXPECT_EQ(text(euclid_hits(16, 5)), "x...x..x..x..x..");
    EXPECT_EQ(text(euclid_hits(5, 0)), ".....");
    EXPECT_EQ(text(euclid_hits(5, 5)), "xxxxx");
}

TEST(Euclid, GeneratorCombinationsAndRotations) {
    struct Case {
        Euclid g;
        std::uint64_t n;
        const char* expected;
    };
    const Case cases[] = {
        {{.pl1 = 3, .ro1 = 1}, 8, ".x..x..x"},
        {{.pl1 = 4, .pl2 = 2, .ro2 = 1}, 16, "xx..x...xx..x..."},
        {{.pl1 = 4, .pl2 = 2, .op = 3}, 16, "....x.......x..."},
        {{.pl1 = 5, .pl2 = 3, .tro = -1, .op = 1}, 16, "...x.xx..xx.x..."},
        {{.pl1 = 4, .pl2 = 2, .op = 2}, 16, "x.......x......."},
        {{.pl1 = 4, .pl2 = 2, .ro2 = 1, .op = 7}, 16, "xx..x...xx..x..."},  // like OR
        {{.pl1 = 20}, 16, "xxxxxxxxxxxxxxxx"},                              // pl1 acts as n
        {{.pl1 = 4, .ro1 = -1}, 16, "...x...x...x...x"},                    // step 0 wraps
        {{.pl1 = 4, .ro1 = 16}, 16, "x...x...x...x..."},                    // rotation of n
        {{.pl1 = 3, .tro = -128}, 8, "x..x..x."},
        {{.pl1 = 1}, 0, "x"},
        {{.pl1 = 0, .pl2 = 1}, 0, "x"},
        {{.pl1 = 0, .pl2 = 0}, 0, "."},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.g.pattern(c.n)), c.expected) << c.expected;
}

TEST(Euclid, StepsFollowTheGeneratorOnlyWhenOn) {
    std::vector<Trig> steps(20);
    steps[1].on = true;  // not a hit: silenced while on
    steps[4].lock_trig = true;  // a hit: plays as a note trig with its locks
    steps[4].set_lock(9, 3);
    steps[4].micro = -2;
    steps[4].preset = 6;
    steps[18].on = true;  // beyond the length: never on
    steps[19].lock_trig = true;

    Euclid g{.pl1 = 4};
    EXPECT_EQ(euclid_steps(g, steps, 16), steps);  // off: unchanged

    g.on = true;
    const auto out = euclid_steps(g, steps, 16);
    ASSERT_EQ(out.size(), 20u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(out[i].on, i % 4 == 0) << i;
    EXPECT_FALSE(out[1].on);
    EXPECT_FALSE(out[4].lock_trig);
    EXPECT_EQ(out[4].locks, steps[4].locks);
    EXPECT_EQ(out[4].micro, -2);
    EXPECT_EQ(out[4].preset, 6);
    EXPECT_FALSE(out[18].on);
    EXPECT_TRUE(out[19].lock_trig);  // off-hit steps keep their own lock-trig flag
}

}  // namespace
}  // namespace quill
