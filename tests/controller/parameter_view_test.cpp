// What the knobs stand for and where they point: held trigs' locks, the page
// map with a locked envelope mode, every screen's knob pointers, the held trig
// lists and the active track's sample.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_alloc/counting_new.hpp"
#include "support/app_rig.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::RigOptions;

RigOptions empty_project() {
    RigOptions o;
    o.cli.empty = true;
    return o;
}

// Marks a panel key held without running the dispatcher.
void hold(App& app, PanelKind kind, std::uint8_t index = 0) { app.held_keys[panel_key(kind, index)] = 1; }

// s counts from the start of the pattern, not of the visible page, and app.track is not checked
// here, so call this before a test moves the track out of range.
Trig& step(App& app, std::size_t s) { return app.project.tracks[app.track].steps[s]; }

SharedSample frames(std::size_t n) {
    auto s = std::make_shared<SampleData>();
    s->left.assign(n, 0.5f);
    s->right.assign(n, -0.5f);
    return s;
}

TEST(ParameterView, HeldTrigLockWinsInGridAndStepRecording) {
    AppRig rig(empty_project());
    App& app = rig.app();
    // The track's 90 and the locks 40 and 10 differ, so each result tells where it came from; the
    // flag in EffectiveParam is true for a lock.
    app.project.tracks[0].values[pid::FREQ] = 90;
    step(app, 4).on = true;
    step(app, 4).set_lock(pid::FREQ, 40);
    step(app, 6).on = true;
    step(app, 6).set_lock(pid::FREQ, 10);
    hold(app, PanelKind::Trig, 2);  // an empty step is passed over
    hold(app, PanelKind::Trig, 4);
    hold(app, PanelKind::Trig, 6);

    EXPECT_EQ(app.effective_param(pid::FREQ), (EffectiveParam{90, false}));  // no recording mode
    app.grid_recording = true;
    EXPECT_EQ(app.effective_param(pid::FREQ), (EffectiveParam{40, true}));
    // In keyboard mode a held trig key does not stand for a step, so the lock is ignored although
    // grid recording is still on.
    app.keyboard_mode = true;
    EXPECT_EQ(app.effective_param(pid::FREQ), (EffectiveParam{90, false}));
    app.keyboard_mode = false;
    app.grid_recording = false;
    app.step_recording = true;
    EXPECT_EQ(app.effective_param(pid::FREQ), (EffectiveParam{40, true}));

    // The first held trig decides even without a lock: key 7's lock is not used.
    step(app, 4).locks.clear();
    // The search stops at step 4, the first held trig that is on, and falls back to the track's 90
    // instead of going on to the 10 at step 6.
    EXPECT_EQ(app.effective_param(pid::FREQ), (EffectiveParam{90, false}));

    // A lock trig counts; the visible page moves the steps.
    app.step_page = 1;
    // With page 1 in view the held key 2 means step 16 + 2 = 18. It comes before the other two
    // held keys, so its lock of 7 decides.
    step(app, 18).on = true;
    step(app, 18).lock_trig = true;
    step(app, 18).set_lock(pid::FREQ, 7);
    EXPECT_EQ(app.effective_param(pid::FREQ), (EffectiveParam{7, true}));

    // Ids outside the table, from a file's lock for one, name nothing.
    step(app, 18).set_lock(200, 5);
    // The held trig does carry a lock for 200, yet the result is 0 and not 5: an id outside the
    // table has to be ruled out whatever the locks say.
    EXPECT_EQ(app.effective_param(200), (EffectiveParam{0, false}));
    EXPECT_EQ(app.effective_param(-1), (EffectiveParam{0, false}));
    app.track = 99;  // past the tracks: the last one
    app.project.tracks[15].values[pid::FREQ] = 33;
    EXPECT_EQ(app.effective_param(pid::FREQ), (EffectiveParam{33, false}));
}

