// The empty project and the demo project.
#include "model/demo.hpp"

#include "cli/kit_mix.hpp"

#include "model/project.hpp"
#include "params/param_defs.hpp"

namespace quill {
namespace {

// LEV and VOL for one track of the balanced demo. Tracks without a row in the table below keep the
// values Track::create gave them.
struct Balance {
    std::size_t track;  // 0-based
    std::int16_t lev, vol;
};

constexpr Balance BALANCED_LEVELS[] = {
    {0, 127, 127}, {1, 126, 100}, {4, 127, 122}, {5, 46, 100},
    {6, 65, 100},  {8, 127, 127}, {10, 127, 127}, {11, 127, 122},
};

// One step switched on in the demo pattern. Tracks count from 0 but steps from 1, so {8, 7, 63}
// sets steps[6] of tracks[8] on and locks its NOTE to 63.
struct BeatTrig {
    std::size_t track;  // 0-based
    std::size_t step;   // 1-based
    std::int16_t note;  // NOTE lock, or -1 for none
};

constexpr BeatTrig DEMO_BEAT[] = {
    {0, 1, -1},  {0, 5, -1},  {0, 9, -1},  {0, 13, -1},                                          // KICK
    {1, 5, -1},  {1, 13, -1},                                                                    // SNARE
    {5, 1, -1},  {5, 3, -1},  {5, 5, -1},  {5, 7, -1},  {5, 9, -1}, {5, 11, -1}, {5, 13, -1},    // HAT 1
    {6, 15, -1},                                                                                 // HAT 2
    {8, 1, 60},  {8, 4, 60},  {8, 7, 63},  {8, 11, 58}, {8, 12, 60}, {8, 15, 67},                // BASS
};

}  // namespace

std::vector<SampleRef> demo_kit_sample_refs() {
    std::vector<SampleRef> out;
    out.reserve(DEMO_KIT.size());
    for (const DemoKitRow& row : DEMO_KIT) {
        // A row without a slash would use its whole path as the name; "drums/kicks/round-kick"
        // gives "round-kick".
        const auto cut = row.path.rfind('/');
        const std::string_view name = cut == std::string_view::npos ? row.path : row.path.substr(cut + 1);
        out.push_back(SampleRef{std::string(name), std::string(FACTORY_PREFIX) + std::string(row.path)});
    }
    return out;
}

Project Project::create() {
    Project p;
    p.normalize();
    return p;
}

Project Project::demo() { return demo(demo_kit_balanced()); }

Project Project::demo(bool balanced) {
    Project p = create();

    // The tables index tracks from 0, so whatever create() left here must go before the kit's
    // tracks are pushed.
    p.tracks.clear();
    for (std::size_t i = 0; i < DEMO_KIT.size(); ++i) {
        Track t = Track::create(std::string(DEMO_KIT[i].name), Machine::Oneshot);
        // SAMP is the row number plus one: KICK, row 0, gets 1. The samples are pushed below in
        // the same DEMO_KIT order, so the two loops must stay in step.
        t.values[pid::SAMP] = static_cast<std::int16_t>(i + 1);
        t.values[pid::NOTE] = 60;
        p.tracks.push_back(std::move(t));
    }

    p.samples.clear();
    for (SampleRef& ref : demo_kit_sample_refs()) p.samples.emplace_back(std::move(ref));

    if (balanced) {
        for (const Balance& b : BALANCED_LEVELS) {
            p.tracks[b.track].values[pid::LEV] = b.lev;
            p.tracks[b.track].values[pid::VOL] = b.vol;
        }
    }

    for (const BeatTrig& b : DEMO_BEAT) {
        // The index is not checked here: Track::create must already have given the track enough
        // steps for the table's highest one, 15.
        Trig& t = p.tracks[b.track].steps[b.step - 1];
        t.on = true;
        if (b.note >= 0) t.set_lock(pid::NOTE, b.note);
    }

    // Normalising with no stored patterns makes the working pattern, beat included,
    // pattern A01.
    p.patterns.clear();
    p.normalize();
    return p;
}

}  // namespace quill
