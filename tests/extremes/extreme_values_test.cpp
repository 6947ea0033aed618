// Values from outside at the ends of their width: a project, a kit, presets, a
// stored session and a pattern dump whose every track value, lock value and fx
// value is -32768, then 32767, are loaded and driven through every screen and
// its pages, every knob, every step, the live and step recording paths and the
// engine. Nothing may read past a table (the sanitizer tree checks every read);
// the values stay as they came in until a knob changes them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/midi/midi_sysex_dump.hpp"
#include "cli/value_syntax.hpp"
#include "model/folders.hpp"
#include "model/library_files.hpp"
#include "model/project_files.hpp"
#include "params/counts.hpp"
#include "params/page_map.hpp"
#include "params/param_defs.hpp"
#include "session/session.hpp"
#include "support/app_doubles.hpp"
#include "support/app_rig.hpp"
#include "ui/panel/leds.hpp"
#include "ui/screens/compose.hpp"
#include "ui/shell/status_bar.hpp"
#include "ui/shell/toolbar.hpp"

namespace quill::test_support {
namespace {

constexpr std::size_t LOCK_IDS = 256;  // every id a lock can carry, named or not
constexpr std::size_t MACHINE_COUNT = 8;

Machine machine_of(std::size_t n) { return static_cast<Machine>(n % MACHINE_COUNT); }

// Every value at v and the machines taking turns. With `every_step` every trig
// is on, those of the first page with a lock of every id at v and a preset
// lock on a few of them (one past the pool on the last), the others with two locks each (the
// ids taking turns); else only the first trig is on, with every lock.
void fill_tracks(std::vector<Track>& tracks, std::int16_t v, bool every_step) {
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        Track& track = tracks[t];
        track.machine = machine_of(t);
        track.values.assign(PARAM_COUNT, v);
        track.slices = {{0, 4800, 2400}, {4800, 9600, 4800}};
        for (std::size_t s = 0; s < (every_step ? track.steps.size() : 1); ++s) {
            Trig& trig = track.steps[s];
            trig.on = true;
            if (s < TRIG_KEY_COUNT) {
                if (s % 8 == 0) trig.preset = static_cast<std::uint8_t>(s);
                if (s + 1 == TRIG_KEY_COUNT) trig.preset = 255;
                for (std::size_t id = 0; id < LOCK_IDS; ++id) trig.set_lock(static_cast<std::uint8_t>(id), v);
            } else {
                trig.set_lock(static_cast<std::uint8_t>(2 * s % LOCK_IDS), v);
                trig.set_lock(static_cast<std::uint8_t>((2 * s + 1) % LOCK_IDS), v);
            }
        }
    }
}

Preset extreme_preset(std::int16_t v, std::size_t n) {
    Preset p;
    p.name = "EDGE " + std::to_string(n + 1);
    p.machine = machine_of(n);
    p.values.assign(PARAM_COUNT, v);
    return p;
}

constexpr std::size_t SAMPLE_FRAMES = 4800;  // the second slice lies past its end

// The sample of slot 1, which tracks 9-16 play.
std::shared_ptr<MemorySampleLoader> sample_loader() {
    auto loader = std::make_shared<MemorySampleLoader>();
    SampleData data;
    data.left.assign(SAMPLE_FRAMES, 0.5f);
    data.right.assign(SAMPLE_FRAMES, -0.5f);
    data.name = "EDGE";
    loader->files["edge.wav"] = std::move(data);
    return loader;
}

// 128 steps on every track, at a fast tempo so that the engine plays many of
// them; the stored patterns and the pool hold the same values (the patterns
// the sweep switches to with trigs and locks). So that the sample machines
// play, tracks 9-16 take the sample of slot 1 (their SAMP values and locks);
// every other of their values stays at v.
Project extreme_project(std::int16_t v) {
    Project p = Project::create();
    p.bpm = 300.0f;
    p.length = STEP_COUNT;
    fill_tracks(p.tracks, v, true);
    p.samples = {SampleRef{"EDGE", "edge.wav"}};
    for (std::size_t t = MACHINE_COUNT; t < TRACK_COUNT; ++t) {
        p.tracks[t].values[pid::SAMP] = 1;
        for (Trig& trig : p.tracks[t].steps)
            if (trig.lock(pid::SAMP)) trig.set_lock(pid::SAMP, 1);
    }
    p.fx.assign(FX_COUNT, v);
    for (std::size_t n = 0; n < p.patterns.size(); ++n) {
        Pattern& pattern = p.patterns.edit(n);
        pattern.length = STEP_COUNT;
        for (Track& track : pattern.tracks) track.values.assign(PARAM_COUNT, v);
        if (n == 1 || n == PATTERN_COUNT - 1) fill_tracks(pattern.tracks, v, false);
        pattern.fx.assign(FX_COUNT, v);
    }
    for (std::size_t i = 0; i < p.pool.size(); ++i) p.pool[i] = extreme_preset(v, i);
    p.normalize();
    return p;
}

// ---------------------------------------------------------------- looking

// Everything that reads the App to show it: the device screen in both blink
// phases, the knobs, the lights and the status bar.
void peek(App& app) {
    (void)compose_oled(app, screen_clock(app));
    app.blink_time = 0.45;
    (void)compose_oled(app, screen_clock(app));
    app.blink_time.reset();
    for (std::uint8_t k = 0; k < KNOB_COUNT; ++k) (void)app.knob_fraction(k);
    (void)app.page_knob_values();
    const panel::BlinkClocks clocks{0.0, 0};
    for (std::uint8_t kind = 0; kind <= static_cast<std::uint8_t>(PanelKind::PresetKit); ++kind)
        (void)panel::function_key_led(app, panel_key(static_cast<PanelKind>(kind)), clocks);
    for (std::size_t i = 0; i < TRIG_KEY_COUNT; ++i) (void)panel::trig_key_led(app, i, clocks);
    for (std::size_t j = 0; j < 8; ++j) (void)panel::page_led_brightness(app, j, clocks);
    (void)panel::play_state(app);
    (void)shell::status_lines(app, app.now());
}

// One frame (the engine plays on), then what it shows.
void look(AppRig& rig) {
    rig.frame();
    peek(rig.app());
}

// Every knob one detent each way, with a look at the screen after each turn.
void turn_every_knob(AppRig& rig) {
    for (std::uint8_t k = 0; k < KNOB_COUNT; ++k) {
        for (const std::int32_t d : {1, -1}) {
            rig.turn(k, d);
            peek(rig.app());
        }
    }
}

void with_held(AppRig& rig, PanelKind key, const std::function<void()>& body) {
    rig.press(key);
    body();
    rig.release(key);
}

void select_track(AppRig& rig, std::uint8_t t) {
    with_held(rig, PanelKind::Trk, [&] { rig.tap(PanelKind::Trig, t); });
}

void back_to_main(App& app) {
    app.screen = Screen::Main;
    app.grid_recording = app.step_recording = app.live_recording = app.keyboard_mode = false;
}

// ---------------------------------------------------------------- driving

// Every page and sub-page of the main screen for every track (each machine
// without a sample and with one):
// first only looked at (with and without a held trig), then every knob turned
// (on the track and on the held trig; with FUNC and with TRK held on the
// tracks without a sample).
void main_pages(AppRig& rig) {
    App& app = rig.app();
    for (const bool turn : {false, true}) {
        for (std::uint8_t t = 0; t < TRACK_COUNT; ++t) {
            back_to_main(app);
            select_track(rig, t);
            for (std::uint8_t page = 0; page < PAGE_KEY_COUNT; ++page) {
                rig.tap(PanelKind::PageKey, page);
                const unsigned subs = subpage_count(static_cast<Page>(page), app.project.tracks[t].machine);
                for (unsigned sub = 0; sub < subs; ++sub) {
                    SCOPED_TRACE(testing::Message() << "track " << int(t) << " page " << int(page) << " sub " << sub);
                    if (!turn) {
                        peek(app);
                        app.grid_recording = true;
                        with_held(rig, PanelKind::Trig, [&] { peek(app); });
                        app.grid_recording = false;
                    } else {
                        turn_every_knob(rig);
                        if (t < MACHINE_COUNT) {  // the same routes again on the sample tracks: once is enough
                            with_held(rig, PanelKind::Func, [&] { turn_every_knob(rig); });
                            with_held(rig, PanelKind::Trk, [&] { turn_every_knob(rig); });
                        }
                        app.grid_recording = true;
                        with_held(rig, PanelKind::Trig, [&] { turn_every_knob(rig); });
                        app.grid_recording = false;
                        look(rig);  // the engine takes the changes
                    }
                    rig.tap(PanelKind::PageKey, page);  // the next sub-page
                }
            }
        }
    }
}

// Every step of every page held in GRID RECORDING, its micro timing nudged,
// and the preset-lock knob turned.
void every_step(AppRig& rig) {
    App& app = rig.app();
    back_to_main(app);
    select_track(rig, 1);
    app.grid_recording = true;
    for (std::uint64_t page = 0; page < 8; ++page) {
        app.step_page = page;
        for (std::uint8_t key = 0; key < TRIG_KEY_COUNT; ++key) {
            SCOPED_TRACE(testing::Message() << "step " << page * 16 + key);
            rig.press(PanelKind::Trig, key);
            peek(app);
            rig.tap(PanelKind::Right);
            rig.turn(LEVEL_KNOB, 1);
            peek(app);
            rig.release(PanelKind::Trig, key);
        }
        look(rig);
    }
    back_to_main(app);
}

// Trig keys `from`..15 tapped, each followed by a frame or only a look.
void tap_trig_keys(AppRig& rig, std::uint8_t from, bool frames) {
    for (std::uint8_t key = from; key < TRIG_KEY_COUNT; ++key) {
        rig.tap(PanelKind::Trig, key);
        if (frames) look(rig);
        else peek(rig.app());
    }
}

// LIVE RECORDING by trig keys and KEYBOARD notes while the engine plays, and
// STEP RECORDING of every track in STANDARD and JUMP mode, with rests.
void recording(AppRig& rig) {
    App& app = rig.app();
    back_to_main(app);
    app.live_recording = true;
    tap_trig_keys(rig, 0, true);
    app.keyboard_mode = true;
    tap_trig_keys(rig, 8, true);
    back_to_main(app);

    with_held(rig, PanelKind::Rec, [&] { rig.tap(PanelKind::Stop); });
    ASSERT_TRUE(app.step_recording);
    for (const bool jump : {false, true}) {
        app.step_jump = jump;
        for (std::uint8_t key = 0; key < TRIG_KEY_COUNT; ++key) {
            with_held(rig, PanelKind::Func, [&] { rig.tap(PanelKind::Trig, key); });
            peek(app);
            rig.tap(PanelKind::No);
            peek(app);
        }
        app.keyboard_mode = true;
        tap_trig_keys(rig, 8, false);
        app.keyboard_mode = false;
        look(rig);
    }
    back_to_main(app);
}

// Every screen the command line can open, with its pages, every knob and the
// arrows; SETUP's every row and its page.
void other_screens(AppRig& rig) {
    App& app = rig.app();
    const auto open = [&](std::string_view word, std::vector<std::size_t> menu = {}) {
        back_to_main(app);
        CliOptions o;
        o.screen = std::string(word);
        o.menu = std::move(menu);
        app.apply_panel_options(o);
    };
    for (const std::string_view word : SCREEN_NAMES) {
        SCOPED_TRACE(word);
        open(word);
        look(rig);
        if (app.screen == Screen::Mixer || app.screen == Screen::SendFx || app.screen == Screen::Machine) {
            for (std::uint64_t page = 0; page < 6; ++page) {
                app.mixer_page = page;
                app.send_fx_page = std::min<std::uint64_t>(page, 2);
                app.machine_tab = page % 2;
                peek(app);
                turn_every_knob(rig);
            }
        }
        turn_every_knob(rig);
        for (const PanelKind arrow : {PanelKind::Up, PanelKind::Down, PanelKind::Right, PanelKind::Left}) {
            rig.tap(arrow);
            peek(app);
        }
        look(rig);
    }
    for (std::size_t row = 0; row < 16; ++row) {
        SCOPED_TRACE(testing::Message() << "SETUP row " << row);
        open("setup", {row, 0});
        peek(app);
        turn_every_knob(rig);
        look(rig);
    }
    back_to_main(app);
}

// Copy, paste and clear of held trigs, a track, a parameter page and the
// pattern (each repeated: the undo).
void clipboard(AppRig& rig) {
    App& app = rig.app();
    back_to_main(app);
    select_track(rig, 2);
    const auto copy_paste_clear = [&] {
        for (const PanelKind key : {PanelKind::Rec, PanelKind::Stop, PanelKind::Stop, PanelKind::Play, PanelKind::Play}) {
            rig.tap(key);
            peek(app);
        }
    };
    app.grid_recording = true;
    rig.press(PanelKind::Trig, 0);
    copy_paste_clear();
    rig.release(PanelKind::Trig, 0);
    with_held(rig, PanelKind::Func, copy_paste_clear);
    app.grid_recording = false;
    for (std::uint8_t page = 0; page < 4; ++page) {
        rig.press(PanelKind::PageKey, page);
        copy_paste_clear();
        rig.release(PanelKind::PageKey, page);
    }
    with_held(rig, PanelKind::Func, copy_paste_clear);
    look(rig);
    back_to_main(app);
}

// MIDI notes (live recorded) and every controller on the auto channel, which
// plays and edits the active track.
void midi_in(AppRig& rig) {
    App& app = rig.app();
    back_to_main(app);
    app.live_recording = true;
    for (std::uint8_t t = 0; t < MACHINE_COUNT; ++t) {
        select_track(rig, t);
        rig.midi({0x9F, 60, 100});
        rig.midi({0x8F, 60, 0});
        for (std::uint8_t cc = 0; cc < 128; ++cc) rig.midi({0xBF, cc, static_cast<std::uint8_t>(t % 2 ? 127 : 0)});
        look(rig);
    }
    back_to_main(app);
}

// The stored patterns played in turn.
void patterns(AppRig& rig) {
    App& app = rig.app();
    back_to_main(app);
    for (const std::uint64_t n : {1, 127, 0}) {
        app.switch_pattern(n);
        look(rig);
    }
}

// The whole drive, with the engine playing from the start. The engine must
// get as far as the second step, and the knobs must have changed values.
void drive(AppRig& rig) {
    App& app = rig.app();
    const std::vector<std::int16_t> loaded = app.project.tracks[0].values;
    app.project.bpm = 300.0f;  // many steps played in few frames
    app.dirty = true;
    rig.tap(PanelKind::Play);
    look(rig);
    ASSERT_TRUE(app.engine_playing());
    main_pages(rig);
    EXPECT_NE(app.project.tracks[0].values, loaded);
    EXPECT_GT(load(rig.shared().playing_step[0]), 0);
    every_step(rig);
    recording(rig);
    other_screens(rig);
    clipboard(rig);
    midi_in(rig);
    patterns(rig);
}

// ---------------------------------------------------------------- sources

RigOptions real_engine() {
    RigOptions o;
    o.engine = RigEngine::Real;
    o.cli.empty = true;
    o.pump_frames = 64;
    o.samples = sample_loader();
    // Knob turns and trigs go out as MIDI too.
    o.settings.midi_out = "Rig MIDI Out";
    o.settings.encoder_dest = 1;
    o.settings.trig_dest = 1;
    o.settings.fx_ch = 1;
    return o;
}

class ExtremeValues : public testing::TestWithParam<std::int16_t> {
protected:
    std::int16_t v() const { return GetParam(); }
};

TEST_P(ExtremeValues, AProjectFile) {
    AppRig rig(real_engine());
    const std::filesystem::path path = rig.data_dir() / "edge.json";
    ASSERT_TRUE(save_project_file(path, extreme_project(v())));
    shell::open_project_file(rig.app(), path);
    ASSERT_TRUE(rig.settle_files());  // read beside the interface
    const Project& p = rig.app().project;
    ASSERT_EQ(p.tracks[3].values[pid::LEN], v());  // kept as it came
    ASSERT_EQ(p.tracks[3].steps[5].lock(pid::LEN), v());
    ASSERT_EQ(p.fx[0], v());
    ASSERT_EQ(p.patterns[5].tracks[2].values[pid::LEN], v());
    ASSERT_TRUE(rig.app().active_track_sample() == nullptr);
    ASSERT_EQ(rig.app().sample_buffers.size(), 1u);
    ASSERT_TRUE(rig.app().sample_buffers[0]);
    drive(rig);
}

TEST_P(ExtremeValues, AKitAndPresets) {
    AppRig rig(real_engine());
    App& app = rig.app();
    Kit kit = Kit::from_project(extreme_project(v()), "EDGE");
    ASSERT_TRUE(save_kit(kits_dir(), 0, kit));
    for (std::size_t n = 0; n < MACHINE_COUNT; ++n) ASSERT_TRUE(save_preset(presets_dir(), n, extreme_preset(v(), n)));

    app.open_library(LibraryKind::Kits, LibraryMode::Load, false);
    app.library_load(0);
    ASSERT_EQ(app.project.tracks[3].values[pid::LEN], v());
    ASSERT_EQ(app.project.fx[0], v());
    app.open_library(LibraryKind::Presets, LibraryMode::Load, false);
    for (std::uint8_t n = 0; n < MACHINE_COUNT; ++n) {
        app.track = 8 + n;
        app.library_load(n);
        ASSERT_EQ(app.project.tracks[8 + n].values[pid::LEN], v());
        look(rig);
    }
    back_to_main(app);
    drive(rig);
}

TEST_P(ExtremeValues, AStoredSession) {
    Session session;
    session.project = extreme_project(v());
    session.track = 2;
    const Result<std::string> text = write_session(session);
    ASSERT_TRUE(text);
    RigOptions o = real_engine();
    o.cli.empty = false;
    o.stored = {{"session", *text}};
    AppRig rig(o);
    ASSERT_EQ(rig.app().project.tracks[3].values[pid::LEN], v());
    ASSERT_EQ(rig.app().project.tracks[3].steps[5].lock(pid::LEN), v());
    drive(rig);
}

TEST_P(ExtremeValues, APatternDump) {
    AppRig rig(real_engine());
    App& app = rig.app();
    Pattern pattern = extreme_project(v()).working_pattern();
    const std::string json = pattern.to_json_compact();
    const std::vector<std::uint8_t> payload(json.begin(), json.end());
    app.sysex_listen = SysexListen{0, 0};  // SYSEX RECEIVE > PATTERN into A01, the working pattern
    rig.midi(build_sysex_dump(static_cast<std::uint8_t>(SysexDumpType::Pattern), 0, payload));
    rig.frame();
    ASSERT_EQ(app.project.tracks[3].values[pid::LEN], v()) << rig.status();
    ASSERT_EQ(app.project.tracks[3].steps[5].lock(pid::LEN), v());
    ASSERT_EQ(app.project.fx[0], v());
    drive(rig);
}

INSTANTIATE_TEST_SUITE_P(BothEnds, ExtremeValues, testing::Values(std::int16_t{-32768}, std::int16_t{32767}),
                         [](const testing::TestParamInfo<std::int16_t>& info) {
                             return info.param < 0 ? std::string("Lowest") : std::string("Highest");
                         });

}  // namespace
}  // namespace quill::test_support