TEST(ParameterView, LockedEnvelopeModeSwitchesTheAmpLayout) {
    AppRig rig(empty_project());
    App& app = rig.app();
    app.page = Page::Amp;
    const auto ids = [&] {
        std::vector<int> out;
        for (const auto& k : app.page_knob_values()) out.push_back(k ? *k : -1);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<int>{20, 21, 22, -1, 59, 60, 23, 24}));  // AHD
    app.grid_recording = true;
    step(app, 0).on = true;
    // Parameter 60 is the envelope mode, 0 on the track and 1 in this lock. The layout must follow
    // the value in force for the held trig: parameter 22 moves from the third knob to the second,
    // and 57 and 58 take the next two.
    step(app, 0).set_lock(60, 1);
    hold(app, PanelKind::Trig, 0);
    EXPECT_EQ(ids(), (std::vector<int>{20, 22, 57, 58, 59, 60, 23, 24}));  // ADSR while held
    app.held_keys[panel_key(PanelKind::Trig, 0)] = 0;
    // With the key up the second knob is 21 again, though no event was sent to refresh the map: it
    // follows the held keys as they are when asked.
    EXPECT_EQ(ids()[1], 21);
    EXPECT_EQ(app.project.tracks[0].values[60], 0);  // the track is not changed
}

// One row of the table below. set_up starts from the reset state; knobs 0 to 7 are A to H, 8 is
// LEVEL and 9 MAIN VOL. An empty want means the knob has no pointer, which is not the same as a
// pointer at 0.
struct FractionCase {
    std::string name;
    std::function<void(App&)> set_up;
    std::uint8_t knob;
    std::optional<float> want;
};

