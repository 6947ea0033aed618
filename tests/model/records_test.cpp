// Tables below name only the fields that matter to each case.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/project.hpp"
#include "params/fx_defs.hpp"
#include "params/param_defs.hpp"

namespace quill {
namespace {

TEST(Records, TrackCreateHoldsTheDefaults) {
    const Track t = Track::create("KICK", Machine::Grid);
    EXPECT_EQ(t.name, "KICK");
    EXPECT_EQ(t.machine, Machine::Grid);
    ASSERT_EQ(t.values.size(), PARAM_COUNT);
    // The list is indexed by parameter id, so entry and table row must agree one for one.
    for (std::size_t id = 0; id < PARAM_COUNT; ++id) EXPECT_EQ(t.values[id], PARAM_DEFS[id].def) << id;
    EXPECT_EQ(t.level, 100);
    EXPECT_FALSE(t.muted);
    ASSERT_EQ(t.steps.size(), STEP_COUNT);
    for (const Trig& s : t.steps) EXPECT_TRUE(s.is_empty());
    EXPECT_TRUE(t.slices.empty());
}

// The names count from 1, so index 9 is "T10".
TEST(Records, DefaultTracksAreNumberedOneshots) {
    const auto tracks = default_tracks(16);
    ASSERT_EQ(tracks.size(), 16u);
    EXPECT_EQ(tracks[0].name, "T1");
    EXPECT_EQ(tracks[9].name, "T10");
    EXPECT_EQ(tracks[15].name, "T16");
    for (const Track& t : tracks) EXPECT_EQ(t.machine, Machine::Oneshot);
}

TEST(Records, DefaultPatternAndSmallRecords) {
    const Pattern p;
    EXPECT_EQ(p.tracks, default_tracks(16));
    EXPECT_EQ(p.length, 16u);
    const auto fx = default_fx();
    // The pattern keeps its effects in a vector, so the defaults are copied into one to compare
    // them.
    EXPECT_EQ(p.fx, std::vector<std::int16_t>(fx.begin(), fx.end()));
    EXPECT_EQ(p.kb, KbSetup{});
    EXPECT_EQ(p.quant, Quant{});
    EXPECT_TRUE(p.name.empty());
    // Optional fields are tested for presence, not value: one that held 0 would fail here.
    EXPECT_FALSE(p.kit_slot || p.bpm || p.swing);

    for (const Euclid& e : p.euc) {
        EXPECT_FALSE(e.on);
        EXPECT_EQ(e.pl1, 4);
        EXPECT_EQ(e.pl2, 0);
        EXPECT_EQ(e.op, 0);
    }
    EXPECT_FALSE(p.setup.per_track);
    EXPECT_EQ(p.setup.speed, 4);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(p.setup.tlen[i], 16);
        EXPECT_EQ(p.setup.tspeed[i], 4);
    }
    EXPECT_EQ(p.setup.change, 0);
    EXPECT_EQ(p.setup.reset, 16);

    const Metronome m;
    // The outer parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the macro's arguments at the commas.
    EXPECT_EQ((std::tuple{m.on, m.vol, m.sig_n, m.sig_d, m.preroll}), (std::tuple{false, 80, 4, 4, 0}));

