// The stored patterns shared between copies of a project: a copy costs
// pointers, a write copies the one pattern written, and no copy ever sees
// another's writes.
#include <gtest/gtest.h>

#include <string>

#include "model/project.hpp"

namespace quill {
namespace {

Pattern named(const std::string& name) {
    Pattern p;
    p.name = name;
    return p;
}

bool shares_all(const PatternList& a, const PatternList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a.shares(i, b)) return false;
    return true;
}

TEST(PatternList, ACopySharesEveryPatternAndAWriteCopiesOnlyThatOne) {
    Project p = Project::create();
    p.patterns.edit(3).tracks[2].steps[7].on = true;
    const Project copy = p;
    ASSERT_TRUE(shares_all(copy.patterns, p.patterns));

    p.patterns.edit(3).name = "FILL";
    p.patterns.edit(3).tracks[2].steps[7].micro = 5;  // written in place the second time
    p.patterns.set(9, named("NEW"));
    for (std::size_t i = 0; i < PATTERN_COUNT; ++i)
        EXPECT_EQ(p.patterns.shares(i, copy.patterns), i != 3 && i != 9) << i;
    EXPECT_EQ(copy.patterns[3].name, "");
    EXPECT_EQ(copy.patterns[3].tracks[2].steps[7].micro, 0);
    EXPECT_TRUE(copy.patterns[3].tracks[2].steps[7].on);
    EXPECT_EQ(copy.patterns[9], Pattern{});
    EXPECT_EQ(p.patterns[3].name, "FILL");
    EXPECT_EQ(p.patterns[9].name, "NEW");

    // A pattern held by one list only is written in place.
    const Pattern* before = &p.patterns[3];
    p.patterns.edit(3).length = 32;
    EXPECT_EQ(&p.patterns[3], before);
}

TEST(PatternList, EqualityComparesContents) {
    Project a = Project::create();
    Project b = Project::create();  // equal patterns, none shared
    EXPECT_EQ(a, b);
    b.patterns.edit(100).tracks[15].steps[127].micro = 1;
    EXPECT_NE(a, b);
    a.patterns.set(100, b.patterns[100]);
    EXPECT_EQ(a, b);
    const Project c = a;
    a.patterns.edit(0).bpm = 90.0f;
    EXPECT_NE(a, c);
    EXPECT_NE(a.patterns, PatternList{});
}

TEST(PatternList, ListOperationsMovePatternsNotCopies) {
    PatternList list(std::vector<Pattern>{named("A"), named("B"), named("C"), named("D")});
    const PatternList kept = list;
    list.rotate(0, 2, 3);  // C A B D
    list.swap(1, 3);       // C D B A
    std::string order;
    for (const Pattern& p : list) order += p.name;
    EXPECT_EQ(order, "CDBA");
    EXPECT_EQ(kept[0].name, "A");
    EXPECT_EQ(&list[0], &kept[2]);

    list.resize(6);
    EXPECT_EQ(list[5], Pattern{});
    list.edit(5).name = "F";  // the filled slots are written apart
    EXPECT_EQ(list[4], Pattern{});
    list.resize(2);
    list.push_back(named("E"));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.back().name, "E");
    EXPECT_EQ(list.front().name, "C");
}

// Normalising writes only the patterns that do not fit: a copy of the
// project keeps sharing the others.
TEST(PatternList, NormalisingCopiesOnlyPatternsThatChange) {
    Project p = Project::create();
    Pattern odd;
    odd.length = 0;
    odd.tracks.resize(3);
    p.patterns.set(4, odd);
    Pattern scale;
    scale.kb.scale = 200;
    p.patterns.set(5, scale);
    const Project copy = p;
    p.normalize();
    for (std::size_t i = 0; i < PATTERN_COUNT; ++i)
        EXPECT_EQ(p.patterns.shares(i, copy.patterns), i != 4 && i != 5) << i;
    EXPECT_EQ(p.patterns[4].length, 1u);
    EXPECT_EQ(p.patterns[4].tracks.size(), TRACK_COUNT);
    EXPECT_EQ(p.patterns[5].kb.scale, 35);
    EXPECT_EQ(copy.patterns[4].length, 0u);
}

}  // namespace
}  // namespace quill