TEST(ParameterView, KnobPointersOnEveryScreen) {
    // Makes a set_up that changes the screen and nothing else. s is captured by value because the
    // inner function outlives this call.
    const auto on = [](Screen s) { return [s](App& a) { a.screen = s; }; };
    // In the plain rows the fraction is the value's place between its own lowest and highest. VEL
    // starts at 1, so 64 gives (64 - 1) / (127 - 1) = 0.5; tempo 165 is half way from 30 to 300.
    // RESET 0 means INF and sits at the top, though it is the smallest number. A rotation of 0 is
    // the middle of a range with both signs, but with a single step there is nothing to rotate and
    // the pointer rests at 0.
    const std::vector<FractionCase> cases = {
        {"MAIN VOL anywhere", [](App& a) { a.screen = Screen::Tempo; a.project.master = 127; }, 9, 1.0f},
        {"LEVEL: track level", [](App& a) { a.project.tracks[0].level = 127; }, 8, 1.0f},
        {"LEVEL on SEND FX: the effect's VOL",
         [](App& a) { a.screen = Screen::SendFx; a.send_fx_page = 1; a.project.fx[17] = 127; }, 8, 1.0f},
        {"LEVEL on MIXER: mixer VOL", [](App& a) { a.screen = Screen::Mixer; a.project.fx[35] = 0; }, 8, 0.0f},
        {"main: NOTE", [](App& a) { a.project.tracks[0].values[0] = 127; }, 0, 1.0f},
        {"main: VEL from its minimum 1", [](App& a) { a.project.tracks[0].values[1] = 64; }, 1, 0.5f},
        {"main: SAMP over the slot list",
         [](App& a) {
             // A sample in slot 4 stretches the list to 0 to 4, so SAMP 2 points half way.
             a.page = Page::Src;
             a.project.set_sample(4, SampleRef{"d", "/d.wav"});
             a.project.tracks[0].values[pid::SAMP] = 2;
         },
         3, 0.5f},
        {"main: SAMP without slots", [](App& a) { a.page = Page::Src; }, 3, 0.0f},
        {"main: a knob without a parameter", [](App& a) { a.page = Page::Src; }, 2, std::nullopt},
        {"above the last screen is the main screen",
         [](App& a) { a.screen = static_cast<Screen>(200); a.project.tracks[0].values[0] = 0; }, 0, 0.0f},
        {"TEMPO A: project tempo", [](App& a) { a.screen = Screen::Tempo; a.project.bpm = 165.0f; }, 0, 0.5f},
        {"TEMPO B: pattern tempo in force",
         [](App& a) { a.screen = Screen::Tempo; a.project.ptn_tempo = true; a.project.pbpm = 300.0f; }, 1, 1.0f},
        {"TEMPO C", on(Screen::Tempo), 2, std::nullopt},
        {"TEMPO D: swing", [](App& a) { a.screen = Screen::Tempo; a.project.swing = 65; }, 3, 0.5f},
        {"TEMPO E: metronome", [](App& a) { a.screen = Screen::Tempo; a.project.metro.on = true; }, 4, 1.0f},
        {"TEMPO F: beats", [](App& a) { a.screen = Screen::Tempo; a.project.metro.sig_n = 16; }, 5, 1.0f},
        {"TEMPO G: preroll", [](App& a) { a.screen = Screen::Tempo; a.project.metro.preroll = 8; }, 6, 0.5f},
        {"TEMPO H: volume", [](App& a) { a.screen = Screen::Tempo; a.project.metro.vol = 127; }, 7, 1.0f},
        {"LENGTH A", [](App& a) { a.screen = Screen::Length; a.project.length = 128; }, 0, 1.0f},
        {"LENGTH B: pattern speed", [](App& a) { a.screen = Screen::Length; a.project.setup.speed = 3; }, 1, 0.5f},
        {"LENGTH C per pattern", on(Screen::Length), 2, std::nullopt},
        {"LENGTH C per track",
         [](App& a) { a.screen = Screen::Length; a.project.setup.per_track = true; a.project.setup.change = 512; }, 2,
         0.5f},
        {"LENGTH D: RESET INF",
         [](App& a) { a.screen = Screen::Length; a.project.setup.per_track = true; a.project.setup.reset = 0; }, 3,
         1.0f},
        {"LENGTH B per track",
         [](App& a) { a.screen = Screen::Length; a.project.setup.per_track = true; a.project.setup.tspeed[0] = 6; },
         1, 1.0f},
        {"RECORDER A", [](App& a) { a.screen = Screen::Sampling; a.recorder.source = 9; }, 0, 0.5f},
        {"RECORDER C", on(Screen::Sampling), 2, std::nullopt},
        {"RECORDER F", [](App& a) { a.screen = Screen::Sampling; a.recorder.length = 65; }, 5, 0.5f},
        {"RECORDER H", [](App& a) { a.screen = Screen::Sampling; a.recorder.armed = true; }, 7, 1.0f},
        {"trim without a take", on(Screen::Trim), 4, std::nullopt},
        {"trim E: start",
         [](App& a) {
             a.screen = Screen::Trim;
             // The view is optional and has to exist before its fields can be set; the start then
             // points at 250 / 1000 = 0.25.
             a.sampler_view = SamplerView{};
             a.sampler_view->take = frames(1000);
             a.sampler_view->start = 250;
         },
         4, 0.25f},
        {"trim F: deepest zoom",
         [](App& a) {
             a.screen = Screen::Trim;
             a.sampler_view = SamplerView{};
             a.sampler_view->take = frames(1000);  // 1000 / 2^3 = 125
             // How far the zoom goes depends on the take's length, so for these 1000 frames 3 is
             // already full scale.
             a.sampler_view->zoom = 3;
         },
         5, 1.0f},
        {"SEND FX A: delay TIME", [](App& a) { a.screen = Screen::SendFx; a.project.fx[0] = 128; }, 0, 1.0f},
        {"SEND FX: an empty row", [](App& a) { a.screen = Screen::SendFx; a.send_fx_page = 1; }, 6, std::nullopt},
        {"MIXER page 1: track 2's level",
         [](App& a) { a.screen = Screen::Mixer; a.mixer_page = 1; a.project.tracks[1].level = 127; }, 1, 1.0f},
        {"MIXER page 3: no knob", [](App& a) { a.screen = Screen::Mixer; a.mixer_page = 3; }, 4, std::nullopt},
        {"KEYBOARD SETUP A", [](App& a) { a.screen = Screen::KbSetup; a.project.kb.scale = 35; }, 0, 1.0f},
        {"KEYBOARD SETUP D", on(Screen::KbSetup), 3, std::nullopt},
        {"QUANTIZE E", [](App& a) { a.screen = Screen::Quantize; a.project.quant.trk[0] = 127; }, 4, 1.0f},
        {"QUANTIZE A", on(Screen::Quantize), 0, std::nullopt},
        {"SEQUENCER A: pulses of 16", [](App& a) { a.screen = Screen::Sequencer; a.project.euc[0].pl1 = 8; }, 0, 0.5f},
        {"SEQUENCER E: rotation 0", on(Screen::Sequencer), 4, 0.5f},
        {"SEQUENCER G: rotation at one step",
         [](App& a) { a.screen = Screen::Sequencer; a.project.length = 1; a.project.euc[0].tro = 0; }, 6, 0.0f},
        {"SEQUENCER H", [](App& a) { a.screen = Screen::Sequencer; a.project.euc[0].op = 3; }, 7, 1.0f},
        {"CREATE SLICE GRID E", [](App& a) { a.screen = Screen::SliceGrid; a.slice_grid_count = 64; }, 4, 1.0f},
        {"CREATE SLICE GRID H", [](App& a) { a.screen = Screen::SliceGrid; a.slice_grid_transient = true; }, 7, 1.0f},
        {"slice editor without a sample", on(Screen::SliceEdit), 4, std::nullopt},
        {"slice editor E: the selected slice's start",
         [](App& a) {
             a.screen = Screen::SliceEdit;
             a.sample_buffers = {frames(1000)};
             a.project.tracks[0].values[pid::SAMP] = 1;
             a.project.tracks[0].slices = {{0, 500, 0}, {500, 1000, 600}};
             // The cursor is brought back to the second of two slices, which starts at frame 500
             // of 1000.
             a.slice_view.cursor = 9;  // past the last: the last
         },
         4, 0.5f},
        {"slice editor A: LINKED", [](App& a) {
             a.screen = Screen::SliceEdit;
             a.sample_buffers = {frames(1000)};
             a.project.tracks[0].values[pid::SAMP] = 1;
             a.project.tracks[0].slices = {{0, 1000, 0}};
             // Linked puts the pointer at the low end, unlike the metronome, armed and transient
             // switches above, which point to 1 when on.
             a.slice_view.linked = true;
         },
         0, 0.0f},
        {"SETUP list", on(Screen::Setup), 0, std::nullopt},
        {"SETUP MODULATION A",
         [](App& a) {
             a.screen = Screen::Setup;
             a.setup_page = 5;
             a.setup_item = 1;
             a.project.tracks[0].values[113] = 34;
         },
         0, 0.5f},
        {"SETUP MODULATION E",
         [](App& a) {
             a.screen = Screen::Setup;
             a.setup_page = 5;
             // -64 is the bottom of a signed range, so the pointer is at 0: the fraction is
             // measured from the minimum and not from zero.
             a.project.tracks[0].values[109] = -64;
         },
         4, 0.0f},
        {"SETTINGS", on(Screen::Settings), 0, std::nullopt},
        {"LEVEL on SETTINGS", [](App& a) { a.screen = Screen::Settings; a.project.tracks[0].level = 0; }, 8, 0.0f},
        {"no knob 10", [](App&) {}, 10, std::nullopt},
    };
    AppRig rig(empty_project());
    App& app = rig.app();
    const Project start = app.project;
    for (const FractionCase& c : cases) {
        // Back to the start: the project and every field a case sets.
        app.project = start;
        app.screen = Screen::Main;
        app.page = Page::Trig;
        // One App serves the whole table. A new case that sets some other App field needs a reset
        // here too, or its value leaks into the rows after it.
        app.send_fx_page = app.mixer_page = app.setup_page = app.setup_item = 0;
        app.recorder = RecorderSetup{};
        app.sampler_view.reset();
        app.slice_view = SliceView{};
        app.sample_buffers.clear();
        app.slice_grid_count = 16;
        app.slice_grid_transient = false;
        c.set_up(app);
        const std::optional<float> got = app.knob_fraction(c.knob);
        // ASSERT ends the test on a mismatch, so both values exist when they are dereferenced
        // below.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
        if (got) {
            EXPECT_NEAR(*got, *c.want, 1e-6) << c.name;
        }
    }
}

