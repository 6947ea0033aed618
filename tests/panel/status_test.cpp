// What the status bar says, for how long, and where its lines go; the audio
// status of the toolbar.
#include <gtest/gtest.h>

#include "support/app_rig.hpp"
#include "ui/shell/status_bar.hpp"
#include "ui/shell/toolbar.hpp"

namespace quill::shell {
namespace {

using test_support::AppRig;

// A missing line and an empty one both read as "" here, so the checks for absence look at the
// optional itself.
std::string first(const StatusLines& l) { return l.first ? l.first->text : ""; }
std::string second(const StatusLines& l) { return l.second.value_or(""); }

TEST(StatusBar, AMessageShowsForSixSecondsAndFourBesideALearningHint) {
    AppRig rig;
    App& app = rig.app();
    app.set_status_message("Saved");
    // Ages are counted from the App's own stamp, so the test picks exact times without waiting.
    const SteadyTime t0 = app.status_time;
    EXPECT_EQ(first(status_lines(app, t0 + std::chrono::milliseconds(5999))), "Saved");
    EXPECT_FALSE(status_lines(app, t0 + std::chrono::seconds(6)).first);
    EXPECT_EQ(first(status_lines(app, t0 - std::chrono::seconds(30))), "Saved");  // a future stamp is age 0

    // The learning hint takes the first line and pushes the message to the second, in front of the
    // key hints.
    app.map_target = Action::press({PanelKind::Play, 0});
    const StatusLines learning = status_lines(app, t0 + std::chrono::seconds(3));
    EXPECT_EQ(first(learning), "Press a key for PLAY");
    EXPECT_EQ(second(learning), "Saved      Esc = cancel    Del = clear");
    // Four seconds is already too old beside a hint, though the message alone would still show.
    EXPECT_EQ(second(status_lines(app, t0 + std::chrono::seconds(4))), "Esc = cancel    Del = clear");
}

TEST(StatusBar, TheFirstRuleThatAppliesSetsTheLines) {
    AppRig rig;
    App& app = rig.app();
    app.status_message.reset();
    const SteadyTime now = app.now();
    EXPECT_FALSE(status_lines(app, now).first);  // nothing at all: empty

    // State is only added from here on, so each new rule has to win over those before it: armed,
    // sampling, map mode, then a chosen control.
    app.recorder.armed = true;
    app.recorder.start_mode = 1;
    EXPECT_EQ(first(status_lines(app, now)), "ARMED (MAIN): the recording starts at the THRES level");
    EXPECT_EQ(second(status_lines(app, now)), "SAMPLING + NO = cancel");

    store(rig.shared().recording, 1);
    // Multiplying first keeps the tenths: at 48000 Hz this is 110400 frames, or 2.3 s.
    store(rig.shared().recorded_frames, app.sample_rate * 23 / 10);
    // Freshly stamped, so its age cannot be what hides it.
    app.set_status_message("hidden while sampling");
    EXPECT_EQ(first(status_lines(app, app.now())), "SAMPLING MAIN: 2.3 s");
    EXPECT_EQ(second(status_lines(app, app.now())), "YES on the RECORDER screen = stop");

    app.map_mode = true;
    EXPECT_EQ(first(status_lines(app, now)), "MAP KEYS: click a control");
    EXPECT_EQ(second(status_lines(app, now)), "Click Map keys again to stop");
    app.map_target = Action::turn(8, true);
    EXPECT_EQ(first(status_lines(app, now)), "Knob LEVEL  2/2: press the key for +  (increase)");
    app.map_target = Action::turn(0, false);
    EXPECT_EQ(first(status_lines(app, now)), "Knob A  1/2: press the key for \u2212  (decrease)");
}

TEST(StatusBar, LinesCentreOnTheAnchorAndStayInsideTheBarTheLeftEdgeWinning) {
    // 500 - 100 / 2 = 450.
    EXPECT_FLOAT_EQ(status_line_left(100, 500, 12, 1048), 450);
    // Centring gives 980, but the line must start by 1048 - 100 = 948.
    EXPECT_FLOAT_EQ(status_line_left(100, 1030, 12, 1048), 948);  // not past the right edge
    EXPECT_FLOAT_EQ(status_line_left(100, 20, 12, 1048), 12);      // nor before the left
    EXPECT_FLOAT_EQ(status_line_left(2000, 500, 12, 1048), 12);    // wider than the bar: from the left
}

TEST(AudioStatus, RateInKilohertzAndTheLevelsColour) {
    EXPECT_EQ(rate_text(48000), "48 kHz");
    EXPECT_EQ(rate_text(44100), "44.1 kHz");
    EXPECT_EQ(rate_text(22050), "22.05 kHz");
    // The limit itself still counts as green.
    EXPECT_EQ(level_colour(0.95f), toolkit::Color::rgb(70, 230, 100));
    EXPECT_EQ(level_colour(0.96f), toolkit::Color::rgb(255, 70, 75));
}

}  // namespace
}  // namespace quill::shell
