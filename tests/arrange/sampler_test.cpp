// The sampler from the panel: the StartRecording buffer, REC NOW, ARM and the
// take's preview and discard.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "arrange_bench.hpp"
#include "ui/controller/sampler_buffer.hpp"

namespace quill::arrange_tests {
namespace {

// Checks the sampler by the commands it leaves for the engine: a start hands over a StartRecording
// buffer, a changed setting re-arms the waiting one, and a stop or a preview is a command of its
// own. Reading the commands empties the queue, so the order of reads matters and a later check
// sees only what came after the last one. The engine's recording flag is set by hand where a
// running recording is needed. A full buffer holds 66 s at 48000 Hz, or 3,168,000 frames per
// channel.
constexpr std::uint64_t FULL_BUFFER = 48000 * 66;

// The StartRecording buffers among the waiting commands.
std::vector<std::unique_ptr<RecordBuffer>> buffers(AppRig& rig, std::vector<std::string>* others = nullptr) {
    std::vector<std::unique_ptr<RecordBuffer>> out;
    for (EngineCommand& c : rig.take_commands()) {
        // The buffer is moved out of its command, so the caller owns it from here on. Other
        // commands are taken off the queue too and are lost unless `others` is given.
        if (auto* s = std::get_if<cmd::StartRecording>(&c.payload)) out.push_back(std::move(s->buffer));
        else if (others) others->push_back(test_support::describe(c));
    }
    return out;
}

TEST(Sampler, TheLimitFollowsRecLengthAndTempoWithinOneBuffer) {
    struct Case {
        const char* name;
        std::int16_t length;
        float bpm;
        std::uint64_t frames;
    };
    // A step is a quarter of a beat: at 120 BPM it lasts 0.125 s, so 16 steps make 2 s or 96000
    // frames. At 20 BPM it lasts 0.75 s and 128 steps would need 96 s, which is cut to the 66 s
    // the buffer can hold.
    const Case cases[] = {
        {"R.LEN 16 at 120 BPM: 2 s", 16, 120.0f, 96000},
        {"R.LEN 128 at 30 BPM: 64 s", 128, 30.0f, 64 * 48000},
        {"R.LEN 128 at 20 BPM: at most 66 s", 128, 20.0f, FULL_BUFFER},
        {"MAX", RECORD_LENGTH_MAX, 120.0f, FULL_BUFFER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArrangeBench b;
        App& app = b.app();
        app.project.bpm = c.bpm;
        app.recorder.length = c.length;
        app.recorder.source = 5;  // track 4
        app.start_sampler(false);
        auto sent = buffers(b.rig);
        ASSERT_EQ(sent.size(), 1u);
        const RecordBuffer& buffer = *sent[0];
        EXPECT_EQ(buffer.length, c.frames);
        // The storage has its full size whatever the limit in `length` is. That leaves room for a
        // longer R.LEN to be applied to a buffer already waiting.
        EXPECT_EQ(buffer.left.size(), FULL_BUFFER);
        EXPECT_EQ(buffer.right.size(), FULL_BUFFER);
        EXPECT_EQ(buffer.rate, 48000u);
        EXPECT_EQ(buffer.written, 0u);
        EXPECT_EQ(buffer.source_mode, RECORD_TRACK);
        // Sources count the tracks from 2 on, so source 5 becomes the zero-based track index 3.
        EXPECT_EQ(buffer.source_index, 3);
        EXPECT_FALSE(buffer.armed);
    }
    // The pattern's own tempo counts in PATTERN tempo mode.
    EXPECT_EQ(record_span(16, 48000, 60.0f).limit, 192000u);
    // Without a sample rate there is no room for a single frame, so the capacity is 0.
    EXPECT_EQ(record_span(16, 0, 120.0f).capacity, 0u);
}

TEST(Sampler, ClosedInputsRefuseWithTheirMessageAndSendNothing) {
    struct Case {
        const char* name;
        std::uint64_t source;
        std::optional<std::string> input_error;
        std::string message;
    };
    const Case cases[] = {
        {"IN not open yet", RECORD_SOURCE_INPUT, std::nullopt, "The audio input is not open yet"},
        {"IN failed", RECORD_SOURCE_INPUT, "No input device", "No input device"},
        {"USB", RECORD_SOURCE_USB, std::nullopt,
         "SRC = USB: set SETTINGS > SYSTEM > USB CONFIG to USB AUDIO/MIDI, and select PC USB IN in AUDIO ROUTING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArrangeBench b;
        App& app = b.app();
        app.recorder.source = c.source;
        // Both streams are closed first, so that the refusal depends on the chosen source and on
        // input_error alone. A stored error text takes precedence over the general "not open yet".
        app.input_stream.reset();
        app.usb_in_stream.reset();
        app.input_error = c.input_error;
        app.recorder.start_mode = 1;  // THRES: ARM starts at once
        app.set_arm(true);
        EXPECT_EQ(b.rig.status(), c.message);
        EXPECT_TRUE(b.rig.commands().empty());
        b.set_message("-");
        app.record_now();  // the refusal stays the message
        EXPECT_EQ(b.rig.status(), c.message);
        EXPECT_TRUE(b.rig.commands().empty());
    }
}

TEST(Sampler, RecordNowStartsOrStops) {
    ArrangeBench b;
    App& app = b.app();
    app.screen = Screen::Sampling;
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.rig.status(), "RECORD NOW: MAIN");
    auto sent = buffers(b.rig);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->source_mode, RECORD_MAIN);

    // The same YES key starts or stops depending on this flag, which belongs to the engine's
    // shared state and not to the App.
    store(b.rig.shared().recording, std::uint8_t{1});
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.rig.commands(), std::vector<std::string>{"StopRecording"});

