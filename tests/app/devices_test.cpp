// The audio step of the frame: the input and USB devices open when wanted,
// the routing word and the record source follow, recordings come back.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/app_rig.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::RigOptions;

// Each test changes a setting, level or screen, runs a frame, and checks the streams, the commands
// and the routing word that follow from it. Devices come from a fake host whose table is filled
// before the App starts. The frame acts on differences from what it did last, so repeated frames
// with nothing changed must stay quiet. This helper looks for one command among others, because a
// frame may also send commands that the test is not about.
bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(AppDevices, InputOpensOnceWhenTheInLevelRises) {
    for (const bool has_input : {true, false}) {
        SCOPED_TRACE(has_input);
        RigOptions o;
        o.prepare_host = [&](TestAudioHost& host) {
            if (!has_input) return;
            host.table.push_back(TestDevice{.name = "Rig In", .input = true});
            // The default is an index into the table, taken after the push so that it holds
            // whatever the table contained before.
            host.default_input = host.table.size() - 1;
        };
        AppRig rig(o);
        rig.frame();
        rig.take_commands();
        EXPECT_FALSE(rig.app().input_stream);
        rig.app().project.fx[38] = 10;  // IN level
        rig.frame();
        const auto commands = rig.commands();
        if (has_input) {
            EXPECT_TRUE(rig.app().input_stream);
            EXPECT_TRUE(contains(commands, "SetInputRing(ring)"));
            EXPECT_EQ(rig.status(), "Audio input: Rig In");
        } else {
            EXPECT_EQ(rig.app().input_error, "no audio input device");
            EXPECT_EQ(rig.status(), "No audio input: no audio input device");
        }
        // Clearing the message makes a second attempt visible, whether it worked or failed. A
        // failed open must not be retried on each frame while the level stays up.
        rig.app().status_message.reset();
        rig.frame();
        rig.frame();
        EXPECT_FALSE(rig.app().status_message);  // no second attempt, no second message
        EXPECT_FALSE(contains(rig.commands(), "SetInputRing(ring)"));
    }
}

TEST(AppDevices, NewUsbOutDeviceTakesTheEnginesRingOver) {
    RigOptions o;
    o.settings.usb_config = 2;
    o.settings.usb_dev_out = "USB A";
    o.prepare_host = [](TestAudioHost& host) {
        host.table.push_back(TestDevice{.name = "USB A", .output = true});
        host.table.push_back(TestDevice{.name = "USB B", .output = true});
    };
    AppRig rig(o);
    rig.frame();
    auto commands = rig.commands();
    EXPECT_TRUE(contains(commands, "SetUsbOutRing(ring)"));
    EXPECT_EQ(rig.app().usb_out_stream->device_name, "USB A");

    rig.app().settings_menu.settings.usb_dev_out = "USB B";
    rig.frame();
    commands = rig.commands();
    // The engine has to let go of the old device's ring before it gets the new one, so the none
    // command must come first in the list.
    const auto none = std::find(commands.begin(), commands.end(), "SetUsbOutRing(none)");
    const auto ring = std::find(commands.begin(), commands.end(), "SetUsbOutRing(ring)");
    ASSERT_NE(none, commands.end());
    ASSERT_NE(ring, commands.end());
    EXPECT_LT(none, ring);
    EXPECT_EQ(rig.status(), "USB OUT: USB B");

    // A name that is not in the table closes the running stream too: the App does not stay on USB
    // B.
    rig.app().settings_menu.settings.usb_dev_out = "Gone";
    rig.frame();
    EXPECT_FALSE(rig.app().usb_out_stream);
    EXPECT_EQ(rig.status(), "USB OUT did not open: no audio output device \"Gone\"");
}

TEST(AppDevices, RoutingWordFollowsTheSettings) {
    AppRig rig;
    rig.frame();
    EXPECT_EQ(load(rig.shared().routing), 0x20000u);
    Settings& s = rig.app().settings_menu.settings;
    s.usb_config = 2;
    s.usb_out = 3;
    // Without the limit, 20 << 2 would set bit 6, which belongs to the right channel's field; 15
    // fills the four bits from bit 2 exactly.
    s.usb_out_l = 20;  // at most 15
    s.usb_out_r = 2;
    s.pre_post = 0;
    s.usb_in = 0;
    s.usb_to_main_db = 6;
    s.int_to_main = 2;  // AUTO: to main while no USB stream runs
    rig.frame();
    // The fields add up to 0x26CBF. The top term, 1 << 17, is the 0x20000 that was the whole word
    // under the default settings.
    EXPECT_EQ(load(rig.shared().routing), 3u | (15u << 2) | (2u << 6) | (1u << 10) | (1u << 11) | (6u << 12) | (1u << 17));
}

TEST(AppDevices, RecordSourceFollowsTheSamplingScreen) {
    AppRig rig;
    rig.frame();
    EXPECT_TRUE(contains(rig.commands(), "SetRecordSource(mode -1, index 0)"));
    rig.app().screen = Screen::Sampling;
    // Tracks start at source 2 when counted from index 0: source 5 gives index 3. Two frames
    // follow, yet one command is expected, since the source is sent only when it changes.
    rig.app().recorder.source = 5;  // track 4
    rig.frame();
    rig.frame();
    EXPECT_EQ(rig.commands(), (std::vector<std::string>{"SetRecordSource(mode 1, index 3)"}));

    rig.app().preview_track = 2;
    rig.app().screen = Screen::Samples;
    rig.frame();
    EXPECT_EQ(rig.app().preview_track, 2u);  // still previewing on SAMPLES
    // Leaving for a screen without previews ends the preview and tells the engine to stop that
    // track.
    rig.app().screen = Screen::Main;
    rig.frame();
    EXPECT_FALSE(rig.app().preview_track);
    EXPECT_TRUE(contains(rig.commands(), "StopPreview(track 2)"));
}

TEST(AppDevices, FinishedRecordingBecomesTheTake) {
    AppRig rig;
    App& app = rig.app();
    app.recorder.source = 18;  // IN
    app.recorder.armed = true;
    rig.frame();

    // The buffer has room for 100 frames but written is not set, so nothing was recorded. Such a
    // buffer is dropped, and the recorder stays armed on the same screen.
    auto empty = std::make_unique<RecordBuffer>();
    empty->left.assign(100, 0.0f);
    empty->right.assign(100, 0.0f);
    empty->rate = 48000;
    ASSERT_TRUE(rig.push_recording(std::move(empty)));
    rig.frame();
    EXPECT_EQ(app.screen, Screen::Main);
    EXPECT_TRUE(app.recorder.armed);

    auto take = std::make_unique<RecordBuffer>();
    take->left.assign(96000, 0.25f);
    take->right.assign(96000, -0.25f);
    // Half of the 96000 frames were filled. The take is cut to those: 48000 frames at 48000 per
    // second make the 1.00 s in the message.
    take->written = 48000;
    take->length = 96000;
    take->rate = 48000;
    ASSERT_TRUE(rig.push_recording(std::move(take)));
    rig.frame();
    EXPECT_EQ(app.screen, Screen::Trim);
    EXPECT_FALSE(app.recorder.armed);
    ASSERT_TRUE(app.sampler_view);
    EXPECT_EQ(app.sampler_view->frames(), 48000u);
    EXPECT_EQ(rig.status(), "SAMPLED 1.00 s from IN (normalized). Trim it with knobs E and H");
}

}  // namespace
}  // namespace quill
