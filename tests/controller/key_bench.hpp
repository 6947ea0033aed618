// Shared set-up of the panel-key tests: an App on the bench with the empty
// project, the engine recorded, and small readers of what it sent.
#pragma once

#include <fmt/format.h>

#include <string>
#include <vector>

#include "support/app_rig.hpp"
#include "ui/controller/key_messages.hpp"

namespace quill::key_tests {

using test_support::AppRig;
using test_support::RigEngine;
using test_support::RigOptions;

inline RigOptions empty_project(RigEngine engine = RigEngine::Recorded) {
    RigOptions o;
    o.cli.empty = true;
    o.engine = engine;
    return o;
}

// A bench whose start-up frame has gone to the engine: commands() then holds
// only what the keys sent.
struct KeyBench {
    explicit KeyBench(RigOptions options = empty_project()) : rig(options) {
        rig.frame();
        if (options.engine != RigEngine::None) rig.take_commands();
    }
    App& app() { return rig.app(); }
    void playing(bool on) { store(rig.shared().playing, std::uint8_t{on}); }
    void wait(double seconds) { rig.clock().advance_seconds(seconds); }
    void set_message(std::string text) { app().set_status_message_owned(std::move(text)); }
    // The tempo of the RefreshPattern the next frame sends; 0 when none.
    float next_frame_tempo() {
        rig.frame();
        float tempo = 0.0f;
        for (const EngineCommand& c : rig.take_commands())
            if (const auto* refresh = std::get_if<cmd::RefreshPattern>(&c.payload)) tempo = refresh->snapshot->bpm;
        return tempo;
    }
    AppRig rig;
};

}  // namespace quill::key_tests
