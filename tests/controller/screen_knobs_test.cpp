// Knobs on the other screens: TEMPO, the take's trim view, SEND FX, KEYBOARD
// SETUP, SEQUENCER (Euclid), MIXER, PAGE SETUP and the lengths, and the
// MACHINE list.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "params/param_defs.hpp"
#include "ui/controller/knob_messages.hpp"
#include "ui/controller/machine_list.hpp"
#include "ui/controller/page_lengths.hpp"
#include "key_bench.hpp"

namespace quill::key_tests {
namespace {

// Starts a test directly on one screen by setting app().screen, without pressing the keys that
// would open it. func_turn lets go of FUNC after the turn, so whatever the release triggers has
// already happened when it returns; a test that needs the state in between presses and releases
// FUNC itself.
struct ScreenBench : KeyBench {
    explicit ScreenBench(Screen s) { app().screen = s; }
    void func_turn(std::uint8_t knob, std::int32_t s) {
        rig.press(PanelKind::Func);
        rig.turn(knob, s);
        rig.release(PanelKind::Func);
    }
};

// While FUNC is held the new tempo waits in app.tap and the project keeps its own; the release
// moves it over. One detent from 120.4 prepares the whole number 121.0, not 121.4.
TEST(TempoKnobs, FuncAPreparesTheTempoForFuncsRelease) {
    ScreenBench b(Screen::Tempo);
    b.app().project.bpm = 120.4f;
    b.rig.press(PanelKind::Func);
    b.rig.turn(0, 1);
    EXPECT_FLOAT_EQ(b.app().project.bpm, 120.4f);
    EXPECT_EQ(b.app().tap, std::optional<float>(121.0f));
    b.rig.release(PanelKind::Func);
    EXPECT_FLOAT_EQ(b.app().project.bpm, 121.0f);
    EXPECT_FLOAT_EQ(b.next_frame_tempo(), 121.0f);
}

// Knob B moves the tempo by 0.1 BPM a detent, so 3 detents give 120.3, and by 0.8 with FUNC. bpm
// is put back to 120 in between so that the two steps do not add up. Swing stops at 50 and 80.
TEST(TempoKnobs, FineTempoSwingAndBeatValues) {
    ScreenBench b(Screen::Tempo);
    Project& p = b.app().project;
    p.bpm = 120.0f;
    b.rig.turn(1, 3);
    EXPECT_NEAR(p.bpm, 120.3f, 1e-4);
    p.bpm = 120.0f;
    b.func_turn(1, 1);
    EXPECT_NEAR(p.bpm, 120.8f, 1e-4);

    b.rig.turn(3, -100);
    EXPECT_EQ(p.swing, 50);
    b.rig.turn(3, 100);
    EXPECT_EQ(p.swing, 80);

    struct Case {
        std::uint8_t from;
        int dir;
        std::vector<std::uint8_t> then;
    };
    // The beat value moves along 1, 2, 4, 8, 16 and stops at both ends, which the repeated last
    // values check. A stored 3 is not on that list and acts as 4 would: up gives 8, down gives 2.
    const Case cases[] = {{4, 1, {8, 16, 16}}, {4, -1, {2, 1, 1}}, {3, 1, {8}}, {3, -1, {2}}};
    for (const Case& c : cases) {
        p.metro.sig_d = c.from;
        for (const std::uint8_t v : c.then) {
            b.func_turn(5, c.dir * 5);  // one place per turn
            EXPECT_EQ(p.metro.sig_d, v) << int{c.from} << " " << c.dir;
        }
    }
}

// Switching to the pattern tempo copies the project's 99 BPM and swing 60, so the pattern starts
// from the same values. From then on knob A edits pbpm alone: 99 plus 2 detents is 101, while bpm
// stays at 99.
TEST(TempoKnobs, PatternModeTakesTheProjectTempo) {
    ScreenBench b(Screen::Tempo);
    Project& p = b.app().project;
    p.bpm = 99.0f;
    p.swing = 60;
    b.func_turn(4, 1);
    EXPECT_TRUE(p.ptn_tempo);
    EXPECT_EQ(p.pbpm, std::optional<float>(99.0f));
    EXPECT_EQ(p.pswing, std::optional<std::int16_t>(60));
    EXPECT_EQ(b.rig.status(), knob_msg::TEMPO_PATTERN);
    b.rig.turn(0, 2);
    EXPECT_EQ(p.pbpm, std::optional<float>(101.0f));
    EXPECT_FLOAT_EQ(p.bpm, 99.0f);
    b.rig.turn(4, 1);  // the metronome
    EXPECT_TRUE(p.metro.on);
    EXPECT_EQ(b.rig.status(), knob_msg::METRONOME_ON);
}

// The first turn comes before any take exists and only has to do no harm. With a take, the markers
// are clamped to its 48000 frames and the start stays at least one frame before the end.
TEST(TrimKnobs, PreviewModeAndMarkersOnTheTake) {
    ScreenBench b(Screen::Trim);
    App& app = b.app();
    b.rig.turn(3, 1);  // no take: nothing
    auto take = std::make_shared<SampleData>();
    take->left.assign(48000, 0.1f);
    take->right = take->left;
    SamplerView v;
    v.take = take;
    v.start = 9600;
    v.end = 38400;
    // Mode 3 is the last one, so a further turn up stays there and still shows the mode's name.
    v.preview_mode = 3;
    app.sampler_view = v;
    app.dirty = false;
    b.rig.turn(3, 1);
    EXPECT_EQ(app.sampler_view->preview_mode, 3);
    EXPECT_EQ(b.rig.status(), "PREVIEW: LOOP LATCHED");
    b.rig.turn(4, -1'000'000);
    EXPECT_EQ(app.sampler_view->start, 0u);
    // The end goes to its limit before the start is pushed up. The end is exclusive and may equal
    // the length, 48000, so the start then stops at 47999.
    b.rig.turn(7, 1'000'000);
    EXPECT_EQ(app.sampler_view->end, 48000u);
    b.rig.turn(4, 1'000'000);
    EXPECT_EQ(app.sampler_view->start, 47999u);
    // Moving the markers of a take does not count as a change to the project.
    EXPECT_FALSE(app.dirty);
}

TEST(OtherScreenKnobs, SendFxKeyboardSetupAndQuantize) {
    KeyBench b;
    App& app = b.app();
    app.screen = Screen::SendFx;
    app.send_fx_page = 1;
    // The default is read rather than written out, so the check holds whatever value a new project
    // has.
    const std::int16_t vol = app.project.fx[17];
    b.rig.turn(LEVEL_KNOB, -1);
    EXPECT_EQ(app.project.fx[17], vol - 1);

    app.screen = Screen::KbSetup;
    // The scale stops at 35 however far the knob turns, and a turn down leaves the root at 0
    // instead of wrapping.
    b.rig.turn(0, 100);
    b.rig.turn(1, -3);
    b.rig.turn(2, 1);
    EXPECT_EQ(app.project.kb.scale, 35);
    EXPECT_EQ(app.project.kb.root, 0);
    EXPECT_TRUE(app.project.kb.fold);

    app.screen = Screen::Quantize;
    // Knob E writes the entry of the selected track, here index 2, and stops at 127; knob H writes
    // the pattern's value whichever track is selected.
    app.track = 2;
    b.rig.turn(4, 200);
    b.rig.turn(7, 5);
    EXPECT_EQ(app.project.quant.trk[2], 127);
    EXPECT_EQ(app.project.quant.ptn, 5);
}

TEST(EuclidKnobs, PulsesAndRotationsStayWithinTheLength) {
    ScreenBench b(Screen::Sequencer);
    Project& p = b.app().project;
    p.length = 12;
    // A stored count above the length is brought down to it before the detent is applied, so one
    // step down gives 11 and not 15.
    p.euc[0].pl1 = 16;  // counts as 12
    b.rig.turn(0, -1);
    EXPECT_EQ(p.euc[0].pl1, 11);
    b.rig.turn(0, 100);
    EXPECT_EQ(p.euc[0].pl1, 12);

    p.length = 16;
    // Rotation runs from minus to plus the length less one, so 15 either way for 16 steps. With a
    // length of 1 that range is just 0, and ro2 cannot move.
    for (int i = 0; i < 4; ++i) b.rig.turn(4, 8);
    EXPECT_EQ(p.euc[0].ro1, 15);
    for (int i = 0; i < 8; ++i) b.rig.turn(4, -100);
    EXPECT_EQ(p.euc[0].ro1, -15);

    p.length = 1;
    b.rig.turn(5, 3);
    EXPECT_EQ(p.euc[0].ro2, 0);

    // Knob C leaves the length alone here and only shows a message.
    b.rig.turn(2, 1);
    EXPECT_EQ(b.rig.status(), knob_msg::LEN_PER_TRACK);
    EXPECT_EQ(p.length, 1u);
}

// Baking replaces the grid with the Euclid hits. A hit keeps the locks already on its step but
// becomes a note trig, as step 5's lock trig shows. Every other step is emptied, locks included.
TEST(EuclidKnobs, FuncOffBakesTheHitsIntoGridTrigs) {
    ScreenBench b(Screen::Sequencer);
    Project& p = b.app().project;
    b.rig.turn(3, 1);
    EXPECT_TRUE(p.euc[0].on);
    EXPECT_EQ(b.rig.status(), knob_msg::EUCLID_ON);
    p.euc[0].pl1 = 4;  // hits on steps 1, 5, 9, 13
    std::vector<Trig>& steps = p.tracks[0].steps;
    steps[0].set_lock(pid::FREQ, 20);
    steps[4].lock_trig = true;
    steps[1].on = true;
    steps[1].set_lock(pid::FREQ, 30);
    // This trig lies past the 16 steps in use. It must go too, so the loop below runs over all
    // stored steps and not just the pattern's length.
    steps[20].on = true;
    b.func_turn(3, -1);
    EXPECT_FALSE(p.euc[0].on);
    EXPECT_EQ(b.rig.status(), knob_msg::EUCLID_BAKED);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const bool hit = i < 16 && i % 4 == 0;
        EXPECT_EQ(steps[i].on, hit) << i;
        if (!hit) {
            EXPECT_TRUE(steps[i].is_empty()) << i;
        }
    }
    EXPECT_EQ(steps[0].lock(pid::FREQ), std::optional<std::int16_t>(20));
    EXPECT_FALSE(steps[4].lock_trig);
}

// fx[32] holds the source and fx[37] the DUAL switch. The top value is 19 with DUAL off, while
// with DUAL on 19 is passed over: 18 goes straight to 20.
TEST(MixerKnobs, SidechainSourceSkipsAndDualRemaps) {
    ScreenBench b(Screen::Mixer);
    App& app = b.app();
    std::vector<std::int16_t>& fx = app.project.fx;
    app.mixer_page = 0;  // SCS is knob F
    fx[37] = 1;
    fx[32] = 18;
    b.rig.turn(5, 1);
    EXPECT_EQ(fx[32], 20);
    fx[37] = 0;
    fx[32] = 19;
    b.rig.turn(5, 1);
    EXPECT_EQ(fx[32], 19);
    fx[32] = 0;
    b.rig.turn(5, 1);
    EXPECT_EQ(b.rig.status(), knob_msg::NOT_COMP);

    // Switching DUAL converts the stored source so that it stays valid: 19 becomes 20 when it goes
    // on, and 20 becomes 19 when it goes off. Switching it off on page 5 also takes the view back
    // to page 4.
    fx[32] = 19;
    app.mixer_page = 4;  // DUAL is knob C
    b.rig.turn(2, 1);
    EXPECT_EQ(fx[37], 1);
    EXPECT_EQ(fx[32], 20);
    app.mixer_page = 5;
    b.rig.turn(2, -1);
    EXPECT_EQ(fx[32], 19);
    EXPECT_EQ(app.mixer_page, 4u);

    app.mixer_page = 1;
    app.project.tracks[3].level = 120;
    b.rig.turn(3, 30);
    EXPECT_EQ(app.project.tracks[3].level, 127);
}

TEST(Lengths, AutocopyFillsTheNewPages) {
    ScreenBench b(Screen::Length);
    App& app = b.app();
    std::vector<Trig>& steps = app.project.tracks[2].steps;
    // Lock and micro timing are set as well, because the copies are compared as whole trigs.
    // Growing to 40 steps opens pages 2 and 3, so the trig repeats at 3 + 16 and 3 + 32; step
    // index 51 is on page 4 and stays off.
    steps[3].on = true;
    steps[3].set_lock(pid::FREQ, 11);
    steps[3].micro = 5;
    app.set_track_length(40);
    EXPECT_EQ(b.rig.status(), "LENGTH 40 (3 pages)");
    EXPECT_EQ(steps[19], steps[3]);
    EXPECT_EQ(steps[35], steps[3]);
    EXPECT_FALSE(steps[51].on);

    app.step_page = 2;
    app.set_track_length(20);  // shorter: trigs stay, the page follows
    EXPECT_TRUE(steps[35].on);
    EXPECT_EQ(app.step_page, 1u);
}

TEST(Lengths, PageSetupKnobsAndKeys) {
    ScreenBench b(Screen::Length);
    App& app = b.app();
    Project& p = app.project;
    // PAGE goes to the end of the next page of 16 and wraps from 128 to 16. A length of 20 is
    // already on page 2, so the next is three full pages, 48.
    for (const auto& [from, to] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
             {16, 32}, {112, 128}, {128, 16}, {20, 48}}) {
        p.length = from;
        b.rig.tap(PanelKind::Page);
        EXPECT_EQ(p.length, to) << from;
    }
    // FUNC and DOWN shorten the pattern by one step, but not below 2.
    p.length = 2;
    b.rig.press(PanelKind::Func);
    b.rig.tap(PanelKind::Down);
    EXPECT_EQ(p.length, 2u);
    p.length = 3;
    b.rig.tap(PanelKind::Down);
    b.rig.release(PanelKind::Func);
    EXPECT_EQ(p.length, 2u);

