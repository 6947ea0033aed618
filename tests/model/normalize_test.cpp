// Tables below name only the fields that matter to each case.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "model/project.hpp"
#include "params/fx_defs.hpp"
#include "params/param_defs.hpp"

namespace quill {
namespace {

// A row may keep a NaN tempo, and NaN compares unequal even to itself, so cases that expect one
// ask std::isnan instead of comparing.
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The number stored as an LFO destination depends on the data's version. A 30 gains 12 from
// versions 0 and 1 (42), 10 from version 2 (40), and nothing from 3 on. The lock's 27 gains just
// 10 from every version below 3, giving 37. Running an upgrade twice would shift the numbers
// twice, so normalize() must also set the version to 3.
TEST(Upgrade, LfoDestinationsOfValuesAndLocks) {
    struct Case {
        std::uint32_t version;
        std::int16_t value30, lock27;
    };
    // Version 9 lies above the current one: its numbers stay as they are, yet the project still
    // comes out marked as version 3.
    const Case cases[] = {{0, 42, 37}, {1, 42, 37}, {2, 40, 37}, {3, 30, 27}, {9, 30, 27}};
    for (const Case& c : cases) {
        Project p;
        p.version = c.version;
        p.tracks[0].values[pid::LFO1_DEST] = 30;
        p.tracks[0].values[pid::LFO3_DEST] = 24;  // below 25: kept by every version
        p.tracks[0].steps[3].set_lock(pid::LFO2_DEST, 27);
        p.tracks[0].steps[3].set_lock(pid::LFO2_DEST + 1, 27);  // not a DEST: kept
        // The stored pattern is renumbered by the version of the project that holds it, so it has
        // to move in the same pass as the working tracks, before that version is overwritten.
        Pattern stored;
        stored.tracks[5].values[pid::LFO2_DEST] = 30;
        p.patterns = PatternList({stored});
        p.normalize();
        EXPECT_EQ(p.version, 3u);
        EXPECT_EQ(p.tracks[0].values[pid::LFO1_DEST], c.value30) << c.version;
        EXPECT_EQ(p.tracks[0].values[pid::LFO3_DEST], 24);
        EXPECT_EQ(p.tracks[0].steps[3].lock(pid::LFO2_DEST), c.lock27) << c.version;
        EXPECT_EQ(p.tracks[0].steps[3].lock(pid::LFO2_DEST + 1), 27);
        EXPECT_EQ(p.patterns[0].tracks[5].values[pid::LFO2_DEST], c.value30) << c.version;
    }

    // Short value lists are renumbered only where they reach; big values saturate.
    Track t;
    // Forty values end at id 39, so destination 36 is present while higher ids must not be
    // touched; the list also has to keep its length, because filling is not part of
    // upgrade_params().
    t.values.assign(40, 0);
    // This is the largest int16 value. Adding the shift for version 1 would wrap it to a negative
    // number, so it has to stop at 32767.
    t.values[36] = 32767;
    t.upgrade_params(1);
    EXPECT_EQ(t.values.size(), 40u);
    EXPECT_EQ(t.values[36], 32767);
}

// A preset carries its own version and is upgraded into a new object. With version 2, the 30 at id
// 36 becomes 40, the 1 at id 39 stays, and the ids from 40 on take the table defaults, which the
// renumbering must leave as they are.
TEST(Upgrade, PresetUpgradedFillsThenRenumbers) {
    Preset old{.name = "P", .version = 2, .machine = Machine::Grid, .tags = {"A"}, .protected_ = true};
    old.values.assign(40, 1);
    old.values[36] = 30;
    const Preset up = old.upgraded();
    EXPECT_EQ(up.version, 3u);
    ASSERT_EQ(up.values.size(), PARAM_COUNT);
    EXPECT_EQ(up.values[36], 40);
    EXPECT_EQ(up.values[39], 1);
    for (std::size_t id = 40; id < PARAM_COUNT; ++id) EXPECT_EQ(up.values[id], PARAM_DEFS[id].def);
    EXPECT_EQ(up.name, "P");
    EXPECT_EQ(up.tags, old.tags);
    EXPECT_TRUE(up.protected_);

    // Left at its default version, a full preset must come back equal, even though its
    // destinations hold 30, a number that would move from an older version.
    Preset current{.values = std::vector<std::int16_t>(PARAM_COUNT, 30)};
    EXPECT_EQ(current.upgraded(), current);
}

// The lists follow different rules. Tracks, steps, songs, rows, effects and pool slots are brought
// to a fixed size or an upper limit, while a track's value list is only ever filled up, not cut.
// Entries already there keep their place and content.
TEST(Normalize, ListsAreCutOrFilled) {
    Project p;
    p.tracks.resize(3);
    p.tracks[0].values.assign(10, -5);
    p.tracks[1].values.assign(200, 7);
    p.tracks[1].steps.resize(130);
    // Index 129 lies past the 128 steps that are kept, so this trig is dropped with the tail.
    p.tracks[1].steps[129].on = true;
    p.tracks[2].steps.resize(16);
    p.tracks[2].steps[0].on = true;
    p.fx = {1, 2, 3};
    p.songs.resize(20);
    p.songs[0].rows.resize(120);
    p.pool.resize(130);
    p.pool[129] = Preset{};
    p.pool[0] = Preset{.values = std::vector<std::int16_t>(195, 0)};
    p.normalize();

    ASSERT_EQ(p.tracks.size(), 16u);
    // Tracks added by normalising are all named plain "T", unlike the numbered names of
    // default_tracks().
    for (std::size_t i = 3; i < 16; ++i) EXPECT_EQ(p.tracks[i], Track::create("T", Machine::Oneshot));
    EXPECT_EQ(p.tracks[0].values.size(), PARAM_COUNT);
    EXPECT_EQ(p.tracks[0].values[9], -5);  // values are not clamped
    EXPECT_EQ(p.tracks[0].values[10], PARAM_DEFS[10].def);
    // 200 values are more than the table has. The surplus stays in the data, so code that walks
    // the table must not take the list's length as its limit.
    EXPECT_EQ(p.tracks[1].values.size(), 200u);
    EXPECT_EQ(p.tracks[1].steps.size(), 128u);
    EXPECT_EQ(p.tracks[2].steps.size(), 128u);
    EXPECT_TRUE(p.tracks[2].steps[0].on);

    const auto fx = default_fx();
    ASSERT_EQ(p.fx.size(), FX_COUNT);
    EXPECT_EQ(p.fx[2], 3);
    // Filling starts after the three given entries: index 2 keeps its 3 and index 3 is the first
    // to take the default.
    EXPECT_EQ(p.fx[3], fx[3]);
    EXPECT_EQ(p.songs.size(), 16u);
    EXPECT_EQ(p.songs[0].rows.size(), 99u);
    ASSERT_EQ(p.pool.size(), 128u);
    EXPECT_EQ(p.pool[0]->values.size(), PARAM_COUNT);
    EXPECT_EQ(p.patterns.size(), 128u);
}

// Each field has its own range, and an outlier goes to the nearest end: length 0 becomes 1,
// current 500 becomes 127, song 16 becomes 15. The key root is the exception, as it wraps round by
// twelve.
TEST(Normalize, FieldsAreClamped) {
    Project p;
    p.length = 0;
    p.current = 500;
    p.song = 16;
    // The root needs a remainder that is not negative: -1 becomes 11, where the % operator of C++
    // would leave -1.
    p.kb = {.scale = 200, .root = -1};
    p.quant.trk[3] = 200;
    p.quant.ptn = 128;
    p.euc[2] = {.pl1 = 200, .pl2 = 129, .ro1 = -100, .op = 7};
    p.setup = {.speed = 9, .change = 2000, .reset = 1025};
    p.setup.tlen[0] = 0;
    p.setup.tlen[1] = 255;
    p.setup.tspeed[2] = 7;
    // The three rows cover the low ends, the high ends and NaN. Count is held to 1..99, len to
    // 2..1024, tempo to 30..300 and swing to 50..80; label stops at 11 and pattern at 127.
    p.songs[1].rows = {Row{.label = 200, .pattern = 300, .count = 0, .len = 1, .bpm = 10.0f, .swing = 90},
                       Row{.count = 120, .len = 5000, .bpm = 1e9f, .swing = 10},
                       Row{.bpm = NaN}};
    p.normalize();

    EXPECT_EQ(p.length, 1u);
    EXPECT_EQ(p.current, 127u);
    EXPECT_EQ(p.song, 15u);
    EXPECT_EQ(p.kb.scale, 35);
    EXPECT_EQ(p.kb.root, 11);
    EXPECT_EQ(p.quant.trk[3], 127);
    EXPECT_EQ(p.quant.ptn, 127);
    EXPECT_EQ(p.euc[2].pl1, 128);
    EXPECT_EQ(p.euc[2].pl2, 128);
    EXPECT_EQ(p.euc[2].ro1, -100);  // rotations are left alone
    EXPECT_EQ(p.euc[2].op, 3);
    EXPECT_EQ(p.setup.speed, 6);
    EXPECT_EQ(p.setup.tlen[0], 1);
    EXPECT_EQ(p.setup.tlen[1], 128);
    EXPECT_EQ(p.setup.tspeed[2], 6);
    EXPECT_EQ(p.setup.change, 1024);
    EXPECT_EQ(p.setup.reset, 1024);
    const auto& rows = p.songs[1].rows;
    EXPECT_EQ(rows[0], (Row{.label = 11, .pattern = 127, .count = 1, .len = 2, .bpm = 30.0f, .swing = 80}));
    EXPECT_EQ(rows[1], (Row{.count = 99, .len = 1024, .bpm = 300.0f, .swing = 50}));
    // A NaN tempo in a row passes through the clamp unchanged, while the project's own tempo is
    // replaced when it is not finite.
    EXPECT_TRUE(std::isnan(*rows[2].bpm));

    // A second pass over the same project reaches the other ends: length 129 drops to 128, and
    // root 25 wraps to 1, since 25 - 2 * 12 = 1.
    p.length = 129;
    p.kb.root = 25;
    p.normalize();
    EXPECT_EQ(p.length, 128u);
    EXPECT_EQ(p.kb.root, 1);
}

// Stored patterns get the same limits as the working fields, with one difference: the root is kept
// as it is. Code that reads a root from a stored pattern must therefore cope with values outside
// 0..11.
TEST(Normalize, StoredPatternsGetTheirOwnClamps) {
    Project p;
    Pattern s;
    s.kb = {.scale = 99, .root = -1};
    s.length = 0;
    s.quant.ptn = 200;
    s.setup.tlen[4] = 0;
    s.euc[0].op = 9;
    s.tracks.resize(2);
    s.fx.resize(70, 9);
    p.patterns = PatternList({s});
    p.normalize();
    const Pattern& q = p.patterns[0];
    EXPECT_EQ(q.kb.scale, 35);
    EXPECT_EQ(q.kb.root, -1);  // not reduced in stored patterns
    EXPECT_EQ(q.length, 1u);
    EXPECT_EQ(q.quant.ptn, 127);
    EXPECT_EQ(q.setup.tlen[4], 1);
    EXPECT_EQ(q.euc[0].op, 3);
    EXPECT_EQ(q.tracks.size(), 16u);
    EXPECT_EQ(q.tracks[2].name, "T");
    EXPECT_EQ(q.fx.size(), FX_COUNT);
    // The list held one pattern, so the slots after it are filled with defaults; the working
    // pattern is not copied into any of them.
    EXPECT_EQ(p.patterns[1], Pattern{});
}

// With no stored patterns and current at 0, the working pattern becomes slot 0 and the other 127
// slots are defaults.
TEST(Normalize, EmptyPatternListTakesTheWorkingPattern) {
    Project p;
    p.tracks[0].steps[0].on = true;
    p.pname = "W";
    p.normalize();
    EXPECT_EQ(p.patterns[0], p.working_pattern());
    for (std::size_t i = 1; i < PATTERN_COUNT; ++i) EXPECT_EQ(p.patterns[i], Pattern{});

    // With current at 5, no slot receives the working pattern, not even slot 5. Its content
    // remains in the working fields alone, so nothing is lost, but the stored list does not show
    // it.
    Project q;
    q.current = 5;
    q.pname = "W";
    q.normalize();
    for (const Pattern& s : q.patterns) EXPECT_EQ(s, Pattern{});
    EXPECT_EQ(q.pname, "W");  // still in the working fields
}

// The two project tempos are mended when not finite, in different ways: bpm falls back to 120, and
// the optional pbpm becomes absent.
TEST(Normalize, NonFiniteTempoIsMendedAndOddIdsAreKept) {
    for (float bad : {NaN, INF, -INF}) {
        Project p;
        p.bpm = bad;
        p.pbpm = bad;
        p.normalize();
        EXPECT_EQ(p.bpm, 120.0f);
        EXPECT_FALSE(p.pbpm);
    }
    Project p;
    // Unlike the tempo of a row, which is clamped to 30..300, a finite project tempo is accepted
    // whatever its size or sign.
    p.bpm = 1000.0f;  // finite: left as it is
    p.pbpm = -3.0f;
    // Lock id 250 is beyond the parameter table and preset 200 is beyond the 128 pool slots. Both
    // survive, so whoever uses them must check the range first.
    p.tracks[0].steps[0].set_lock(250, 9);
    p.tracks[0].steps[0].preset = 200;
    p.samples.push_back(std::nullopt);  // the sample list is not touched
    p.normalize();
    EXPECT_EQ(p.bpm, 1000.0f);
    EXPECT_EQ(p.pbpm, -3.0f);
    EXPECT_EQ(p.tracks[0].steps[0].lock(250), 9);
    EXPECT_EQ(p.tracks[0].steps[0].preset, 200);
    EXPECT_EQ(p.samples.size(), 1u);
}

// --- Property: normalising a normalised project changes nothing ---

struct MessyProjects {
    // Every draw advances this one engine, so adding, removing or reordering a draw changes
    // everything generated after it, including later projects.
    std::mt19937 rng;
    explicit MessyProjects(unsigned seed) : rng(seed) {}

