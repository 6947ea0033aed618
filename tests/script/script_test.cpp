// The --do script and the screenshot sequence of a scripted run, frame by frame
// on the App test bench: when items run, what they call, when the capture is
// asked for and when the run ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/parse_command_line.hpp"
#include "support/app_rig.hpp"
#include "ui/script/script.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::RigOptions;
using Kind = PanelInput::Kind;

// Drives a scripted run through the App test bench one frame at a time. Command lines go through
// the real parser into the rig's options, and each rig.frame() then advances the script or the
// screenshot sequence. The script tests look at the recorded panel inputs, the screenshot tests at
// the requests and closes recorded by the window. No writer runs in the sequence tests: the test
// itself plays that part by setting the request's pending counter to 0.
CliOptions command_line(std::vector<std::string> args) {
    const CliParseResult parsed = parse_command_line(args);
    const CliOptions* options = std::get_if<CliOptions>(&parsed);
    EXPECT_NE(options, nullptr);
    // EXPECT_NE does not stop the test, so a command line that fails to parse still needs a value
    // to return here instead of a null dereference.
    return options ? *options : CliOptions{};
}

RigOptions rig_options(std::vector<std::string> args) {
    RigOptions o;
    o.engine = test_support::RigEngine::None;
    o.cli = command_line(std::move(args));
    return o;
}

TEST(ScriptSteps, TheFirstTwoFramesRunNothingThenOneFrameTakesUntilAWait) {
    AppRig rig(rig_options({"--empty", "--do", "+trk,t9,-trk"}));
    rig.frame();
    rig.frame();
    EXPECT_TRUE(rig.inputs().empty());
    rig.frame();
    const auto& in = rig.inputs();
    // Three items give four inputs, because t9 is both a press and a release. Panel indices start
    // at 0, so t9 is trig 8.
    ASSERT_EQ(in.size(), 4u);
    EXPECT_TRUE(in[0].is(Kind::Press, PanelKind::Trk));
    EXPECT_TRUE(in[1].is(Kind::Press, PanelKind::Trig, 8));
    EXPECT_TRUE(in[1].was_held(PanelKind::Trk));
    EXPECT_TRUE(in[2].is(Kind::Release, PanelKind::Trig, 8));
    EXPECT_TRUE(in[3].is(Kind::Release, PanelKind::Trk));
    EXPECT_TRUE(rig.app().script.empty());
}

TEST(ScriptSteps, AWaitDelaysTheNextItemAndEveryFrameRepaints) {
    struct Case {
        const char* script;
        // The frame that reaches a wait ends there. With wait:5 five frames pass and the sixth
        // runs t2; wait:0 still costs the step to the next frame.
        int frames_between;  // frames from the first item's frame to the second's
    };
    for (const Case c : {Case{"t1,wait:5,t2", 6}, Case{"t1,wait:0,t2", 1}}) {
        SCOPED_TRACE(c.script);
        AppRig rig(rig_options({"--empty", "--do", c.script}));
        int first = -1, second = -1;
        // Twelve frames are enough for the longer case, which presses t1 in frame 3 and t2 in
        // frame 9. The bound keeps a script that stalls from looping forever.
        for (int frame = 1; frame <= 12 && second < 0; ++frame) {
            const int before = rig.repaint().immediate;
            // Read before the frame runs, since that frame may take the last item and leave the
            // script empty although it was still running.
            const bool running = !rig.app().script.empty() || rig.app().script_wait > 0;
            rig.frame();
            if (running) {
                EXPECT_GT(rig.repaint().immediate, before) << "frame " << frame;
            }
            for (const auto& seen : rig.inputs()) {
                // The whole input list is scanned after every frame, so the check on first keeps
                // the earliest frame in which the press was seen.
                if (seen.is(Kind::Press, PanelKind::Trig, 0) && first < 0) first = frame;
                if (seen.is(Kind::Press, PanelKind::Trig, 1) && second < 0) second = frame;
            }
        }
        EXPECT_EQ(first, 3);
        EXPECT_EQ(second - first, c.frames_between);
    }
}