    // Five detents move the speed by a single place.
    b.rig.turn(1, 5);
    EXPECT_EQ(p.setup.speed, SPEED_1X + 1);
    app.dirty = false;
    b.rig.turn(3, 1);  // RESET only in PER TRACK mode
    EXPECT_FALSE(app.dirty);
    p.setup.per_track = true;
    // RESET is a ring where 1024 and 0 are neighbours, so it passes from one to the other both
    // ways. CHANGE, turned by 5000, stops at 1024 instead.
    p.setup.reset = 1024;
    b.rig.turn(3, 1);
    EXPECT_EQ(p.setup.reset, 0);
    b.rig.turn(3, -1);
    EXPECT_EQ(p.setup.reset, 1024);
    b.rig.turn(2, 5000);
    EXPECT_EQ(p.setup.change, 1024);
    p.setup.tlen[0] = 0;  // a stored 0 counts as 1
    b.rig.turn(0, 3);
    EXPECT_EQ(p.setup.tlen[0], 4);
    EXPECT_EQ(b.rig.status(), "TRACK 1 LENGTH 4 (1 page)");
}

TEST(MachineList, OpensAtTheChoiceAndApplies) {
    KeyBench b;
    App& app = b.app();
    app.page = Page::Fltr;
    app.project.tracks[0].values[pid::MACH] = 9;  // out of range: the last row
    // The tab comes from the page on show, FLTR, and not from the number of the page key pressed
    // with FUNC.
    b.rig.press(PanelKind::Func);
    b.rig.tap(PanelKind::PageKey, 1);
    b.rig.release(PanelKind::Func);
    EXPECT_EQ(app.screen, Screen::Machine);
    EXPECT_EQ(app.machine_tab, 1u);
    EXPECT_EQ(app.machine_cursor, 5u);
    b.rig.tap(PanelKind::Down);
    EXPECT_EQ(app.machine_cursor, 5u);
    b.rig.tap(PanelKind::Up);
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(app.project.tracks[0].values[pid::MACH], 4);
    EXPECT_EQ(b.rig.status(), "FLTR MACHINE: COMB+");
    EXPECT_EQ(app.screen, Screen::Main);

    // A MIDI track has no filter, so YES only gives the reason and closes the list; the stored
    // machine number stays at 4.
    app.project.tracks[0].machine = Machine::Midi;
    app.open_machine_list();
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.rig.status(), knob_msg::MIDI_NO_FILTER);
    EXPECT_EQ(app.project.tracks[0].values[pid::MACH], 4);
    EXPECT_EQ(app.screen, Screen::Main);

    app.page = Page::Trig;
    app.open_machine_list();
    EXPECT_EQ(app.machine_tab, 0u);
    EXPECT_EQ(app.machine_cursor, machine_list_row(Machine::Midi));
    // With no sample chosen, picking SLICE still changes the machine, but the status asks for a
    // sample. The page moves from TRIG to SRC.
    app.project.tracks[0].values[pid::SAMP] = 0;
    b.rig.turn(LEVEL_KNOB, -2);  // up two rows: SLICE
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(app.project.tracks[0].machine, Machine::Slice);
    EXPECT_EQ(b.rig.status(), knob_msg::LOAD_SAMPLE_HINT);
    EXPECT_EQ(app.page, Page::Src);
}

}  // namespace
}  // namespace quill::key_tests