    ArrangeBench none(key_tests::empty_project(RigEngine::None));
    none.app().record_now();
    EXPECT_EQ(none.rig.status(), "No audio device: the sampler cannot record");
}

TEST(Sampler, ArmStartsOnThresholdOrWaitsForPlay) {
    ArrangeBench b;
    App& app = b.app();
    app.recorder.start_mode = 1;  // THRES
    app.recorder.threshold = 127;
    b.rig.press(PanelKind::Samples);
    b.rig.tap(PanelKind::Yes);  // SAMPLING + YES: ARM
    EXPECT_TRUE(app.recorder.armed);
    auto sent = buffers(b.rig);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0]->armed);
    // The panel's 0 to 127 is scaled by 1 / 127, so the top value 127 becomes exactly 1.0.
    EXPECT_FLOAT_EQ(sent[0]->threshold, 1.0f);
    b.rig.tap(PanelKind::No);  // SAMPLING + NO: ARM off
    b.rig.release(PanelKind::Samples);
    EXPECT_FALSE(app.recorder.armed);
    EXPECT_EQ(b.rig.status(), "ARM off");
    EXPECT_EQ(b.rig.commands(), std::vector<std::string>{"StopRecording"});

    app.recorder.start_mode = 0;  // PLAY
    app.set_arm(true);
    // With start mode PLAY, arming sends nothing; the buffer goes out when PLAY is pressed,
    // together with the command that starts the pattern.
    EXPECT_TRUE(b.rig.commands().empty());
    app.set_arm(true);  // armed again: the sampler waits for PLAY again
    EXPECT_EQ(b.rig.commands(), std::vector<std::string>{"StopRecording"});
    app.screen = Screen::Main;
    b.rig.tap(PanelKind::Play);
    std::vector<std::string> others;
    EXPECT_EQ(buffers(b.rig, &others).size(), 1u);
    EXPECT_EQ(others, std::vector<std::string>{"StartOrPause"});

    store(b.rig.shared().recording, std::uint8_t{1});
    app.set_arm(false);  // a recording that runs is not cut
    EXPECT_TRUE(b.rig.commands().empty());
    EXPECT_EQ(b.rig.status(), "ARM off");
}