TEST(ScriptSteps, TurnsAreSingleDetentsAndAReleaseOfAnUnheldKeyCallsNothing) {
    AppRig rig(rig_options({"--empty", "--do", "A-3,L+2,-t4"}));
    for (int i = 0; i < 3; ++i) rig.frame();
    const auto& in = rig.inputs();
    // A-3 gives three turns of -1 and L+2 two turns of +1. The release of t4, which nothing holds,
    // adds no sixth input.
    ASSERT_EQ(in.size(), 5u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(in[static_cast<std::size_t>(i)].turned(0, -1));
    EXPECT_TRUE(in[3].turned(LEVEL_KNOB, 1));
    EXPECT_TRUE(in[4].turned(LEVEL_KNOB, 1));
}

TEST(ScriptSteps, AKeyHeldByTheScriptAndAnotherSourceStaysHeldAfterTheScriptsRelease) {
    // The wait of 0 puts +func in frame 3 and -func in frame 4, which leaves room for a second
    // press between them.
    AppRig rig(rig_options({"--empty", "--do", "+func,wait:0,-func"}));
    for (int i = 0; i < 3; ++i) rig.frame();
    rig.press(PanelKind::Func);  // the mouse on FUNC too
    rig.frame();
    // The script has let go by now, but the press from the rig still holds the key; only the
    // release below brings it up.
    EXPECT_TRUE(rig.app().is_key_down(PanelKind::Func));
    rig.release(PanelKind::Func);
    EXPECT_FALSE(rig.app().is_key_down(PanelKind::Func));
}

// ---- the screenshot sequence

class ScreenshotSequence : public ::testing::Test {
protected:
    ScreenshotSequence() {
        RigOptions o = rig_options({"--empty", "--screenshot=intro"});
        // The argument text is set apart from the parsed options; the request must carry it
        // unchanged in args.
        o.arguments = "--empty --screenshot=intro";
        rig_ = std::make_unique<AppRig>(o);
    }
    // Frames until the capture is asked for; how many it took.
    int frames_to_request() {
        int n = 0;
        // The limit of 100 ends the loop when no request ever comes.
        while (rig_->window().screenshots.empty() && n < 100) {
            rig_->frame();
            ++n;
        }
        return n;
    }
    std::unique_ptr<AppRig> rig_;
};

TEST_F(ScreenshotSequence, TheRequestFollowsTheTwelfthQuietFrameAndTheCloseTheWriter) {
    // The frame that ends the start-up wait is the first quiet one, the
    // twelfth asks for the picture.
    EXPECT_EQ(frames_to_request(), 1 + 12);
    ASSERT_EQ(rig_->window().screenshots.size(), 1u);
    const ScreenshotRequest& r = rig_->window().screenshots[0];
    EXPECT_EQ(r.png_path.parent_path().filename(), "quillbeat-shots");
    EXPECT_EQ(r.png_path.filename(), "shot-" + std::to_string(r.time_ms) + "-intro.png");
    EXPECT_EQ(r.log_path, r.png_path.parent_path() / "shots.log");
    // The time comes from the rig's clock, so the file name checked above can be worked out from
    // the request itself.
    EXPECT_EQ(r.time_ms, static_cast<std::uint64_t>(rig_->clock().wall_ms()));
    EXPECT_EQ(r.args, "--empty --screenshot=intro");
    ASSERT_TRUE(r.pending);
    EXPECT_EQ(r.pending->load(), 1u);

    // While pending is 1 the run must stay open, however many frames pass within the timeout.
    for (int i = 0; i < 5; ++i) rig_->frame();
    EXPECT_EQ(rig_->window().closes, 0);
    r.pending->store(0);  // the writer is done
    rig_->frame();
    EXPECT_EQ(rig_->window().closes, 1);
    // One more frame shows that the close is asked for once and that no second capture follows.
    rig_->frame();
    EXPECT_EQ(rig_->window().closes, 1);
    EXPECT_EQ(rig_->window().screenshots.size(), 1u);
}

TEST_F(ScreenshotSequence, AWriterThatNeverAnswersTimesOutAfterSixHundredFrames) {
    frames_to_request();
    testing::internal::CaptureStderr();
    // Pending is left at 1 throughout. The run outlasts exactly this many frames, and the close
    // comes within the two after them.
    for (std::uint32_t i = 0; i < SCREENSHOT_TIMEOUT_FRAMES; ++i) rig_->frame();
    EXPECT_EQ(rig_->window().closes, 0);
    rig_->frame();
    rig_->frame();
    EXPECT_EQ(rig_->window().closes, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "screenshot timed out\n");
}

TEST(ScreenshotRuns, TheStatusMessageGoesUnlessKeptAndTheRunLeavesNoTrace) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        std::vector<std::string> args{"--empty", "--screenshot", "--do", "t1"};
        if (keep) args.push_back("--keep-message");
        RigOptions o = rig_options(args);
        o.engine = test_support::RigEngine::Recorded;
        AppRig rig(o);
        rig.press(PanelKind::Trig, 3);  // a key held in the run stays held without focus
        rig.frame();
        rig.frame();
        // Set after the two idle frames, so it is the third frame, the first to run the script,
        // that must clear the message or keep it.
        rig.app().set_status_message("last item");
        rig.lose_focus();
        rig.frame();
        EXPECT_EQ(rig.status(), keep ? "last item" : "");
        EXPECT_TRUE(rig.app().is_key_down(PanelKind::Trig, 3));
        EXPECT_FALSE(WINDOW_MOUSE_FOCUS);
        EXPECT_EQ(rig.app().blink_time, 0.0);
        bool silent_refresh = false;
        for (const EngineCommand& c : rig.take_commands())
            if (const auto* refresh = std::get_if<cmd::RefreshPattern>(&c.payload))
                silent_refresh = refresh->snapshot && refresh->snapshot->master == 0 &&
                                 refresh->snapshot->metro_vol == 0;
        EXPECT_TRUE(silent_refresh);
        rig.close();
        // Closing must store no session, so a screenshot run does not replace the user's own.
        EXPECT_FALSE(rig.storage().get("session"));
        EXPECT_TRUE(rig.window().zooms.empty());
    }
}

}  // namespace
}  // namespace quill
