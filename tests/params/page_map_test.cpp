/*
 * Checks the tables that tell which parameter sits under each of the eight knobs, for each page,
 * sub-page and machine. The expected layouts are written as rows of plain numbers, and small
 * helpers turn these into the optional ids that the functions return. A track's value list goes in
 * as well, because MODE at index 60 and MACH at index 72 change some knobs. The later tests look
 * at the same layout from other sides: the number of sub-pages, the ids of a whole page, the LFO
 * destinations and the mixer's pages.
 */
#include "params/page_map.hpp"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <vector>

#include "params/counts.hpp"
#include "params/mixer_knobs.hpp"

namespace quill {
namespace {

// Has to be negative, because 0 is a real parameter id: it is the first knob of the TRIG page.
constexpr int _ = -1;  // an empty knob

// Knobs with a negative number are skipped and stay as empty as the fresh map made them, so {4, 5,
// _, 6, ...} leaves the third one without an id.
KnobMap row(std::array<int, 8> ids) {
    KnobMap m{};
    for (std::size_t i = 0; i < 8; ++i)
        if (ids[i] >= 0) m[i] = static_cast<std::uint8_t>(ids[i]);
    return m;
}

// The same rule as in row for a single id: negative means that no parameter is there.
std::optional<std::uint8_t> opt(int id) {
    return id < 0 ? std::nullopt : std::optional<std::uint8_t>(static_cast<std::uint8_t>(id));
}

// Takes no empty knobs: a -1 would turn into 255 here, so the lists have to leave them out.
std::vector<std::uint8_t> ids(std::initializer_list<int> l) {
    std::vector<std::uint8_t> v;
    for (int i : l) v.push_back(static_cast<std::uint8_t>(i));
    return v;
}

// Both ends belong to the range: 33 to 56 gives 24 ids, three sub-pages of eight. A last below
// first gives an empty list.
std::vector<std::uint8_t> id_range(int first, int last) {
    std::vector<std::uint8_t> v;
    for (int i = first; i <= last; ++i) v.push_back(static_cast<std::uint8_t>(i));
    return v;
}

// A track's values holding the given MODE (60) and MACH (72).
std::array<std::int16_t, PARAM_COUNT> track(int mode, int mach) {
    // All the other values are zero, so a difference between two results comes from MODE or MACH.
    std::array<std::int16_t, PARAM_COUNT> v{};
    v[60] = static_cast<std::int16_t>(mode);
    v[72] = static_cast<std::int16_t>(mach);
    return v;
}

// The order matters: the tables in the tests below are indexed by the position in this list, so a
// machine moved here needs its rows moved too.
constexpr std::array<Machine, 8> kMachines{Machine::Oneshot, Machine::Treska, Machine::Repitch, Machine::Grid,
                                            Machine::Slice,   Machine::Stretch, Machine::Werp,  Machine::Midi};

TEST(PageKnobs, SourcePageOfEveryMachine) {
    // One row for each entry of kMachines. Each is checked with sub-pages 0, 1 and 7, since the
    // sub-page number makes no difference to these knobs.
    const std::array<std::array<int, 8>, 8> expected{{
        {4, 5, _, 6, 7, 8, 88, 9},          // Oneshot
        {4, 10, 11, 12, 13, 14, 15, 16},    // Treska
        {_, 5, _, 6, 7, 8, 89, 9},          // Repitch
        {4, 5, _, 6, 90, 91, 92, 9},        // Grid
        {4, 5, _, 6, 90, 91, _, 9},         // Slice
        {4, 5, _, 6, 7, 8, 89, 9},          // Stretch
        {4, 5, _, 6, 93, 94, 89, 9},        // Werp
        {153, 154, 155, 156, 157, 158, 159, 160},  // Midi
    }};
    const auto v = track(0, 0);
    for (std::size_t m = 0; m < 8; ++m)
        for (std::size_t sub : {0u, 1u, 7u})
            EXPECT_EQ(page_knobs(Page::Src, kMachines[m], sub, v), row(expected[m])) << m << " sub " << sub;
}

TEST(PageKnobs, SampleMachinePages) {
    struct Case { Page page; std::size_t sub; int mode, mach; std::array<int, 8> knobs; };
    // A sub-page past the end shows the last one: TRIG 5 gives the knobs of 1, and MOD 9 those of
    // 2. MACH is limited likewise, so 9 acts as 5 (knob G is 77) and -3 as 0 (knob G is 19).
    const Case cases[] = {
        {Page::Trig, 0, 0, 0, {0, 1, 2, 3, 78, 79, 80, 81}},
        {Page::Trig, 1, 0, 0, {82, 83, 84, 85, 86, 87, _, _}},
        {Page::Trig, 5, 0, 0, {82, 83, 84, 85, 86, 87, _, _}},
        // first filter page: F and G follow MACH, clamped to 0..5
        {Page::Fltr, 0, 0, 0, {61, 62, 63, 64, 17, 18, 19, 65}},
        {Page::Fltr, 0, 0, 1, {61, 62, 63, 64, 17, 18, _, 65}},
        {Page::Fltr, 0, 0, 2, {61, 62, 63, 64, 17, 73, 74, 65}},
        {Page::Fltr, 0, 0, 3, {61, 62, 63, 64, 17, 75, 76, 65}},
        {Page::Fltr, 0, 0, 4, {61, 62, 63, 64, 17, 75, 76, 65}},
        {Page::Fltr, 0, 0, 5, {61, 62, 63, 64, 17, 18, 77, 65}},
        {Page::Fltr, 0, 0, 9, {61, 62, 63, 64, 17, 18, 77, 65}},
        {Page::Fltr, 0, 0, -3, {61, 62, 63, 64, 17, 18, 19, 65}},
        {Page::Fltr, 1, 0, 2, {66, 67, 68, 69, 70, 71, _, _}},
        // AMP: MODE 1 is ADSR, anything else AHD; the sub-page is ignored
        {Page::Amp, 0, 0, 0, {20, 21, 22, _, 59, 60, 23, 24}},
        {Page::Amp, 0, 1, 0, {20, 22, 57, 58, 59, 60, 23, 24}},
        {Page::Amp, 3, 1, 0, {20, 22, 57, 58, 59, 60, 23, 24}},
        {Page::Amp, 0, 2, 0, {20, 21, 22, _, 59, 60, 23, 24}},
        {Page::Fx, 0, 0, 0, {25, 26, 27, 28, 29, 30, 31, 32}},
        {Page::Fx, 2, 0, 0, {25, 26, 27, 28, 29, 30, 31, 32}},
        {Page::Mod, 0, 0, 0, {33, 34, 35, 36, 37, 38, 39, 40}},
        {Page::Mod, 1, 0, 0, {41, 42, 43, 44, 45, 46, 47, 48}},
        {Page::Mod, 2, 0, 0, {49, 50, 51, 52, 53, 54, 55, 56}},
        {Page::Mod, 9, 0, 0, {49, 50, 51, 52, 53, 54, 55, 56}},
    };
    // These pages are the same on the three machines tried here. SRC is missing from the cases
    // because its knobs differ by machine.
    for (Machine m : {Machine::Oneshot, Machine::Treska, Machine::Werp})
        for (const auto& c : cases)
            EXPECT_EQ(page_knobs(c.page, m, c.sub, track(c.mode, c.mach)), row(c.knobs))
                << "page " << int(c.page) << " sub " << c.sub << " mode " << c.mode << " mach " << c.mach;
}

TEST(PageKnobs, MidiMachinePages) {
    struct Case { Page page; std::size_t sub; std::array<int, 8> knobs; };
    // The second TRIG page keeps 80 and 81 on the last two knobs, where the sample machines have
    // them on their first page. MOD has only two sub-pages here, so sub-page 2 falls back to the
    // second, 41 to 48.
    const Case cases[] = {
        {Page::Trig, 0, {0, 1, 2, 3, 78, 161, 162, 163}},
        {Page::Trig, 1, {_, _, _, _, _, _, 80, 81}},
        {Page::Fltr, 0, {164, 165, 166, 167, 168, 169, 170, 171}},
        {Page::Fltr, 1, {180, 181, 182, 183, 184, 185, 186, 187}},
        {Page::Amp, 0, {172, 173, 174, 175, 176, 177, 178, 179}},
        {Page::Amp, 1, {188, 189, 190, 191, 192, 193, 194, 195}},
        {Page::Amp, 4, {188, 189, 190, 191, 192, 193, 194, 195}},
        {Page::Fx, 0, {_, _, _, _, _, _, _, _}},
        {Page::Mod, 0, {33, 34, 35, 36, 37, 38, 39, 40}},
        {Page::Mod, 2, {41, 42, 43, 44, 45, 46, 47, 48}},
    };
    // MODE and MACH change nothing on the MIDI machine
    for (const auto& v : {track(0, 0), track(1, 3)})
        for (const auto& c : cases)
            EXPECT_EQ(page_knobs(c.page, Machine::Midi, c.sub, v), row(c.knobs)) << int(c.page) << " " << c.sub;
}

TEST(PageKnobs, ShortValueListsReadAsZero) {
    // With 61 entries the list ends exactly at MODE, index 60. MACH at index 72 lies past the end
    // and has to be read as 0, not from memory beyond the list.
    const std::array<std::int16_t, 61> only_mode = [] {
        std::array<std::int16_t, 61> v{};
        v[60] = 1;
        return v;
    }();
    // With no values at all, MODE and MACH both read as 0, which gives the filter knobs 18 and 19
    // and the AMP page without 57 and 58.
    EXPECT_EQ(page_knobs(Page::Fltr, Machine::Oneshot, 0, {}), row({61, 62, 63, 64, 17, 18, 19, 65}));
    EXPECT_EQ(page_knobs(Page::Amp, Machine::Oneshot, 0, {}), row({20, 21, 22, _, 59, 60, 23, 24}));
    // MODE is inside the short list and still counts, so this is the layout with 57 and 58.
    EXPECT_EQ(page_knobs(Page::Amp, Machine::Oneshot, 0, only_mode), row({20, 22, 57, 58, 59, 60, 23, 24}));
    EXPECT_EQ(page_knobs(Page::Fltr, Machine::Oneshot, 0, only_mode), row({61, 62, 63, 64, 17, 18, 19, 65}));
    // usable at compile time, hence without allocation
    static_assert(page_knobs(Page::Mod, Machine::Midi, 5, {})[7] == std::uint8_t{48});
}

TEST(SubpageCount, PagesByMachine) {
    // Indexed by the number of the page. Treska differs from the other sample machines in the
    // second entry alone, 1 instead of 2.
    const std::array<unsigned, 6> sample{2, 2, 2, 1, 1, 3}, treska{2, 1, 2, 1, 1, 3}, midi{2, 1, 2, 2, 1, 2};
    for (Machine m : kMachines) {
        const auto& want = m == Machine::Treska ? treska : (m == Machine::Midi ? midi : sample);
        for (std::size_t p = 0; p < 6; ++p) EXPECT_EQ(subpage_count(static_cast<Page>(p), m), want[p]) << int(m) << " " << p;
    }
}

TEST(PageParamIds, EveryIdOfAPageInKnobOrder) {
    struct Case { Page page; Machine machine; std::vector<std::uint8_t> want; };
    // Each id appears once, and empty knobs are left out. The variants of a page come before its
    // next sub-page: on FLTR the knobs for MACH 0 come first, then what other filters add (73 to
    // 77), then 66 to 71. AMP likewise ends with 57 and 58, which only MODE 1 brings in.
    const Case cases[] = {
        {Page::Fltr, Machine::Oneshot, ids({61, 62, 63, 64, 17, 18, 19, 65, 73, 74, 75, 76, 77, 66, 67, 68, 69, 70, 71})},
        {Page::Amp, Machine::Oneshot, ids({20, 21, 22, 59, 60, 23, 24, 57, 58})},
        {Page::Amp, Machine::Treska, ids({20, 21, 22, 59, 60, 23, 24, 57, 58})},
        {Page::Mod, Machine::Grid, id_range(33, 56)},
        {Page::Mod, Machine::Midi, id_range(33, 48)},
        {Page::Src, Machine::Oneshot, ids({4, 5, 6, 7, 8, 88, 9})},
        {Page::Src, Machine::Treska, ids({4, 10, 11, 12, 13, 14, 15, 16})},
        {Page::Src, Machine::Midi, id_range(153, 160)},
        {Page::Fx, Machine::Midi, {}},
        {Page::Fx, Machine::Slice, id_range(25, 32)},
        {Page::Trig, Machine::Oneshot, ids({0, 1, 2, 3, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87})},
        {Page::Trig, Machine::Midi, ids({0, 1, 2, 3, 78, 161, 162, 163, 80, 81})},
        {Page::Fltr, Machine::Midi, ids({164, 165, 166, 167, 168, 169, 170, 171, 180, 181, 182, 183, 184, 185, 186, 187})},
        {Page::Amp, Machine::Midi, ids({172, 173, 174, 175, 176, 177, 178, 179, 188, 189, 190, 191, 192, 193, 194, 195})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page_param_ids(c.page, c.machine), c.want) << int(c.page) << " " << int(c.machine);
}

TEST(LfoDestParam, FixedRowsAndMachineDependentKnobs) {
    const auto v = track(0, 0);
    for (Machine m : kMachines) {
        // Rows 1 to 68 are the valid ones, so 0, 69 and -1 mark both edges.
        EXPECT_EQ(lfo_dest_param(0, m, v), std::nullopt);
        EXPECT_EQ(lfo_dest_param(69, m, v), std::nullopt);
        EXPECT_EQ(lfo_dest_param(-1, m, v), std::nullopt);
        EXPECT_EQ(lfo_dest_param(1, m, v), 33);   // L1 SPD
        // Each LFO has eight ids but only seven rows, because its DEST is no destination: row 3
        // would be 35, and row 4 goes on at 37 instead of 36.
        EXPECT_EQ(lfo_dest_param(4, m, v), 37);   // L1 WAVE skips DEST
        EXPECT_EQ(lfo_dest_param(7, m, v), 40);   // L1 DEP
        EXPECT_EQ(lfo_dest_param(8, m, v), 41);   // L2 SPD
        EXPECT_EQ(lfo_dest_param(14, m, v), 48);  // L2 DEP
        EXPECT_EQ(lfo_dest_param(15, m, v), 4);   // TUNE
        EXPECT_EQ(lfo_dest_param(25, m, v), 65);  // F.ENV
        // The CC rows lie 111 below their ids (53 to 164, 68 to 179) and answer on every machine,
        // not just on the MIDI one.
        EXPECT_EQ(lfo_dest_param(53, m, v), 164); // CC1
        EXPECT_EQ(lfo_dest_param(68, m, v), 179); // CC16
    }
    // SRC E, F, G (rows 18-20) by machine
    const std::array<std::array<int, 3>, 8> src{{
        {7, 8, 88}, {13, 14, 15}, {7, 8, 89}, {90, 91, 92}, {90, 91, _}, {7, 8, 89}, {93, 94, 89}, {157, 158, 159},
    }};
    // These are the fifth to seventh knobs of the SRC page, so the rows repeat that part of the
    // table in SourcePageOfEveryMachine. Slice has no knob G, and its row 20 therefore leads
    // nowhere.
    for (std::size_t m = 0; m < 8; ++m)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(lfo_dest_param(18 + k, kMachines[m], v), opt(src[m][k])) << m << " " << k;
    // FLTR F, G (rows 23-24) by filter machine; VAL6 and VAL7 on the MIDI machine
    const std::array<std::array<int, 2>, 6> fltr{{{18, 19}, {18, _}, {73, 74}, {75, 76}, {75, 76}, {18, 77}}};
    // The destination follows the knob that the chosen filter shows: with MACH 1 knob G is empty,
    // so row 24 gives nothing.
    for (int mach = 0; mach < 6; ++mach)
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(lfo_dest_param(23 + k, Machine::Slice, track(0, mach)), opt(fltr[mach][k])) << mach << " " << k;
    // MACH is 1 here as well, which would empty row 24 on a sample machine; on the MIDI machine it
    // has no effect.
    EXPECT_EQ(lfo_dest_param(23, Machine::Midi, track(0, 1)), 169);
    EXPECT_EQ(lfo_dest_param(24, Machine::Midi, track(0, 1)), 170);
    // Evaluated by the compiler, with an empty value list. If the row had no parameter, reading
    // the empty optional would already stop the build.
    static_assert(*lfo_dest_param(20, Machine::Oneshot, {}) == 88);
}

TEST(FxPageKnobs, MixerPages) {
    using K = FxKnob::Kind;
    // The kind is part of the comparison, so fx(8) and trk(8) are different knobs although the
    // number is the same.
    const auto fx = [](int i) { return std::optional<FxKnob>{FxKnob{K::Fx, static_cast<std::uint8_t>(i)}}; };
    const auto trk = [](int t) { return std::optional<FxKnob>{FxKnob{K::TrackLevel, static_cast<std::uint8_t>(t)}}; };
    const std::optional<FxKnob> none;
    struct Case { std::size_t page; bool dual; FxKnobMap want; };
    // On page 4 dual swaps 38 to 42 for 43 to 47 and leaves 37 in place, while page 5 is the same
    // either way. Page 99 is past the end and shows page 5.
    const Case cases[] = {
        {0, false, {fx(27), fx(28), fx(29), fx(30), fx(31), fx(32), fx(33), fx(34)}},
        {1, false, {trk(0), trk(1), trk(2), trk(3), trk(4), trk(5), trk(6), trk(7)}},
        {2, true, {trk(8), trk(9), trk(10), trk(11), trk(12), trk(13), trk(14), trk(15)}},
        {3, false, {fx(26), fx(8), fx(17), fx(36), none, none, none, none}},
        {4, false, {fx(38), fx(39), fx(37), none, fx(40), fx(41), fx(42), none}},
        {4, true, {fx(43), fx(44), fx(37), none, fx(45), fx(46), fx(47), none}},
        {5, true, {fx(48), fx(49), fx(37), none, fx(50), fx(51), fx(52), none}},
        {5, false, {fx(48), fx(49), fx(37), none, fx(50), fx(51), fx(52), none}},
        {99, false, {fx(48), fx(49), fx(37), none, fx(50), fx(51), fx(52), none}},
    };
    for (const auto& c : cases) EXPECT_EQ(fx_page_knobs(c.page, c.dual), c.want) << c.page << " " << c.dual;
}

}  // namespace
}  // namespace quill
