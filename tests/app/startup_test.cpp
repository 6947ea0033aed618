// App::create: the project the command line chooses, the stored flags, the
// engine with and without a device, the MIDI ports and the saved patterns.
#include <gtest/gtest.h>

#include "audio/midi/midi_ports.hpp"
#include "series/demo_song.hpp"
#include "series/series_project.hpp"
#include "support/app_rig.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::MemorySampleLoader;
using test_support::RigEngine;
using test_support::RigOptions;

// Takes the project by value, so the builder's result is normalized in a copy and handed back. The
// demo song and the demo beat are compared with the app's project in this form.
Project normalized(Project p) {
    p.normalize();
    return p;
}

// Every "factory:" reference loads (as one short sample); no file does.
class EveryFactorySample final : public SampleLoader {
public:
    // Answers every path with the error text in place of a sample, whatever the path or rate.
    SampleFileResult load_file(const std::string&, std::uint32_t) override { return no_file_; }
    // Hands out the same shared sample for each reference and ignores the rate, so no factory
    // reference can fail.
    SharedSample load_factory(const std::string&, std::uint32_t) override { return sample_; }

private:
    SharedSample sample_ = std::make_shared<const SampleData>(SampleData{{0.5f}, {0.5f}});
    const std::string no_file_ = "open: No such file or directory";
};

// Only the songs, tracks and patterns of expected are compared; the other members are checked on
// their own.
struct StartCase {
    const char* name;
    CliOptions cli;
    Project expected;  // the working and stored patterns and the songs
    bool song_mode;
    const char* message;
};

TEST(AppStartup, CommandLineChoosesTheProject) {
    CliOptions demo;
    demo.demo = true;
    CliOptions empty;
    empty.empty = true;
    CliOptions stage;
    stage.stage = 3;
    CliOptions stage_and_empty;
    stage_and_empty.stage = 3;
    stage_and_empty.empty = true;
    // The table below keeps only the c_str() pointer, so this string has to outlive cases.
    const std::string demo_song = "Press PLAY (Space) to hear the demo song";
    // The last row sets both options and expects the plain created project, so --empty wins over
    // --stage. Song mode is expected only when no option is given.
    const StartCase cases[] = {
        {"none", CliOptions{}, normalized(build_demo_song(4)), true, demo_song.c_str()},
        {"--demo", demo, normalized(Project::demo()), false, "Press PLAY (Space) to hear the demo beat"},
        {"--empty", empty, Project::create(), false, ""},  // no demo song to hear
        {"--stage 3", stage, build_series_project(3), false, ""},  // nor a stage
        {"--stage 3 --empty", stage_and_empty, Project::create(), false, ""},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        RigOptions o;
        o.cli = c.cli;
        o.samples = std::make_shared<EveryFactorySample>();  // no message of missing samples
        AppRig rig(o);
        const App& app = rig.app();
        EXPECT_EQ(app.project.songs, c.expected.songs);
        EXPECT_EQ(app.project.tracks, c.expected.tracks);
        EXPECT_EQ(app.project.patterns, c.expected.patterns);
        EXPECT_EQ(app.song_mode, c.song_mode);
        EXPECT_EQ(rig.status(), c.message);
        EXPECT_FALSE(app.project_path);
        EXPECT_EQ(app.track, 0u);
        EXPECT_EQ(app.page, Page::Trig);
        EXPECT_EQ(app.screen, Screen::Main);
        // No frame has run yet, so the pattern still waits to be handed to the engine.
        EXPECT_TRUE(app.dirty);
        EXPECT_EQ(app.preset_kit_cursor, 4u);
        EXPECT_EQ(app.recorder.start_mode, 1u);  // THRES
        EXPECT_EQ(app.script_wait, 2u);
        // The saved copies are the project's patterns, the working one in its slot.
        ASSERT_EQ(app.saved_patterns.size(), PATTERN_COUNT);
        EXPECT_EQ(app.saved_patterns[app.project.current], app.project.working_pattern());
    }
}

TEST(AppStartup, StoredFlagsDefaultToOnWhenAbsentOrUnreadable) {
    {
        // The block ends the first rig before the second one starts. TOOLTIPS_ON is read without
        // going through an app, so both halves look at the same variable.
        RigOptions o;
        // One readable value and one unreadable: "false" turns its flag off, while "maybe" leaves
        // the other on.
        o.stored = {{"tooltips", "false"}, {"mouse_focus", "maybe"}};
        AppRig rig(o);
        EXPECT_FALSE(TOOLTIPS_ON);
        EXPECT_TRUE(rig.app().mouse_focus);
    }
    RigOptions o;
    // With storage off, the "false" given on the next line has no effect and mouse_focus comes up
    // on.
    o.storage = false;
    o.stored = {{"mouse_focus", "false"}};
    AppRig rig(o);
    EXPECT_TRUE(TOOLTIPS_ON);
    EXPECT_TRUE(rig.app().mouse_focus);
    EXPECT_EQ(aspect_setting, 11287u);
}