TEST(ParameterView, ActiveTrackSampleNeedsTwoFrames) {
    AppRig rig(empty_project());
    App& app = rig.app();
    // Three slots for three outcomes: too short, not loaded, and just long enough. SAMP v reads
    // slot v - 1, and 0 means no sample.
    app.sample_buffers = {frames(1), nullptr, frames(2)};
    const auto samp = [&](std::int16_t v) {
        app.project.tracks[0].values[pid::SAMP] = v;
        return app.active_track_sample();
    };
    EXPECT_EQ(samp(0), nullptr);
    EXPECT_EQ(samp(1), nullptr);  // one frame
    EXPECT_EQ(samp(2), nullptr);  // not loaded
    EXPECT_EQ(samp(3), app.sample_buffers[2]);
    EXPECT_EQ(samp(4), nullptr);  // past the list
    EXPECT_EQ(samp(-3), nullptr);
}

TEST(ParameterView, HeldTrigListsInKeyOrder) {
    AppRig rig(empty_project());
    App& app = rig.app();
    app.step_page = 1;
    for (const std::size_t s : {16, 19, 21, 30}) step(app, s).on = true;
    step(app, 19).lock_trig = true;
    // With page 1 in view, key k stands for step 16 + k. The keys go down out of order, yet the
    // lists below come out sorted by key.
    for (const std::uint8_t k : {14, 5, 3, 0, 1}) hold(app, PanelKind::Trig, k);  // key 1 holds an empty step

    // Note trigs come as step numbers; 19 is missing because it is a lock trig.
    EXPECT_EQ(app.held_note_trig_steps(), (HeldSteps{16, 21, 30}));
    EXPECT_EQ(app.held_trig_steps_knob(16, 16), (HeldTrigKeys{0, 3, 5, 14}));  // the lock trig too
    // This query gives key numbers, not steps. The first argument is the step under key 0, the
    // second how many keys to look at: 4 covers keys 0 to 3.
    EXPECT_EQ(app.held_trig_steps_knob(16, 4), (HeldTrigKeys{0, 3}));
    // The search starts at key 4, so step 16 under key 0 drops out.
    EXPECT_EQ(collect_held_note_trigs(app, 0, 16, 4, 15), (HeldSteps{21, 30}));
    EXPECT_TRUE(app.held_trig_steps_knob(1000, 16).empty());

    // The key is still down in held_keys; the suppressed list overrides it.
    app.suppressed_keys.push_back(panel_key(PanelKind::Trig, 0));  // held for a chord: not held
    EXPECT_EQ(app.held_note_trig_steps(), (HeldSteps{21, 30}));
}

