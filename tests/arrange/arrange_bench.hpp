// The panel-key bench of the controller tests, with readers for the trigs,
// songs and commands that recording, cueing and songs change.
#pragma once

#include <string>
#include <vector>

#include "controller/key_bench.hpp"

namespace quill::arrange_tests {

using test_support::AppRig;
using test_support::RigEngine;
using test_support::RigOptions;

inline RigOptions overdub_settings() {
    RigOptions o = key_tests::empty_project();
    o.settings.overdub = true;
    return o;
}

struct ArrangeBench : key_tests::KeyBench {
    using KeyBench::KeyBench;
    Trig& trig(std::size_t track, std::size_t step) { return app().project.tracks.at(track).steps.at(step); }
    Song& song(std::size_t n = 0) { return app().project.songs.at(n); }
    // A song of rows for patterns `patterns`, each played `count` times.
    void make_song(std::vector<std::uint16_t> patterns, std::uint8_t count = 1, std::size_t n = 0) {
        song(n).rows.clear();
        for (const std::uint16_t p : patterns) {
            Row row;
            row.pattern = p;
            row.count = count;
            song(n).rows.push_back(row);
        }
    }
    void func_tap(PanelKind key, std::uint8_t index = 0) {
        rig.press(PanelKind::Func);
        rig.tap(key, index);
        rig.release(PanelKind::Func);
    }
    // The patterns of the QueuePattern commands waiting, in order.
    std::vector<std::int64_t> cued() {
        std::vector<std::int64_t> out;
        for (const EngineCommand& c : rig.take_commands())
            if (const auto* q = std::get_if<cmd::QueuePattern>(&c.payload)) out.push_back(q->snapshot->pattern);
        return out;
    }
    // The engine reports the last cue as started.
    void start_cue() {
        store(rig.shared().playing_tag, app().last_queue_tag);
        rig.frame();
    }
};

}  // namespace quill::arrange_tests
