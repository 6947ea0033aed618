// Which parameter sits under which of the eight knobs A-H of a parameter page,
// per source machine, filter machine and envelope mode; the sub-page counts of
// the pages; and the resolution of machine-dependent LFO destinations.
// page_knobs and lfo_dest_param allocate nothing and may run on the audio thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "params/lfo_dests.hpp"
#include "params/machine.hpp"
#include "params/param_defs.hpp"

namespace quill {

// One entry per knob A-H: a parameter id, or empty for a knob without one.
using KnobMap = std::array<std::optional<std::uint8_t>, 8>;

// Sub-pages of the pages Trig, Src, Fltr, Amp, Fx, Mod, by machine.
inline constexpr std::array<std::array<std::uint8_t, 6>, 8> SUBPAGE_COUNTS{{
    {2, 2, 2, 1, 1, 3},  // Oneshot
    {2, 1, 2, 1, 1, 3},  // Treska
    {2, 2, 2, 1, 1, 3},  // Repitch
    {2, 2, 2, 1, 1, 3},  // Grid
    {2, 2, 2, 1, 1, 3},  // Slice
    {2, 2, 2, 1, 1, 3},  // Stretch
    {2, 2, 2, 1, 1, 3},  // Werp
    {2, 1, 2, 2, 1, 2},  // Midi
}};

// Thread: any (lock-free)
constexpr unsigned subpage_count(Page page, Machine machine) noexcept {
    return SUBPAGE_COUNTS[static_cast<std::size_t>(machine) & 7][static_cast<std::size_t>(page) % 6];
}

namespace detail {

// A knob row written with -1 for an empty knob.
constexpr KnobMap knob_row(std::array<int, 8> ids) noexcept {
    KnobMap m{};
    for (std::size_t i = 0; i < 8; ++i)
        if (ids[i] >= 0) m[i] = static_cast<std::uint8_t>(ids[i]);
    return m;
}

// Eight consecutive ids starting at first.
constexpr KnobMap knob_run(int first) noexcept {
    return knob_row({first, first + 1, first + 2, first + 3, first + 4, first + 5, first + 6, first + 7});
}

// A value of the track, 0 when the list is too short to hold it.
constexpr int track_value(std::span<const std::int16_t> values, int id) noexcept {
    return static_cast<std::size_t>(id) < values.size() ? values[static_cast<std::size_t>(id)] : 0;
}

constexpr KnobMap src_knobs(Machine m) noexcept {
    switch (m) {
        case Machine::Oneshot: return knob_row({4, 5, -1, 6, 7, 8, 88, 9});
        case Machine::Treska: return knob_row({4, 10, 11, 12, 13, 14, 15, 16});
        case Machine::Repitch: return knob_row({-1, 5, -1, 6, 7, 8, 89, 9});
        case Machine::Grid: return knob_row({4, 5, -1, 6, 90, 91, 92, 9});
        case Machine::Slice: return knob_row({4, 5, -1, 6, 90, 91, -1, 9});
        case Machine::Stretch: return knob_row({4, 5, -1, 6, 7, 8, 89, 9});
        case Machine::Werp: return knob_row({4, 5, -1, 6, 93, 94, 89, 9});
        case Machine::Midi: return knob_run(153);
    }
    return {};
}

// Knobs F and G of the first filter page follow the filter machine (MACH).
constexpr KnobMap filter_knobs(int mach) noexcept {
    constexpr std::array<std::array<int, 2>, 6> fg{{{18, 19}, {18, -1}, {73, 74}, {75, 76}, {75, 76}, {18, 77}}};
    const auto& p = fg[static_cast<std::size_t>(mach < 0 ? 0 : (mach > 5 ? 5 : mach))];
    return knob_row({61, 62, 63, 64, 17, p[0], p[1], 65});
}

}  // namespace detail

// The knob map of a page for a track. sub is the sub-page index; values are the
// track's parameter values (MODE 60 chooses the AMP layout, MACH 72 the filter knobs).
// Thread: any (lock-free)
constexpr KnobMap page_knobs(Page page, Machine machine, std::size_t sub,
                             std::span<const std::int16_t> values) noexcept {
    const bool midi = machine == Machine::Midi;
    const bool first = sub == 0;
    switch (page) {
        case Page::Trig:
            if (midi)
                return first ? detail::knob_row({0, 1, 2, 3, 78, 161, 162, 163})
                             : detail::knob_row({-1, -1, -1, -1, -1, -1, 80, 81});
            return first ? detail::knob_row({0, 1, 2, 3, 78, 79, 80, 81})
                         : detail::knob_row({82, 83, 84, 85, 86, 87, -1, -1});
        case Page::Src: return detail::src_knobs(machine);
        case Page::Fltr:
            if (midi) return detail::knob_run(first ? 164 : 180);
            return first ? detail::filter_knobs(detail::track_value(values, pid::MACH))
                         : detail::knob_row({66, 67, 68, 69, 70, 71, -1, -1});
        case Page::Amp:
            if (midi) return detail::knob_run(first ? 172 : 188);
            return detail::track_value(values, 60) == 1 ? detail::knob_row({20, 22, 57, 58, 59, 60, 23, 24})
                                                        : detail::knob_row({20, 21, 22, -1, 59, 60, 23, 24});
        case Page::Fx:
            if (midi) return {};
            return detail::knob_run(25);
        case Page::Mod: {
            const std::size_t last = midi ? 1 : 2;
            const std::size_t lfo = sub < last ? sub : last;
            return detail::knob_run(33 + 8 * static_cast<int>(lfo));
        }
    }
    return {};
}

// Every parameter id the page can show for the machine, over all its sub-pages,
// envelope modes and filter machines, in knob order without repeats. Used to
// copy, paste and clear a whole page.
std::vector<std::uint8_t> page_param_ids(Page page, Machine machine);

// The parameter an LFO destination (an LFO_DESTS index) modulates on a track, or
// empty for none (NONE, an index above the table, a knob the machine lacks).
// Thread: any (lock-free)
constexpr std::optional<std::uint8_t> lfo_dest_param(int dest, Machine machine,
                                                     std::span<const std::int16_t> values) noexcept {
    if (dest < 0 || dest >= static_cast<int>(LFO_DEST_COUNT)) return std::nullopt;
    const LfoDest& d = LFO_DESTS[static_cast<std::size_t>(dest)];
    switch (d.kind) {
        case LfoDestKind::None: return std::nullopt;
        case LfoDestKind::LfoField: return static_cast<std::uint8_t>(33 + 8 * d.a + d.b);
        case LfoDestKind::Param: return static_cast<std::uint8_t>(d.a);
        case LfoDestKind::SrcKnob: return page_knobs(Page::Src, machine, 0, values)[d.a & 7];
        case LfoDestKind::FltrKnob: return page_knobs(Page::Fltr, machine, 0, values)[d.a & 7];
    }
    return std::nullopt;
}

}  // namespace quill