    // Both ends are included: pick(0, 7) can return 0 and 7, which fits an array of eight.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    // The draw is one of 100 numbers, so coin(30) is true for 0 to 29.
    bool coin(int percent = 50) { return pick(0, 99) < percent; }
    // The draw is made as int because the standard distribution does not accept 8-bit types. T
    // must be narrow enough for its limits to fit an int; the 8-bit and 16-bit types used here
    // are.
    template <typename T>
    T any() {
        return static_cast<T>(pick(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    }
    float tempo() {
        // NaN is left out on purpose of the comparison at the end: a row would keep it, and a
        // project holding it is unequal to its own copy. 29.9 and 300.1 sit just outside the range
        // for rows.
        const float odd[] = {0.0f, -0.0f, 1e9f, -5.0f, INF, -INF, 29.9f, 300.1f};
        return coin(30) ? odd[pick(0, 7)] : static_cast<float>(pick(20, 400));
    }

    Track track() {
        Track t;
        t.name = coin() ? "A" : "";
        t.machine = static_cast<Machine>(pick(0, 7));
        // Up to 210 values and up to 140 steps fall on both sides of the sizes that normalize()
        // aims for, so lists to fill and lists to cut both occur.
        t.values.resize(static_cast<std::size_t>(pick(0, 210)));
        for (auto& v : t.values) v = static_cast<std::int16_t>(pick(-100, 200));
        t.steps.resize(static_cast<std::size_t>(pick(0, 140)));
        for (Trig& s : t.steps) {
            if (coin(80)) continue;
            s.on = coin();
            s.lock_trig = coin(20);
            // Ids are drawn from the whole byte and may repeat; set_lock() then overwrites the
            // earlier lock, so a step can end up with fewer locks than draws.
            for (int n = pick(0, 6); n > 0; --n) s.set_lock(any<std::uint8_t>(), any<std::int16_t>());
            s.micro = any<std::int8_t>();
            if (coin(20)) s.preset = any<std::uint8_t>();
        }
        return t;
    }
    std::vector<Track> tracks() {
        std::vector<Track> out(static_cast<std::size_t>(pick(0, 20)));
        for (Track& t : out) t = track();
        return out;
    }
    template <std::size_t N>
    void fill(std::array<std::uint8_t, N>& a) {
        for (auto& v : a) v = any<std::uint8_t>();
    }
    // A project's working fields and a stored pattern hold the same data under separate owners, so
    // the fields come in by reference and one routine fills either. The draws inside braces run
    // from left to right, which keeps their order fixed.
    void pattern_fields(std::uint64_t& length, KbSetup& kb, std::vector<std::int16_t>& fx, Quant& quant,
                        EuclidArray& euc, Setup& setup) {
        length = static_cast<std::uint64_t>(pick(0, 1000));
        kb = {any<std::uint8_t>(), any<std::int16_t>(), coin()};
        fx.resize(static_cast<std::size_t>(pick(0, 70)));
        fill(quant.trk);
        quant.ptn = any<std::uint8_t>();
        for (Euclid& e : euc)
            e = {coin(), any<std::uint8_t>(), any<std::uint8_t>(), any<std::int8_t>(), any<std::int8_t>(),
                 any<std::int8_t>(), any<std::uint8_t>()};
        setup.per_track = coin();
        setup.speed = any<std::uint8_t>();
        fill(setup.tlen);
        fill(setup.tspeed);
        setup.change = any<std::uint16_t>();
        setup.reset = any<std::uint16_t>();
    }

    Project project() {
        Project p;
        // Versions 4 and 5 are above the current one and must be settled by the first pass just as
        // the older ones are.
        p.version = static_cast<std::uint32_t>(pick(0, 5));
        p.bpm = tempo();
        if (coin()) p.pbpm = tempo();
        p.tracks = tracks();
        pattern_fields(p.length, p.kb, p.fx, p.quant, p.euc, p.setup);
        p.current = static_cast<std::uint64_t>(pick(0, 300));
        p.song = static_cast<std::uint64_t>(pick(0, 40));
        p.songs.resize(static_cast<std::size_t>(pick(0, 20)));
        for (Song& s : p.songs) {
            s.rows.resize(static_cast<std::size_t>(pick(0, 110)));
            for (Row& r : s.rows) {
                // Only label, pattern, count and len are given; the assignment puts the remaining
                // fields back to their defaults before some of them are drawn below.
                r = {any<std::uint8_t>(), any<std::uint16_t>(), any<std::uint8_t>(), any<std::uint16_t>()};
                if (coin()) r.bpm = tempo();
                r.mutes = any<std::uint16_t>();
                if (coin()) r.swing = any<std::int16_t>();
            }
        }
        p.pool.resize(static_cast<std::size_t>(pick(0, 140)));
        for (auto& slot : p.pool) {
            if (coin(70)) continue;
            Preset pr;
            pr.version = static_cast<std::uint32_t>(pick(0, 4));
            pr.values.assign(static_cast<std::size_t>(pick(0, 200)), static_cast<std::int16_t>(pick(0, 80)));
            slot = pr;
        }
        // About three lists in ten are empty, which leads to the branch that may store the working
        // pattern; the others hold 1 to 135 patterns, to be filled or cut to 128.
        p.patterns.resize(static_cast<std::size_t>(coin(30) ? 0 : pick(1, 135)));
        for (std::size_t i = 0; i < p.patterns.size(); ++i) {
            if (coin(70)) continue;
            // edit() gives write access to slot i alone, so the slots that resize() filled keep
            // their defaults.
            Pattern& s = p.patterns.edit(i);
            s.tracks = tracks();
            pattern_fields(s.length, s.kb, s.fx, s.quant, s.euc, s.setup);
        }
        return p;
    }
};

// A fatal assertion leaves only this function; the caller carries on with the same project. Values
// are checked with >= because longer lists are kept, whereas steps must match exactly.
void expect_invariants(const Project& p) {
    auto track_ok = [](const Track& t) { return t.values.size() >= PARAM_COUNT && t.steps.size() == STEP_COUNT; };
    ASSERT_EQ(p.tracks.size(), TRACK_COUNT);
    for (const Track& t : p.tracks) ASSERT_TRUE(track_ok(t));
    ASSERT_EQ(p.fx.size(), FX_COUNT);
    ASSERT_EQ(p.patterns.size(), PATTERN_COUNT);
    for (const Pattern& s : p.patterns) {
        ASSERT_EQ(s.tracks.size(), TRACK_COUNT);
        for (const Track& t : s.tracks) ASSERT_TRUE(track_ok(t));
        ASSERT_EQ(s.fx.size(), FX_COUNT);
        ASSERT_TRUE(s.length >= 1 && s.length <= STEP_COUNT);
    }
    ASSERT_EQ(p.songs.size(), SONG_COUNT);
    for (const Song& s : p.songs) ASSERT_LE(s.rows.size(), MAX_SONG_ROWS);
    ASSERT_EQ(p.pool.size(), POOL_SIZE);
    ASSERT_LE(p.current, 127u);
    ASSERT_LE(p.song, 15u);
    ASSERT_TRUE(std::isfinite(p.bpm));
    // The root is checked for the working fields only, since stored patterns keep theirs
    // unreduced.
    ASSERT_TRUE(p.kb.root >= 0 && p.kb.root < 12);
}

TEST(Normalize, IsIdempotentOnMessyProjects) {
    // One generator serves all 25 cases, so to repeat case 7 alone the seven projects before it
    // must still be drawn.
    MessyProjects gen(20261213);
    for (int i = 0; i < 25; ++i) {
        Project p = gen.project();
        p.normalize();
        expect_invariants(p);
        // This copy shares its stored patterns with p. If the second pass wrote to one, p would
        // get its own copy of it and the comparison would show the difference.
        const Project once = p;
        p.normalize();
        ASSERT_EQ(p, once) << "case " << i;
    }
}

}  // namespace
}  // namespace quill