// A size of this process from /proc/self/status ("VmRSS", "VmHWM"), in bytes.
std::int64_t process_bytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1)) * 1024;
    return 0;
}

TEST(Sampler, ArmedKnobTurnsGoIntoTheWaitingBufferWithinBoundedMemory) {
    ArrangeBench b;
    App& app = b.app();
    app.screen = Screen::Sampling;
    app.recorder.start_mode = 1;  // THRES
    app.recorder.threshold = 127;
    app.recorder.length = 16;
    app.recorder.source = 5;  // track 4
    b.rig.turn(7, 1);  // H: ARM, the threshold recording waits
    ASSERT_TRUE(app.recorder.armed);

    // The temporary stream is closed at the end of this statement, so the reset has reached the
    // kernel before the starting size is read.
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const std::int64_t before = process_bytes("VmRSS");
    for (int i = 0; i < 60; ++i) b.rig.turn(3, -1);  // D: THRES, a step at a time
    b.rig.turn(5, 16);                               // F: R.LEN 32
    b.rig.turn(0, 1);                                // A: SRC
    (void)app.sampler_jobs.wait_idle(std::chrono::seconds(10));
    // The present size is taken as well, so the result is still meaningful where the peak is not
    // reported and reads 0.
    const std::int64_t peak = std::max(process_bytes("VmHWM"), process_bytes("VmRSS"));
    // A new buffer for every one of the 62 turns would be 62 * 2 * 3,168,000 samples, far past
    // this limit even at one byte each. Staying below it shows that the turns do not pile up
    // buffers.
    EXPECT_LT(peak - before, std::int64_t{100} << 20);

    std::vector<std::string> others;
    auto sent = buffers(b.rig, &others);
    ASSERT_EQ(sent.size(), 1u);  // the ARM's buffer, kept by the engine
    EXPECT_TRUE(sent[0]->armed);
    EXPECT_EQ(sent[0]->left.size(), FULL_BUFFER);
    EXPECT_EQ(sent[0]->left[0], 0.0f);
    EXPECT_EQ(sent[0]->right[FULL_BUFFER - 1], 0.0f);
    // 60 threshold turns, one R.LEN turn and one SRC turn give one re-arm each. Entry 59 is the
    // last threshold turn, 127 - 60 = 67, still with the old length and track; entry 61 carries
    // all three changes, with 32 steps of 6000 frames making 192000.
    ASSERT_EQ(others.size(), 62u);
    EXPECT_EQ(others[59], "RearmRecording(mode 1, index 3, length 96000, threshold 0.527559)");  // 67 / 127
    EXPECT_EQ(others[61], "RearmRecording(mode 1, index 4, length 192000, threshold 0.527559)");  // track 5, 32 at 120

    // Once the engine handed the buffer back (here: ARM off) the next ARM
    // sends a new one; so does a device of another rate.
    app.set_arm(false);
    EXPECT_EQ(b.rig.commands(), std::vector<std::string>{"StopRecording"});
    app.set_arm(true);
    EXPECT_EQ(buffers(b.rig).size(), 1u);
    // The waiting buffer was sized for 48000 Hz, and 66 s now take twice the frames. The next knob
    // turn therefore has to send a new buffer instead of re-arming the old one.
    app.audio->sample_rate = 96000;
    b.rig.turn(3, -1);
    sent = buffers(b.rig);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->left.size(), 96000u * 66);
}

// Sets up a finished take without recording one: 1000 frames trimmed to 100..900, open on the TRIM
// screen with track 6 selected. The preview commands must carry these same bounds and this track.
struct TakeBench : ArrangeBench {
    TakeBench() {
        SamplerView view;
        auto take = std::make_shared<SampleData>();
        take->left.assign(1000, 0.25f);
        take->right = take->left;
        take->name = "RECORDING";
        view.take = take;
        view.start = 100;
        view.end = 900;
        app().sampler_view = view;
        app().screen = Screen::Trim;
        app().track = 6;
    }
    // Empties the queue like buffers(), but sorts out the previews. Other commands are appended to
    // `others`, which is not cleared, so a second call with the same vector adds to what the first
    // one found.
    std::vector<cmd::PreviewSample> previews(std::vector<std::string>& others) {
        std::vector<cmd::PreviewSample> out;
        for (EngineCommand& c : rig.take_commands()) {
            if (auto* p = std::get_if<cmd::PreviewSample>(&c.payload)) out.push_back(std::move(*p));
            else others.push_back(test_support::describe(c));
        }
        return out;
    }
};

