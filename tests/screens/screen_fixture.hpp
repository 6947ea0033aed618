// A rig for the screen tests: an App on the empty project (or the rig's
// start-up project), a fixed blink clock, and the frame composed from it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "oled/oled.hpp"
#include "oled/text.hpp"
#include "support/app_rig.hpp"
#include "support/oled_check.hpp"
#include "ui/screens/compose.hpp"

namespace quill::test_support {

class ScreenTest : public ::testing::Test {
protected:
    explicit ScreenTest(bool empty = true) {
        RigOptions o;
        o.cli.empty = empty;
        rig_ = std::make_unique<AppRig>(o);
        app().blink_time = 0.0;  // the bright phase
    }

    App& app() { return rig_->app(); }
    AppRig& rig() { return *rig_; }
    Track& track() { return app().project.tracks[app().active_track()]; }

    // The frame as the composer draws it now, in blink phase 0 or 1.
    OledBuffer compose(int phase = 0) {
        app().blink_time = phase == 0 ? 0.0 : 0.45;
        return compose_oled(app(), screen_clock(app()));
    }

    // Marks a panel key held without running the dispatcher.
    void hold(PanelKind kind, std::uint8_t index = 0) { app().held_keys[panel_key(kind, index)] = 1; }

    // A sample of n frames, silent but for one frame.
    static SharedSample spike(std::size_t n, std::size_t at = 0, float level = 1.0f) {
        auto s = std::make_shared<SampleData>();
        s->left.assign(n, 0.0f);
        s->right.assign(n, 0.0f);
        if (at < n) s->left[at] = level;
        return s;
    }

private:
    std::unique_ptr<AppRig> rig_;
};

}  // namespace quill::test_support