    const auto songs = default_songs();
    ASSERT_EQ(songs.size(), SONG_COUNT);
    for (const Song& s : songs) {
        EXPECT_TRUE(s.end_loop);
        EXPECT_TRUE(s.name.empty() && s.rows.empty() && !s.bpm);
    }
}

// A default-built project already has tracks and songs, but its pattern list and pool stay empty
// until normalize() fills them, so code must not index them before that.
TEST(Records, UnnormalisedProjectHasNoStoredPatterns) {
    const Project p;
    EXPECT_EQ(p.version, 3u);
    EXPECT_EQ(p.bpm, 120.0f);
    EXPECT_EQ(p.swing, 50);
    EXPECT_EQ(p.master, 100);
    EXPECT_EQ(p.tracks.size(), 16u);
    EXPECT_TRUE(p.patterns.empty());
    EXPECT_TRUE(p.pool.empty());
    EXPECT_TRUE(p.samples.empty());
    EXPECT_EQ(p.songs.size(), 16u);
    EXPECT_FALSE(p.ptn_tempo || p.protected_ || p.pbpm || p.pswing || p.kit_slot);
}

// Comparison follows the float rules throughout, so a project with a NaN tempo always looks
// different from its copy, and one with -0 looks the same as one with 0.
TEST(Equality, FloatsCompareAsIeeeNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Project a;
    a.bpm = nan;
    const Project copy = a;
    EXPECT_FALSE(copy == a);  // NaN is unequal even to itself

    Project neg, pos;
    neg.bpm = -0.0f;
    pos.bpm = 0.0f;
    EXPECT_TRUE(neg == pos);

    // Optional floats: both absent equal, present NaN unequal, absent vs 0 unequal.
    Pattern p, q;
    EXPECT_EQ(p, q);
    // A present 0 differs from an absent tempo, although both might be read as no tempo.
    p.bpm = 0.0f;
    EXPECT_NE(p, q);
    q.bpm = -0.0f;
    EXPECT_EQ(p, q);
    p.bpm = nan;
    q.bpm = nan;
    EXPECT_NE(p, q);

    // The rule also holds for a float nested in a row inside a list.
    Song s, t;
    s.rows.push_back(Row{.bpm = nan});
    t.rows.push_back(Row{.bpm = nan});
    EXPECT_NE(s, t);
}

TEST(Equality, ListsCompareByLengthAndElement) {
    Track a = Track::create("A", Machine::Oneshot);
    Track b = a;
    EXPECT_EQ(a, b);
    // The extra entry is only a 0, but the longer list already makes the tracks unequal.
    b.values.push_back(0);
    EXPECT_NE(a, b);
    b = a;
    // The change is made in the last step, so a comparison that stopped early would miss it.
    b.steps[127].locks.push_back({7, 1});
    EXPECT_NE(a, b);
    a.steps[127].locks.push_back({7, 1});
    EXPECT_EQ(a, b);
    a.steps[127].locks.push_back({8, 1});
    EXPECT_NE(a, b);
}

TEST(Copy, IsDeepAndSharesNothing) {
    Project a;
    // Nine locks push the list out of its inline storage, so the copy has to duplicate the heap
    // block and not just the pointer to it.
    for (int i = 0; i < 9; ++i) a.tracks[0].steps[0].locks.push_back({static_cast<std::uint8_t>(i), 5});
    a.samples.push_back(SampleRef{"k", "factory:drums/k"});
    Project b = a;
    ASSERT_EQ(a, b);
    b.tracks[0].steps[0].locks[8].value = 6;  // beyond the inline part of the lock list
    // Lock 0 is changed as well as lock 8, so the start and the end of the list are both shown to
    // be separate.
    b.tracks[0].steps[0].locks[0].value = 6;
    b.samples[0]->path = "x";
    b.tracks[1].name = "Z";
    EXPECT_EQ(a.tracks[0].steps[0].locks[8].value, 5);
    EXPECT_EQ(a.tracks[0].steps[0].locks[0].value, 5);
    EXPECT_EQ(a.samples[0]->path, "factory:drums/k");
    EXPECT_EQ(a.tracks[1].name, "T2");
}

// A step holds at most one lock for an id when they are set through set_lock(). Setting id 10
// again changes its value and keeps its place, so the order is that of first setting: 10, 200, 3.
TEST(Trig, EmptyTrigAndLocks) {
    Trig t;
    EXPECT_TRUE(t.is_empty());
    EXPECT_EQ(t, Trig{});

    t.set_lock(10, 1);
    t.set_lock(200, 2);  // ids beyond the table are kept in the data
    t.set_lock(3, 3);
    t.set_lock(10, 4);   // present: changed in place
    ASSERT_EQ(t.locks.size(), 3u);
    EXPECT_EQ(t.locks[0], (Lock{10, 4}));
    EXPECT_EQ(t.locks[1], (Lock{200, 2}));
    EXPECT_EQ(t.locks[2], (Lock{3, 3}));
    EXPECT_EQ(t.lock(200), std::optional<std::int16_t>{2});
    EXPECT_EQ(t.lock(11), std::nullopt);
    EXPECT_FALSE(t.is_empty());

    // The plus sign turns each lambda into a plain function pointer; without it every lambda would
    // have its own type and the list could not be formed. Preset 0 counts as content because the
    // field is optional and 0 is a real slot.
    for (auto change : {+[](Trig& x) { x.on = true; }, +[](Trig& x) { x.lock_trig = true; },
                        +[](Trig& x) { x.micro = -1; }, +[](Trig& x) { x.preset = 0; }}) {
        Trig x;
        change(x);
        EXPECT_FALSE(x.is_empty());
    }
}

TEST(SmallVec, GrowsPastInlineAndMovesAndCopies) {
    LockList l;
    for (int i = 0; i < 20; ++i) l.push_back({static_cast<std::uint8_t>(i), static_cast<std::int16_t>(i * 2)});
    ASSERT_EQ(l.size(), 20u);
    // The locks now live in an allocated block, so the copies, moves and erasure that follow all
    // work on heap storage.
    EXPECT_TRUE(l.on_heap());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(l[i].value, i * 2);

    LockList c = l;
    EXPECT_EQ(c, l);
    LockList m = std::move(c);
    EXPECT_EQ(m, l);
    EXPECT_TRUE(c.empty());  // NOLINT: moved-from is empty by contract
    // Erasing the first lock moves the rest down by one, so the lock with id 1 is now at index 0.
    m.erase(m.begin());
    EXPECT_EQ(m.size(), 19u);
    EXPECT_EQ(m[0].id, 1);
    l = m;
    EXPECT_EQ(l, m);
    // An assignment that freed its old block before copying would read released memory here.
    l = l;  // self-assignment keeps the content
    EXPECT_EQ(l, m);

    LockList small{{1, 1}};
    // A single lock fits the inline storage, so there is no block to hand over and the element
    // itself has to be moved.
    LockList small2 = std::move(small);
    EXPECT_FALSE(small2.on_heap());
    EXPECT_EQ(small2.size(), 1u);
}

}  // namespace
}  // namespace quill
