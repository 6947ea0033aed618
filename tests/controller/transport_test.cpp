// REC, PLAY and STOP: the commands they send and the recording modes.
#include <gtest/gtest.h>

#include "key_bench.hpp"

namespace quill::key_tests {
namespace {

using Commands = std::vector<std::string>;

struct RecPlayCase {
    const char* name;
    RigEngine engine;
    bool playing;
    std::uint8_t preroll;
    Commands sent;
};

TEST(TransportKeys, RecPlayStartsLiveRecording) {
    const RecPlayCase cases[] = {
        {"stopped, preroll 2", RigEngine::Recorded, false, 2, {"SetPreroll(2)", "StartOrPause"}},
        {"stopped, no preroll", RigEngine::Recorded, false, 0, {"StartOrPause"}},
        {"playing", RigEngine::Recorded, true, 2, {}},
        {"no audio device", RigEngine::None, false, 2, {}},
    };
    const std::string live_on = fmt::format(key_msg::LIVE_ON, key_msg::NOT_QUANTIZED);
    for (const RecPlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeyBench b(empty_project(c.engine));
        App& app = b.app();
        app.project.metro.preroll = c.preroll;
        app.grid_recording = true;
        if (c.engine != RigEngine::None) b.playing(c.playing);

        b.rig.press(PanelKind::Rec);  // GRID RECORDING off
        b.rig.tap(PanelKind::Play);
        EXPECT_TRUE(app.live_recording);
        EXPECT_FALSE(app.grid_recording || app.step_recording);
        if (c.engine != RigEngine::None) {
            EXPECT_EQ(b.rig.status(), live_on);
            EXPECT_EQ(b.rig.commands(), c.sent);
        } else {
            // Said as PLAY is, its start kept for the first output.
            EXPECT_EQ(b.rig.status(), fmt::format(key_msg::NO_OUTPUT_PLAY, key_msg::NO_OUTPUT_ADVICE));
            EXPECT_TRUE(app.outage.plays_on_return());
        }

        // PLAY again during the same REC press toggles the quantizing.
        b.rig.tap(PanelKind::Play);
        EXPECT_TRUE(app.live_quantized);
        EXPECT_EQ(b.rig.status(), key_msg::LIVE_QUANTIZED);
        b.rig.tap(PanelKind::Play);
        EXPECT_EQ(b.rig.status(), key_msg::LIVE_NOT_QUANTIZED);
        if (c.engine != RigEngine::None) {
            EXPECT_TRUE(b.rig.commands().empty());
        }
        b.rig.release(PanelKind::Rec);
    }
}

TEST(TransportKeys, ANewRecPressStartsLiveRecordingAgain) {
    KeyBench b;
    App& app = b.app();
    b.playing(true);
    b.rig.press(PanelKind::Rec);
    b.rig.tap(PanelKind::Play);
    b.rig.tap(PanelKind::Play);  // quantized
    b.rig.release(PanelKind::Rec);

    b.rig.press(PanelKind::Rec);  // LIVE -> GRID
    EXPECT_TRUE(app.grid_recording);
    EXPECT_FALSE(app.live_recording);
    EXPECT_EQ(b.rig.status(), key_msg::GRID_ON);
    b.rig.tap(PanelKind::Play);
    EXPECT_TRUE(app.live_recording);
    EXPECT_TRUE(app.live_quantized);
    EXPECT_EQ(b.rig.status(), fmt::format(key_msg::LIVE_ON, key_msg::QUANTIZED));
    b.rig.release(PanelKind::Rec);

    // PLAY alone ends LIVE RECORDING and the pattern plays on; STOP stops.
    b.rig.tap(PanelKind::Play);
    EXPECT_FALSE(app.live_recording);
    EXPECT_EQ(b.rig.status(), key_msg::LIVE_OFF_PLAYING);
    EXPECT_TRUE(b.rig.commands().empty());
    b.rig.tap(PanelKind::Play);
    b.rig.tap(PanelKind::Stop);
    EXPECT_EQ(b.rig.commands(), (Commands{"StartOrPause", "StopPlayback"}));
}

TEST(TransportKeys, StopEndsLiveRecordingAndStops) {
    KeyBench b;
    b.app().live_recording = true;
    b.rig.tap(PanelKind::Stop);
    EXPECT_FALSE(b.app().live_recording);
    EXPECT_EQ(b.rig.status(), key_msg::LIVE_OFF);
    EXPECT_EQ(b.rig.commands(), (Commands{"StopPlayback"}));
}

TEST(TransportKeys, RecTogglesGridAndItsReleaseEndsStepRecording) {
    KeyBench b;
    App& app = b.app();
    app.mute_mode = true;
    b.rig.tap(PanelKind::Rec);
    EXPECT_TRUE(app.grid_recording);
    EXPECT_FALSE(app.mute_mode);
    EXPECT_EQ(b.rig.status(), key_msg::GRID_ON);
    b.rig.tap(PanelKind::Rec);
    EXPECT_FALSE(app.grid_recording);
    EXPECT_EQ(b.rig.status(), key_msg::GRID_OFF);

    // In STEP RECORDING, REC changes no mode; released alone it ends STEP.
    app.step_recording = true;
    app.grid_recording = true;
    b.rig.press(PanelKind::Rec);
    EXPECT_TRUE(app.grid_recording && app.step_recording);
    EXPECT_EQ(b.rig.status(), key_msg::GRID_ON);
    b.rig.release(PanelKind::Rec);
    EXPECT_FALSE(app.step_recording);
    EXPECT_EQ(b.rig.status(), key_msg::STEP_OFF);

    // Used with STOP or PLAY, its release leaves STEP RECORDING on.
    app.step_recording = true;
    b.rig.press(PanelKind::Rec);
    app.rec_combined = true;  // as REC + STOP marks it
    b.rig.release(PanelKind::Rec);
    EXPECT_TRUE(app.step_recording);
}

}  // namespace
}  // namespace quill::key_tests
