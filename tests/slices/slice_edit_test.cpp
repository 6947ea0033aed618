/*
 * Checks the editing of a list of slices, each given as start, end and loop point, with the loop
 * kept within start to end - 1. Edits change the list in place: a start, end or loop is set, or a
 * slice is moved as a whole. With linking on, a neighbour that touches the edited slice follows
 * it, and both keep a length of at least one. Each case works on its own copy of one base list and
 * compares the entire result, so an unwanted change to another slice fails too.
 */
#include "slices/slice_edit.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quill {
namespace {

using Slices = std::vector<Slice>;

// Three touching slices and one apart.
const Slices BASE = {{0, 100, 50}, {100, 200, 150}, {200, 300, 299}, {400, 500, 400}};

TEST(SliceEdit, StartAndEndEdits) {
    struct Case {
        const char* what;
        void (*edit)(Slices&);
        Slices want;
    };
    // Limits come first, then the loops follow. A linked start of -20 stops at 1, one after the
    // previous start; the previous slice becomes 0 to 1, and its loop drops from 50 to 0. An end
    // set to 1000 stops at 299, since the next slice must keep one unit before 300. Linking needs
    // a shared boundary: slice 3 starts at 400 while slice 2 ends at 300, so it moves alone.
    const Case cases[] = {
        {"linked start moves the previous end and pulls its loop in",
         [](Slices& s) { set_slice_start(s, 1, 150, true); },
         {{0, 150, 50}, {150, 200, 150}, {200, 300, 299}, {400, 500, 400}}},
        {"linked start stops one after the previous start",
         [](Slices& s) { set_slice_start(s, 1, -20, true); },
         {{0, 1, 0}, {1, 200, 150}, {200, 300, 299}, {400, 500, 400}}},
        {"unlinked start moves alone, down to 0, and pushes the loop",
         [](Slices& s) { set_slice_start(s, 1, 180, false); },
         {{0, 100, 50}, {180, 200, 180}, {200, 300, 299}, {400, 500, 400}}},
        {"start stops one before the end",
         [](Slices& s) { set_slice_start(s, 0, 1000, false); },
         {{99, 100, 99}, {100, 200, 150}, {200, 300, 299}, {400, 500, 400}}},
        {"linked end moves the next start and pushes its loop",
         [](Slices& s) { set_slice_end(s, 1, 250, true, 500); },
         {{0, 100, 50}, {100, 250, 150}, {250, 300, 299}, {400, 500, 400}}},
        {"linked end stops one before the next end",
         [](Slices& s) { set_slice_end(s, 1, 1000, true, 500); },
         {{0, 100, 50}, {100, 299, 150}, {299, 300, 299}, {400, 500, 400}}},
        {"an end at or below the start becomes start + 1, pulling the loop",
         [](Slices& s) { set_slice_end(s, 1, 100, false, 500); },
         {{0, 100, 50}, {100, 101, 100}, {200, 300, 299}, {400, 500, 400}}},
        {"unlinked end stops at the upper bound",
         [](Slices& s) { set_slice_end(s, 3, 9000, false, 600); },
         {{0, 100, 50}, {100, 200, 150}, {200, 300, 299}, {400, 600, 400}}},
        {"a slice apart is not linked",
         [](Slices& s) { set_slice_start(s, 3, 350, true); },
         {{0, 100, 50}, {100, 200, 150}, {200, 300, 299}, {350, 500, 400}}},
        {"loop limited to start..end - 1",
         [](Slices& s) { set_slice_loop(s, 1, 500); set_slice_loop(s, 0, -3); },
         {{0, 100, 0}, {100, 200, 199}, {200, 300, 299}, {400, 500, 400}}},
        {"an index past the end changes nothing",
         [](Slices& s) { set_slice_start(s, 9, 1, true); set_slice_end(s, 9, 1, true, 9); move_slice(s, 9, 1, true, 9); },
         BASE},
    };
    for (const auto& c : cases) {
        Slices s = BASE;
        c.edit(s);
        EXPECT_EQ(s, c.want) << c.what;
    }
}

TEST(SliceEdit, MoveKeepsTheLengthWithinTheLimits) {
    struct Case { std::size_t i; std::int64_t amount; bool linked; Slices want; };
    // The amount is cut to what fits and then applied to start, end and loop alike. For -500
    // linked, the start can only go from 100 to 1, so all three move by -99: 1, 101, 51. For +500
    // the end stops at 299, giving +99. Unlinked moves may leave gaps or overlap a neighbour.
    const Case cases[] = {
        {1, 30, true, {{0, 130, 50}, {130, 230, 180}, {230, 300, 299}, {400, 500, 400}}},
        {1, 30, false, {{0, 100, 50}, {130, 230, 180}, {200, 300, 299}, {400, 500, 400}}},
        // Linked: limited to previous start + 1 and next end - 1.
        {1, -500, true, {{0, 1, 0}, {1, 101, 51}, {101, 300, 299}, {400, 500, 400}}},
        {1, 500, true, {{0, 199, 50}, {199, 299, 249}, {299, 300, 299}, {400, 500, 400}}},
        // Unlinked: 0 and the upper bound.
        {3, -1000, false, {{0, 100, 50}, {100, 200, 150}, {200, 300, 299}, {0, 100, 0}}},
        {3, 1000, false, {{0, 100, 50}, {100, 200, 150}, {200, 300, 299}, {450, 550, 450}}},
    };
    for (const auto& c : cases) {
        Slices s = BASE;
        // 550 is the upper bound for the end: slice 3 can move by only 50 before its end reaches
        // it.
        move_slice(s, c.i, c.amount, c.linked, 550);
        EXPECT_EQ(s, c.want) << c.i << " " << c.amount << " " << c.linked;
    }
}

}  // namespace
}  // namespace quill