// The flags are read as the session notation reads a boolean: blanks and
// comments around the word are allowed, anything else is unreadable (on).
TEST(AppStartup, StoredFlagsAreReadInTheSessionNotation) {
    struct Case {
        const char* text;
        bool on;
    };
    // The word must stand alone and in lower case: "false false" has a second word and "False" a
    // capital, so both count as unreadable and give on.
    const Case cases[] = {
        {" false\n", false}, {"false // off", false}, {"/* off */ false", false},
        {"true // on", true}, {"false false", true},   {"False", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RigOptions o;
        // Both flags get the same text, so each row checks that they follow the same reading rule.
        o.stored = {{"tooltips", c.text}, {"mouse_focus", c.text}};
        AppRig rig(o);
        EXPECT_EQ(TOOLTIPS_ON, c.on);
        EXPECT_EQ(rig.app().mouse_focus, c.on);
    }
}

TEST(AppStartup, WithoutAnOutputDeviceTheAppRunsSilently) {
    RigOptions o;
    o.engine = RigEngine::None;
    AppRig rig(o);
    EXPECT_FALSE(rig.app().audio);
    EXPECT_EQ(rig.app().audio_error, "no audio output device");
    // A sample rate is set even though no device supplies one.
    EXPECT_EQ(rig.app().sample_rate, 48000u);
    rig.frame();
    EXPECT_TRUE(rig.app().dirty);  // nothing can take the pattern
}

TEST(AppStartup, RealEngineStartsOnTheDevice) {
    RigOptions o;
    o.engine = RigEngine::Real;
    AppRig rig(o);
    // Fatal on failure, because the lines below dereference audio.
    ASSERT_TRUE(rig.app().audio);
    EXPECT_EQ(rig.app().audio->device_name, "Rig Out");
    EXPECT_FALSE(rig.app().audio->midi);  // taken by the "midi-out" thread
    rig.frame();
    // The frame has handed the pattern over, which clears dirty; without an engine it stays set.
    EXPECT_FALSE(rig.app().dirty);
    EXPECT_EQ(load(rig.shared().playing_pattern), static_cast<std::int32_t>(rig.app().project.current));
}

TEST(AppStartup, SampledCommandLineLoadsItsSamples) {
    auto loader = std::make_shared<MemorySampleLoader>();
    loader->files["kick.wav"] = SampleData{{0.5f, 0.25f}, {0.5f, 0.25f}, "kick"};
    RigOptions o;
    o.samples = loader;
    o.cli.empty = true;
    o.cli.pattern = 2;
    // The 3 is the zero-based track index, read back below as tracks[3].
    o.cli.samp = {CliSamp{3, "kick.wav"}};
    AppRig rig(o);
    const App& app = rig.app();
    EXPECT_EQ(app.project.current, 2u);
    // The value counts sample slots from one: slot 1 is sample_buffers[0].
    const std::int16_t slot = app.project.tracks[3].values[6];
    // Checked before the cast below, where a negative slot would turn into a huge size, and before
    // slot - 1 is used as an index.
    ASSERT_GE(slot, 1);
    ASSERT_GE(app.sample_buffers.size(), static_cast<std::size_t>(slot));
    ASSERT_TRUE(app.sample_buffers[slot - 1]);
    // Two frames, as many as the left channel of the file put into the loader.
    EXPECT_EQ(app.sample_buffers[slot - 1]->left.size(), 2u);
}

TEST(AppStartup, MidiPortsOpenByTheirNames) {
    RigOptions o;
    // The output name is one the rig offers and the input name is not, so one start shows both a
    // port that opens and a port that is reported missing.
    o.settings.midi_out = "Rig MIDI Out";
    o.settings.midi_in = "Nowhere";
    AppRig rig(o);
    ASSERT_TRUE(rig.app().midi_ports);
    EXPECT_TRUE(midi_out_connected(*rig.app().midi_ports));
    EXPECT_EQ(rig.status(), "MIDI IN Nowhere: not found");
}

TEST(AppStartup, KeyMapComesFromTheDataFolder) {
    RigOptions o;
    o.prepare = [](const std::filesystem::path& data) {
        Keymap map = Keymap::defaults();
        // Inserted at the front, so this binding comes before any default entry for the same key.
        map.entries.insert(map.entries.begin(), KeyBinding{KeyCombo::key("1"), Action::press({PanelKind::Play, 0})});
        // Inside a lambda a failed ASSERT leaves only the lambda: the failure is recorded, but the
        // test body goes on.
        ASSERT_TRUE(map.save(data));
    };
    AppRig rig(o);
    rig.pc_down("1");
    rig.frame();
    // Exactly one input must have arrived; the check also guards the index on the next line.
    ASSERT_EQ(rig.inputs().size(), 1u);
    EXPECT_TRUE(rig.inputs()[0].is(PanelInput::Kind::Press, PanelKind::Play));
}

TEST(AppStartup, ScreenshotRunKeepsNoPathAndIsSilent) {
    RigOptions o;
    o.cli.screenshot.emplace("intro");
    AppRig rig(o);
    // Fatal, because the next line dereferences screenshot_state.
    ASSERT_TRUE(rig.app().screenshot_run());
    EXPECT_EQ(rig.app().screenshot_state->name, "intro");
    // Silence is checked in the snapshot built for the current pattern, where both the metronome
    // volume and the master level must be zero.
    const PlaySnapshot s = rig.app().pattern_snapshot(rig.app().project.current, false, 0);
    EXPECT_EQ(s.metro_vol, 0);
    EXPECT_EQ(s.master, 0);
}

}  // namespace
}  // namespace quill