TEST(ParameterView, OneFrameOfKnobQueriesAllocatesNothing) {
    AppRig rig(empty_project());
    App& app = rig.app();
    app.grid_recording = true;
    step(app, 0).on = true;
    step(app, 0).set_lock(pid::FREQ, 3);
    hold(app, PanelKind::Trig, 0);
    for (const Screen s : {Screen::Main, Screen::Tempo, Screen::Length, Screen::Mixer, Screen::Sequencer}) {
        app.screen = s;
        // The guard starts after the screen is set and is new for each screen, so its count covers
        // the queries alone.
        test::CountAllocations guard;
        float sum = 0.0f;
        const KnobMap knobs = app.page_knob_values();
        // Adding up the results puts each of them to use, so no query is left without an effect; a
        // knob without a pointer adds 0.
        for (std::uint8_t k = 0; k < KNOB_COUNT; ++k) sum += app.knob_fraction(k).value_or(0.0f);
        // The two lists count too: their results have to live without the heap.
        sum += static_cast<float>(app.held_note_trig_steps().size() + app.held_trig_steps_knob(0, 16).size());
        EXPECT_EQ(guard.counts().allocations, 0u) << static_cast<int>(s);
        EXPECT_TRUE(knobs[0].has_value());
        EXPECT_GE(sum, 0.0f);
    }
}

}  // namespace
}  // namespace quill