TEST(Sampler, FuncYesPreviewsTheTakeByItsMode) {
    {
        SCOPED_TRACE("LOOP LATCHED: the second FUNC + YES ends the loop");
        TakeBench b;
        b.app().sampler_view->preview_mode = 3;
        b.func_tap(PanelKind::Yes);
        std::vector<std::string> others;
        auto started = b.previews(others);
        ASSERT_EQ(started.size(), 1u);
        EXPECT_TRUE(started[0].loop);
        EXPECT_EQ(started[0].track, 6u);
        EXPECT_EQ(started[0].start, 100u);
        EXPECT_EQ(started[0].end, 900u);
        // The tap has already released YES, so the absence of a stop here shows that a latched
        // loop plays on after the release.
        EXPECT_TRUE(others.empty());
        b.func_tap(PanelKind::Yes);
        EXPECT_TRUE(b.previews(others).empty());
        EXPECT_EQ(others, std::vector<std::string>{"StopPreview(track 6)"});
        EXPECT_FALSE(b.app().preview_track);
    }
    {
        SCOPED_TRACE("ONE SHOT LATCHED: every FUNC + YES restarts it");
        TakeBench b;
        b.app().sampler_view->preview_mode = 2;
        b.func_tap(PanelKind::Yes);
        b.func_tap(PanelKind::Yes);
        std::vector<std::string> others;
        auto started = b.previews(others);
        // Both taps are read together: two starts but one stop, which belongs to the restart. Were
        // the release of YES to stop a latched sound as well, there would be more.
        EXPECT_EQ(started.size(), 2u);
        EXPECT_FALSE(started[0].loop);
        EXPECT_EQ(others, std::vector<std::string>{"StopPreview(track 6)"});
    }
    {
        SCOPED_TRACE("ONE SHOT: the YES release stops it");
        TakeBench b;
        b.rig.press(PanelKind::Func);
        b.rig.press(PanelKind::Yes);
        std::vector<std::string> others;
        // Read while YES is still down, so that the next read holds nothing but what the release
        // sends.
        EXPECT_EQ(b.previews(others).size(), 1u);
        b.rig.release(PanelKind::Yes);
        b.rig.release(PanelKind::Func);
        EXPECT_TRUE(b.previews(others).empty());
        EXPECT_EQ(others, std::vector<std::string>{"StopPreview(track 6)"});
    }
}

TEST(Sampler, FuncNoDiscardsTheTake) {
    TakeBench b;
    App& app = b.app();
    // The looping preview is started first so that the discard has something to stop; its start
    // command is then dropped from the queue, leaving the stop as the one command to check.
    app.sampler_view->preview_mode = 3;
    b.func_tap(PanelKind::Yes);
    b.rig.take_commands();
    b.func_tap(PanelKind::No);
    EXPECT_FALSE(app.sampler_view);
    EXPECT_FALSE(app.preview_track);
    EXPECT_EQ(app.screen, Screen::Sampling);
    EXPECT_EQ(b.rig.status(), "Recording discarded");
    EXPECT_EQ(b.rig.commands(), std::vector<std::string>{"StopPreview(track 6)"});
    // The discard left for the SAMPLING screen, where YES means record now. Going back to TRIM
    // sends FUNC + YES down the preview path with no take to play.
    app.screen = Screen::Trim;
    b.func_tap(PanelKind::Yes);  // no take: nothing
    EXPECT_TRUE(b.rig.commands().empty());
}

}  // namespace
}  // namespace quill::arrange_tests
